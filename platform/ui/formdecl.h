// An update form as a declaration: its table, its titles by request, its tabs
// and entries (prompts, pictures, the fields they are bound to), look-up
// entries, check boxes and option groups, entries read-only by request, its
// OK sequence and its buttons. One call opens it for a request and hands back
// the response; a browse whose declaration names the form opens it for its
// Insert, Change and Delete.
//
//   const kvr::ui::FormDecl kGroupForm{
//       .procedure = "UpdGroups",
//       .table = &HDATA06A::def(),
//       .titles = {"Add a new Group", "Edit the Group", "Delete the Group"},
//       .tabs = {"&General"},
//       .entries = {kvr::ui::entry("Group Code .:", HDATA06A::F_GROUPCODE, "@s8").need(),
//                   kvr::ui::entry("Milkings .:", HDATA06A::F_MILKINGS, "@n1")},
//       .ok = {[](kvr::ui::DeclaredForm& f) { return ...; }},
//   };
//   int response = kvr::ui::openForm(ctx, kGroupForm, kvr::ui::InsertRecord);
//
// OK runs what Form does (pictures, field rules, the OK steps in order, then
// the one transaction that writes the record and `writeRelated`); a form with
// logic of its own derives from DeclaredForm and is opened with
// openForm<W>(...).
#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/form.h"

class QWidget;

namespace kvr::ui {

class DeclaredForm;
struct ListDecl;

// The requests in which an entry is read-only (bits of the requests).
constexpr int readOnlyIn(std::initializer_list<int> requests) {
  int bits = 0;
  for (int r : requests) bits |= 1 << r;
  return bits;
}

// A look-up entry: a code found in `table` by `key`, whose number goes into
// `numberField` of the form's table, with its description beside the entry;
// a code not found (and F4) opens `list`.
struct LookupDecl {
  const kvr::TableDef* table = nullptr;
  int key = 0;
  int codeField = -1;
  std::function<void(kvr::FileManager&)> scope{};
  int numberField = -1;      // of the form's table
  int codeNumberField = -1;  // of the code table
  int numberKey = -1;        // a key of the code table by its number
  int descriptionField = -1;
  int descriptionWidth = 40;
  const ListDecl* list = nullptr;
  int zeroPad = 0;  // a code typed as a number is padded with zeros to this width
};

struct EntryDecl {
  enum class Kind { Entry, Check, Option, Lookup, Display, Memo };
  Kind kind = Kind::Entry;
  QString prompt{};
  int field = -1;  // of the form's table
  // Another value than a field of the table (a variable of the window).
  std::function<Binding(DeclaredForm&)> bind{};
  std::string picture{};
  QString name{};  // the control's object name
  int tab = 0;
  bool required = false;
  int readOnly = 0;  // readOnlyIn({...})
  QString tip{};
  std::string on = "1", off = "0";                         // a check box
  std::vector<std::pair<QString, std::string>> choices{};  // an option group
  int lines = 4;                                           // a memo text
  LookupDecl lookup{};
  // A key (F4, F8 ...) on the entry and what it does.
  QKeySequence key{};
  std::function<void(DeclaredForm&, Field&)> keyPressed{};
  // The window's own check when the entry is accepted.
  std::function<bool(DeclaredForm&, Field&)> accepted{};

  EntryDecl& need() {
    required = true;
    return *this;
  }
  EntryDecl& named(QString n) {
    name = std::move(n);
    return *this;
  }
  EntryDecl& onTab(int t) {
    tab = t;
    return *this;
  }
  EntryDecl& readOnlyWhen(int requests) {
    readOnly = requests;
    return *this;
  }
  EntryDecl& boundTo(std::function<Binding(DeclaredForm&)> b) {
    bind = std::move(b);
    return *this;
  }
};

EntryDecl entry(QString prompt, int field, std::string picture = {});
EntryDecl display(QString prompt, int field, std::string picture = {});
EntryDecl check(QString text, int field, QString prompt = {}, std::string on = "1", std::string off = "0");
EntryDecl option(QString prompt, int field, std::vector<std::pair<QString, std::string>> choices);
EntryDecl lookup(QString prompt, LookupDecl spec, std::string picture = {});
// A multi-line text over memo `memo` of the form's table.
EntryDecl memoText(QString prompt, int memo, int lines = 4);

struct FormButtonDecl {
  QString text{};
  QString tip{};
  std::string icon{};
  std::function<void(DeclaredForm&)> pressed{};
};

struct FormDecl {
  std::string procedure{};
  const kvr::TableDef* table = nullptr;
  // The titles of insert, change, delete and view.
  struct Titles {
    QString insert = QStringLiteral("Adding a Record");
    QString change = QStringLiteral("Changing a Record");
    QString remove = QStringLiteral("Deleting a Record");
    QString view = QStringLiteral("View Record");
  } titles{};
  // What a delete request does: asks and deletes without showing the form
  // (Confirm), shows the record read-only and deletes on OK (Show), or is
  // refused with `refusal` (Refuse).
  enum class Delete { Confirm, Show, Refuse } onDelete = Delete::Confirm;
  QString refusalTitle{};
  QString refusal{};
  std::vector<std::string> accessItems{};
  std::vector<QString> tabs{};
  std::vector<EntryDecl> entries{};
  // Insert: the first values after the record was cleared.
  std::function<void(DeclaredForm&)> prime{};
  // Change, delete, view: after the entries show the record.
  std::function<void(DeclaredForm&)> loaded{};
  // The OK checks in order (a refusal or a question's No ends OK).
  std::vector<std::function<bool(DeclaredForm&)>> ok{};
  // Inside the transaction, after the record was written or deleted.
  std::function<bool(DeclaredForm&, int request)> writeRelated{};
  // The record goes through a module's own calls instead of the form's
  // transaction (a module that keeps its tables itself): writes, changes or
  // deletes it for the request; false keeps the form open (it has told why)
  // with the record buffer as it was before.
  std::function<bool(DeclaredForm&, int request)> store{};
  std::function<void(DeclaredForm&, int request)> completed{};
  std::vector<FormButtonDecl> buttons{};
  bool insertLoop = false;
  // Return in an entry accepts it and presses OK, as in a dialog (off:
  // Return goes on to the next entry).
  bool returnIsOk = false;
};

class DeclaredForm : public Form {
 public:
  DeclaredForm(kvr::Context& context, const FormDecl& decl, QWidget* parent = nullptr);
  const FormDecl& declaration() const { return decl_; }
  // The entry declared at `index`, or by its object name.
  Field& entry(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
  Field* entry(const QString& name) const;

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool store(int request) override;
  bool writeRelated(int request) override;
  void completed(int request) override;

 private:
  const FormDecl& decl_;
  std::vector<Field*> entries_;
  std::vector<std::unique_ptr<std::string>> codes_;  // the codes of look-up entries
};

// Opens the declared form for the request in the caller's context (the
// record in the table's buffer for change, delete and view) and answers its
// response (W: a form class of its own, made like DeclaredForm).
template <class W = DeclaredForm>
int openForm(kvr::Context& ctx, const FormDecl& decl, int request, QWidget* parent = nullptr) {
  ctx.globalRequest = request;
  W form(ctx, decl, parent);
  return form.run();
}

}  // namespace kvr::ui
