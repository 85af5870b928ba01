// Windows made of entry fields: the update form, the filter and option
// dialogs and the read-only views are built on FieldWindow.
//
// Each control is bound to a value (a field of a record buffer, a memo, or a
// variable of the window) and shows it through a display picture. When the
// user leaves a control whose value changed (or one marked to be accepted
// always), the control is accepted:
//   1. the text is read back through the picture (a text the picture cannot
//      read is refused with a message naming the field and what is wrong);
//   2. a field of a table is checked against the table's field rule, with
//      the table's message (FileManager::validateField);
//   3. a look-up entry looks its code up (and opens its selection list when
//      the code is not found);
//   4. the window's own handler runs (onAccept).
// A refusal puts the focus back on the control.
#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/decimal.h"
#include "core/errors.h"
#include "core/picture.h"
#include "core/text.h"
#include "table/table.h"
#include "ui/window.h"

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

namespace kvr::ui {

// A value a control shows and edits, as raw text: digits for whole numbers,
// "12.5" for decimals, day numbers for dates, Windows-1252 for texts.
class Binding {
 public:
  Binding() = default;
  // A field (element) of a record buffer.
  static Binding field(kvr::FileManager& file, int field, int element = 0);
  // A memo of a record.
  static Binding memo(kvr::FileManager& file, int memo);
  // A variable of the window.
  template <class T>
  static Binding var(T& v);
  static Binding custom(std::function<std::string()> get,
                        std::function<bool(std::string_view raw, std::string* problem)> set, bool numeric = false,
                        int length = 0);

  bool valid() const { return static_cast<bool>(get_); }
  std::string get() const { return get_ ? get_() : std::string(); }
  // False with the reason in *problem when the value does not fit.
  bool set(std::string_view raw, std::string* problem = nullptr) const;
  // The table field behind the binding (null for variables and memos).
  kvr::FileManager* file() const { return file_; }
  int field() const { return field_; }
  int element() const { return element_; }
  bool numeric() const { return numeric_; }
  // Characters of a text value (0 when not known).
  int length() const { return length_; }

 private:
  std::function<std::string()> get_;
  std::function<bool(std::string_view, std::string*)> set_;
  kvr::FileManager* file_ = nullptr;
  int field_ = -1;
  int element_ = 0;
  bool numeric_ = false;
  int length_ = 0;
};

class FieldWindow;

// What a look-up entry looks its code up in, and what it takes from there.
struct LookupSpec {
  const kvr::TableDef* table = nullptr;  // the table of the codes
  int key = 0;                           // the key the code is found by
  int codeField = -1;                    // the field of that table the code goes into
  // Puts the other key values (category, breed ...) into the code table's
  // buffer before each look-up and before its list opens.
  std::function<void(kvr::FileManager&)> scope;
  Binding number;             // receives the found record's number
  int numberField = -1;       // the field of the code table giving it
  int numberKey = -1;         // a key by that number (shows the code of a stored number)
  int descriptionField = -1;  // the code table's field shown beside the entry
  int descriptionWidth = 40;  // characters
  // A code of digits only is filled with leading zeros to this width before
  // it is looked up ("5" becomes "005"); 0 leaves codes as typed.
  int zeroPad = 0;
  // Opens the selection list (the context's globalRequest is the select
  // request); it leaves the chosen record in the code table's buffer and
  // answers its response.
  std::function<int(kvr::Context&)> list;
  // After a record was found or chosen (the window's own copying).
  std::function<void(kvr::FileManager&)> taken;
};

class Field : public QObject {
  Q_OBJECT
 public:
  enum class Kind { Entry, Text, Check, Option, Lookup, Display };

  Field(FieldWindow& window, Kind kind, const QString& prompt, Binding binding, std::string_view picture);
  ~Field() override;

  Kind kind() const { return kind_; }
  FieldWindow& window() const { return window_; }
  // The control that takes the focus.
  QWidget* control() const { return control_; }
  // The controls beside the prompt.
  QWidget* row() const { return row_; }
  QLabel* promptLabel() const { return promptLabel_; }
  const QString& prompt() const { return prompt_; }
  // The prompt without its trailing " .:", for messages.
  QString name() const;
  Binding& binding() { return binding_; }
  const kvr::Picture& picture() const { return picture_; }
  void setPicture(std::string_view picture);

  Field& setRequired(bool on);
  bool required() const { return required_; }
  // Read-only look: not editable, skipped by Tab, aqua background.
  Field& setReadOnly(bool on);
  bool readOnly() const { return readOnly_; }
  Field& setEnabled(bool on);
  // Leaving the control always accepts it, changed or not.
  Field& setAlwaysAccept(bool on);
  bool alwaysAccept() const { return alwaysAccept_; }
  Field& setTip(const QString& tip);
  // The window's own logic when the control is accepted; false keeps the
  // focus there (or where the handler put it).
  Field& onAccept(std::function<bool()> handler);

  // Shows the bound value.
  virtual void display();
  // Reads the control into the bound value; false with the reason.
  virtual bool take(QString* problem);
  // Whether the control holds no value (blank text, zero number).
  virtual bool isBlank() const;
  // Whether the control's text changed since it was last shown (typed
  // and not accepted yet).
  bool changed() const;

  // Entry controls: the text shown.
  QString text() const;
  void setText(const QString& text);
  QLineEdit* edit() const { return edit_; }

  // ---- look-up entries
  const LookupSpec& lookup() const { return lookup_; }
  LookupSpec& lookup() { return lookup_; }
  QLineEdit* description() const { return description_; }
  // Looks the code up; opens the list when it is not found. False when
  // no record was found or chosen (number 0, description blank).
  bool lookUp();
  // Opens the list directly (F4); true when a record was chosen.
  bool openList();
  // Shows the code and description of the stored number.
  void showStored();

  // ---- check boxes and option groups
  QCheckBox* check() const { return check_; }
  std::vector<QRadioButton*> radios() const;
  void setOnOff(std::string on, std::string off) {
    on_ = std::move(on);
    off_ = std::move(off);
  }
  void addChoice(const QString& text, std::string value);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class FieldWindow;
  void showValue();
  void takeFrom(kvr::FileManager& codes);
  void styleReadOnly(QWidget* w, bool on);

  FieldWindow& window_;
  Kind kind_;
  QString prompt_;
  Binding binding_;
  kvr::Picture picture_;
  QWidget* control_ = nullptr;
  QWidget* row_ = nullptr;
  QLabel* promptLabel_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  QCheckBox* check_ = nullptr;
  QButtonGroup* group_ = nullptr;
  std::vector<std::pair<QRadioButton*, std::string>> choices_;
  QHBoxLayout* rowLayout_ = nullptr;
  QLineEdit* description_ = nullptr;
  LookupSpec lookup_;
  std::string on_ = "1", off_ = "0";
  std::function<bool()> onAccept_;
  QString shownText_;  // the text as last shown or accepted
  bool required_ = false;
  bool readOnly_ = false;
  bool alwaysAccept_ = false;
  bool touched_ = false;
};

class FieldWindow : public Window {
  Q_OBJECT
 public:
  FieldWindow(kvr::Context& context, std::string procedure, QWidget* parent = nullptr);
  ~FieldWindow() override;

  // ---- layout: fields go on the last tab added (or the window's body),
  // inside the last group box begun.
  QWidget* addTab(const QString& label);
  QGroupBox* beginGroup(const QString& title);
  void endGroup();
  Field& addEntry(const QString& prompt, Binding value, std::string_view picture = {});
  Field& addText(const QString& prompt, Binding value, int lines = 4);
  Field& addCheck(const QString& text, Binding value, std::string on = "1", std::string off = "0",
                  const QString& prompt = {});
  Field& addOption(const QString& prompt, Binding value, const std::vector<std::pair<QString, std::string>>& choices);
  Field& addLookup(const QString& prompt, Binding code, LookupSpec spec, std::string_view picture = {});
  // A read-only field.
  Field& addDisplay(const QString& prompt, Binding value, std::string_view picture = {});
  // A control of the window's own, beside a prompt.
  void addWidget(const QString& prompt, QWidget* widget);
  // A button in the row of the window's buttons (before OK and Cancel).
  QPushButton* addButton(const QString& text, const QString& tip, std::function<void()> handler,
                         std::string_view iconName = {});
  QHBoxLayout* buttonRow() const { return buttonRow_; }
  QTabWidget* tabs() const { return tabs_; }
  // The first editable field (null when none).
  Field* firstEditable() const;

  // ---- behaviour
  // A key (F4, F8 ...) on a control (null: anywhere in the window).
  void onKey(QWidget* control, const QKeySequence& key, std::function<void()> handler);
  // Gives the control the focus (showing its tab) and selects its text.
  void select(QWidget* control);
  void select(Field& field) { select(field.control()); }
  Field* fieldOf(QWidget* control) const;
  const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
  // Shows every field's value; a field with typed text not accepted yet
  // keeps it unless `force` is set.
  void displayAll(bool force = false);
  // Reads every editable field; false at the first refusal (focus there).
  bool takeAll();
  // Checks every editable field of a table against the table's rule.
  bool validateFields();
  // Accepts one control (see the top of this file).
  bool acceptField(Field& field);
  // Accepts the control that has the focus when it changed (a button that
  // does not take the focus, such as OK, calls this first).
  bool acceptPending();
  // Whether a required field left blank is told with a message (on) or
  // only gets the focus.
  void setRequiredMessage(bool on) { requiredMessage_ = on; }
  // Return in an entry accepts it and then presses this button, as a
  // dialog's default button (null: Return goes on to the next control).
  void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

  // The messages of the OK checks: a warning (information icon, "OK")
  // after which the focus goes to `to`; answers false.
  bool reject(QWidget* to, const QString& text, const QString& title = QStringLiteral("Warning"));
  // A question with Yes and No (Yes the default): true for Yes; No puts the
  // focus on `to`.
  bool ask(const QString& question, QWidget* to, const QString& title = QStringLiteral("Question"),
           kvr::Icon icon = kvr::Icon::Exclamation);

  // The checks the OK button runs in order before the window may finish.
  void addOkStep(std::function<bool()> step) { okSteps_.push_back(std::move(step)); }

 protected:
  // Runs the OK steps in order; false at the first that fails.
  virtual bool acceptChecks();
  // A button at the end of the row (OK, Cancel, Close); the window's own
  // buttons go before these.
  QPushButton* addTrailingButton(const QString& text, const QString& tip, std::function<void()> handler,
                                 std::string_view iconName = {});
  // Opens the look-up tables in the context (the window closes them).
  bool openLookupTables();
  void closeLookupTables();
  QFormLayout* currentForm();

  QVBoxLayout* main_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QHBoxLayout* buttonRow_ = nullptr;
  bool selectedElsewhere_ = false;

 private:
  friend class Field;
  Field& place(std::unique_ptr<Field> f);
  void scheduleAccept(Field* f);

  QWidget* body_ = nullptr;
  QFormLayout* bodyForm_ = nullptr;
  QFormLayout* tabForm_ = nullptr;
  QFormLayout* groupForm_ = nullptr;
  QPushButton* firstTrailing_ = nullptr;
  QPushButton* defaultButton_ = nullptr;
  std::vector<std::unique_ptr<Field>> fields_;
  std::vector<std::function<bool()>> okSteps_;
  std::vector<const kvr::TableDef*> openedLookups_;
  bool requiredMessage_ = true;
  bool accepting_ = false;
};

// ---- Binding::var ----------------------------------------------------------

namespace detail {
template <class T>
struct IsString : std::false_type {};
template <std::size_t N>
struct IsString<kvr::String<N>> : std::true_type {};
template <std::size_t N>
struct IsString<kvr::CString<N>> : std::true_type {};
template <class T>
struct IsDecimal : std::false_type {};
template <int B, int D>
struct IsDecimal<kvr::Decimal<B, D>> : std::true_type {};
template <std::size_t N>
constexpr int capacity(const kvr::String<N>&) {
  return static_cast<int>(N);
}
template <std::size_t N>
constexpr int capacity(const kvr::CString<N>&) {
  return static_cast<int>(N - 1);
}
bool parseWhole(std::string_view raw, std::int64_t lo, std::int64_t hi, std::int64_t* out, std::string* problem);
}  // namespace detail

template <class T>
Binding Binding::var(T& v) {
  Binding b;
  if constexpr (std::is_integral_v<T>) {
    b.numeric_ = true;
    b.get_ = [&v] { return std::to_string(static_cast<std::int64_t>(v)); };
    b.set_ = [&v](std::string_view raw, std::string* problem) {
      std::int64_t x = 0;
      const std::int64_t lo = std::is_signed_v<T> ? static_cast<std::int64_t>(std::numeric_limits<T>::min()) : 0;
      const std::int64_t hi = sizeof(T) >= 8 ? INT64_MAX : static_cast<std::int64_t>(std::numeric_limits<T>::max());
      if (!detail::parseWhole(raw, lo, hi, &x, problem)) return false;
      v = static_cast<T>(x);
      return true;
    };
  } else if constexpr (std::is_same_v<T, kvr::Dec>) {
    b.numeric_ = true;
    b.get_ = [&v] { return v.toString(); };
    b.set_ = [&v](std::string_view raw, std::string* problem) {
      auto d = kvr::Dec::parse(raw.empty() ? std::string_view("0") : raw);
      if (!d) {
        if (problem) *problem = "not a number";
        return false;
      }
      v = *d;
      return true;
    };
  } else if constexpr (detail::IsDecimal<T>::value) {
    b.numeric_ = true;
    b.get_ = [&v] { return v.toString(); };
    b.set_ = [&v](std::string_view raw, std::string* problem) {
      auto d = kvr::Dec::parse(raw.empty() ? std::string_view("0") : raw);
      if (!d || !v.set(*d)) {
        if (problem) *problem = d ? "too large for the field" : "not a number";
        return false;
      }
      return true;
    };
  } else if constexpr (detail::IsString<T>::value) {
    b.length_ = detail::capacity(v);
    b.get_ = [&v] { return v.str(); };
    b.set_ = [&v](std::string_view raw, std::string* problem) {
      if (!T::fits(raw)) {
        if (problem) *problem = "longer than " + std::to_string(detail::capacity(v)) + " characters";
        return false;
      }
      v = raw;
      return true;
    };
  } else if constexpr (std::is_same_v<T, std::string>) {
    b.get_ = [&v] { return v; };
    b.set_ = [&v](std::string_view raw, std::string*) {
      v = std::string(raw);
      return true;
    };
  } else {
    static_assert(sizeof(T) == 0, "Binding::var: a whole number, Dec, Decimal, String, CString or std::string");
  }
  return b;
}

}  // namespace kvr::ui
