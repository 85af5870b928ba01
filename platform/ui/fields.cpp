#include "ui/fields.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>

#include "table/fieldio.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::ui {

namespace {

QString memoToQ(std::string_view cp1252) {
  QString s = toQ(cp1252);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

std::string memoFromQ(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return fromQ(s);
}

bool sameValue(std::string_view a, std::string_view b) {
  a = kvr::rtrimView(a);
  b = kvr::rtrimView(b);
  if (a == b) return true;
  const auto x = kvr::Dec::parse(a);
  const auto y = kvr::Dec::parse(b);
  return x && y && *x == *y;
}

const QColor kReadOnlyLook(0, 255, 255);

}  // namespace

// ---- Binding -------------------------------------------------------------------

bool detail::parseWhole(std::string_view raw, std::int64_t lo, std::int64_t hi, std::int64_t* out,
                        std::string* problem) {
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  raw = kvr::rtrimView(raw);
  if (raw.empty()) {
    *out = 0;
    return lo <= 0 && 0 <= hi;
  }
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), v);
  if (ec != std::errc() || p != raw.data() + raw.size()) {
    if (problem) *problem = "\"" + std::string(raw) + "\" is not a whole number";
    return false;
  }
  if (v < lo || v > hi) {
    if (problem) *problem = std::string(raw) + " is not between " + std::to_string(lo) + " and " + std::to_string(hi);
    return false;
  }
  *out = v;
  return true;
}

Binding Binding::field(kvr::FileManager& file, int field, int element) {
  Binding b;
  const kvr::TableDef& t = file.base();
  b.file_ = &file;
  b.field_ = field;
  b.element_ = element;
  if (field >= 0 && field < t.fieldCount) {
    const kvr::FieldDef& f = t.fields[field];
    b.numeric_ = !kvr::fieldio::isText(f);
    if (kvr::fieldio::isText(f)) b.length_ = f.type == kvr::FieldType::String ? f.length : f.length - 1;
  }
  kvr::FileManager* fm = &file;
  b.get_ = [fm, field, element] { return fm->fieldText(field, element); };
  b.set_ = [fm, field, element](std::string_view raw, std::string* problem) {
    return fm->setFieldText(field, raw, element, problem);
  };
  return b;
}

Binding Binding::memo(kvr::FileManager& file, int memo) {
  Binding b;
  kvr::FileManager* fm = &file;
  const kvr::TableDef& t = file.def();
  if (memo >= 0 && memo < t.memoCount) b.length_ = static_cast<int>(t.memos[memo].size);
  b.get_ = [fm, memo] { return fm->memo(memo); };
  const int max = b.length_;
  b.set_ = [fm, memo, max](std::string_view raw, std::string* problem) {
    if (max > 0 && static_cast<int>(raw.size()) > max) {
      if (problem) *problem = "longer than " + std::to_string(max) + " characters";
      return false;
    }
    fm->setMemo(memo, raw);
    return true;
  };
  return b;
}

Binding Binding::custom(std::function<std::string()> get, std::function<bool(std::string_view, std::string*)> set,
                        bool numeric, int length) {
  Binding b;
  b.get_ = std::move(get);
  b.set_ = std::move(set);
  b.numeric_ = numeric;
  b.length_ = length;
  return b;
}

bool Binding::set(std::string_view raw, std::string* problem) const {
  if (!set_) {
    if (problem) *problem = "the value cannot be stored";
    return false;
  }
  return set_(raw, problem);
}

// ---- Field -------------------------------------------------------------------------

Field::Field(FieldWindow& window, Kind kind, const QString& prompt, Binding binding, std::string_view picture)
    : window_(window), kind_(kind), prompt_(prompt), binding_(std::move(binding)), picture_(picture) {
  if (!prompt.isEmpty() && kind != Kind::Check) promptLabel_ = new QLabel(prompt);
  const QFontMetrics fm = window.fontMetrics();
  const int digit = fm.horizontalAdvance(QLatin1Char('0'));
  switch (kind) {
    case Kind::Entry:
    case Kind::Display:
    case Kind::Lookup: {
      edit_ = new QLineEdit;
      int chars = picture_.width();
      if (chars <= 0) chars = binding_.length();
      if (chars <= 0) chars = binding_.numeric() ? 10 : 20;
      if (picture_.kind() == kvr::Picture::Kind::Text && picture_.width() > 0)
        edit_->setMaxLength(picture_.width());
      else if (!binding_.numeric() && binding_.length() > 0 && picture_.text().empty())
        edit_->setMaxLength(binding_.length());
      edit_->setFixedWidth(digit * std::min(chars + 1, 60) + 12);
      if (picture_.kind() == kvr::Picture::Kind::Number) edit_->setAlignment(Qt::AlignRight);
      control_ = edit_;
      if (kind == Kind::Lookup) {
        row_ = new QWidget;
        rowLayout_ = new QHBoxLayout(row_);
        rowLayout_->setContentsMargins(0, 0, 0, 0);
        rowLayout_->addWidget(edit_);
        description_ = new QLineEdit;
        description_->setReadOnly(true);
        description_->setFocusPolicy(Qt::NoFocus);
        styleReadOnly(description_, true);
        rowLayout_->addWidget(description_);
        rowLayout_->addStretch(1);
      } else {
        row_ = edit_;
      }
      if (kind == Kind::Display) setReadOnly(true);
      break;
    }
    case Kind::Text:
      text_ = new QPlainTextEdit;
      text_->setTabChangesFocus(true);
      control_ = row_ = text_;
      break;
    case Kind::Check:
      check_ = new QCheckBox(prompt);
      control_ = row_ = check_;
      connect(check_, &QCheckBox::clicked, this, [this] { window_.acceptField(*this); });
      break;
    case Kind::Option:
      row_ = new QWidget;
      rowLayout_ = new QHBoxLayout(row_);
      rowLayout_->setContentsMargins(0, 0, 0, 0);
      rowLayout_->addStretch(1);
      group_ = new QButtonGroup(this);
      group_->setExclusive(true);
      break;
  }
  if (promptLabel_ && control_) promptLabel_->setBuddy(control_);
  if (control_) control_->installEventFilter(this);
}

Field::~Field() = default;

QString Field::name() const {
  QString n = prompt_;
  n.remove(QLatin1Char('&'));
  n = n.trimmed();
  while (n.endsWith(QLatin1Char(':')) || n.endsWith(QLatin1Char('.'))) n.chop(1);
  return n.trimmed();
}

void Field::setPicture(std::string_view picture) {
  picture_ = kvr::Picture(picture);
  if (edit_) {
    edit_->setMaxLength(picture_.kind() == kvr::Picture::Kind::Text && picture_.width() > 0 ? picture_.width() : 32767);
    edit_->setAlignment(picture_.kind() == kvr::Picture::Kind::Number ? Qt::AlignRight : Qt::AlignLeft);
  }
  display();
}

Field& Field::setRequired(bool on) {
  required_ = on;
  return *this;
}

void Field::styleReadOnly(QWidget* w, bool on) {
  // A check box or radio button is disabled as well, so the look is set
  // for every colour group and fills the control's background.
  const bool box = w != edit_ && w != text_;
  if (on) {
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      p.setColor(g, QPalette::Base, kReadOnlyLook);
      if (box) p.setColor(g, QPalette::Window, kReadOnlyLook);
    }
    w->setPalette(p);
  } else {
    w->setPalette(QPalette());
  }
  if (box) w->setAutoFillBackground(on);
}

Field& Field::setReadOnly(bool on) {
  readOnly_ = on;
  if (edit_) {
    edit_->setReadOnly(on);
    edit_->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    styleReadOnly(edit_, on);
  }
  if (text_) {
    text_->setReadOnly(on);
    styleReadOnly(text_, on);
  }
  if (check_) {
    check_->setEnabled(!on);
    styleReadOnly(check_, on);
  }
  for (auto& [r, v] : choices_) {
    r->setEnabled(!on);
    styleReadOnly(r, on);
  }
  return *this;
}

Field& Field::setEnabled(bool on) {
  if (row_) row_->setEnabled(on);
  if (promptLabel_) promptLabel_->setEnabled(on);
  return *this;
}

Field& Field::setAlwaysAccept(bool on) {
  alwaysAccept_ = on;
  return *this;
}

Field& Field::setTip(const QString& tip) {
  if (control_) control_->setToolTip(tip);
  for (auto& [r, v] : choices_) r->setToolTip(tip);
  return *this;
}

Field& Field::onAccept(std::function<bool()> handler) {
  onAccept_ = std::move(handler);
  return *this;
}

void Field::addChoice(const QString& text, std::string value) {
  if (kind_ != Kind::Option) return;
  auto* r = new QRadioButton(text);
  group_->addButton(r);
  rowLayout_->insertWidget(static_cast<int>(choices_.size()), r);
  choices_.emplace_back(r, std::move(value));
  r->installEventFilter(this);
  connect(r, &QRadioButton::clicked, this, [this] { window_.acceptField(*this); });
  if (!control_) {
    control_ = r;
    if (promptLabel_) promptLabel_->setBuddy(r);
  }
}

std::vector<QRadioButton*> Field::radios() const {
  std::vector<QRadioButton*> r;
  for (auto& [b, v] : choices_) r.push_back(b);
  return r;
}

QString Field::text() const {
  if (edit_) return edit_->text();
  if (text_) return text_->toPlainText();
  if (check_) return check_->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  for (auto& [r, v] : choices_)
    if (r->isChecked()) return toQ(v);
  return {};
}

void Field::setText(const QString& text) {
  if (edit_)
    edit_->setText(text);
  else if (text_)
    text_->setPlainText(text);
}

bool Field::changed() const {
  return text() != shownText_;
}

void Field::display() {
  showValue();
  shownText_ = text();
}

void Field::showValue() {
  if (!binding_.valid()) return;
  const std::string raw = binding_.get();
  switch (kind_) {
    case Kind::Entry:
    case Kind::Display:
    case Kind::Lookup: {
      std::string shown = picture_.text().empty() ? raw : picture_.format(std::string_view(raw));
      QString q = toQ(shown);
      if (picture_.kind() == kvr::Picture::Kind::Number || picture_.kind() == kvr::Picture::Kind::Date ||
          picture_.kind() == kvr::Picture::Kind::Time)
        q = q.trimmed();
      else
        while (q.endsWith(QLatin1Char(' '))) q.chop(1);
      if (edit_->text() != q) edit_->setText(q);
      break;
    }
    case Kind::Text: {
      const QString q = memoToQ(raw);
      if (text_->toPlainText() != q) text_->setPlainText(q);
      break;
    }
    case Kind::Check: {
      const QSignalBlocker block(check_);
      check_->setChecked(sameValue(raw, on_));
      break;
    }
    case Kind::Option: {
      bool found = false;
      for (auto& [r, v] : choices_)
        if (sameValue(raw, v)) {
          const QSignalBlocker block(r);
          r->setChecked(true);
          found = true;
        }
      if (!found) {
        group_->setExclusive(false);
        for (auto& [r, v] : choices_) r->setChecked(false);
        group_->setExclusive(true);
      }
      break;
    }
  }
}

bool Field::take(QString* problem) {
  if (!binding_.valid()) return true;
  std::string why;
  std::string raw;
  bool lossless = true;
  switch (kind_) {
    case Kind::Entry:
    case Kind::Display:
    case Kind::Lookup: {
      const std::string typed = fromQ(edit_->text(), &lossless);
      if (!lossless) {
        *problem = QStringLiteral("\"%1\" holds characters that cannot be stored").arg(edit_->text());
        return false;
      }
      switch (picture_.kind()) {
        case kvr::Picture::Kind::Number: {
          auto p = picture_.parseNumber(typed);
          if (!p) {
            *problem = toQ(p.error);
            return false;
          }
          raw = p->toString();
          break;
        }
        case kvr::Picture::Kind::Date: {
          auto p = picture_.parseDate(typed);
          if (!p) {
            *problem = toQ(p.error);
            return false;
          }
          raw = std::to_string(*p);
          break;
        }
        case kvr::Picture::Kind::Time: {
          auto p = picture_.parseTime(typed);
          if (!p) {
            *problem = toQ(p.error);
            return false;
          }
          raw = std::to_string(*p);
          break;
        }
        case kvr::Picture::Kind::Text:
        case kvr::Picture::Kind::Pattern:
          if (!picture_.text().empty()) {
            auto p = picture_.parseText(typed);
            if (!p) {
              *problem = toQ(p.error);
              return false;
            }
            raw = *p;
          } else {
            raw = kvr::rtrim(typed);
          }
          break;
        case kvr::Picture::Kind::Invalid:
          raw = kvr::rtrim(typed);
          break;
      }
      if (binding_.numeric() && kvr::rtrimView(raw).empty()) raw = "0";
      break;
    }
    case Kind::Text:
      raw = memoFromQ(text_->toPlainText());
      break;
    case Kind::Check:
      raw = check_->isChecked() ? on_ : off_;
      break;
    case Kind::Option: {
      bool any = false;
      for (auto& [r, v] : choices_)
        if (r->isChecked()) {
          raw = v;
          any = true;
        }
      if (!any) return true;
      break;
    }
  }
  if (!binding_.set(raw, &why)) {
    *problem = toQ(why.empty() ? std::string("the value does not fit") : why);
    return false;
  }
  return true;
}

bool Field::isBlank() const {
  switch (kind_) {
    case Kind::Check:
      return !check_->isChecked();
    case Kind::Option:
      for (auto& [r, v] : choices_)
        if (r->isChecked()) return false;
      return true;
    case Kind::Text:
      return text_->toPlainText().trimmed().isEmpty();
    default:
      break;
  }
  const QString t = edit_->text().trimmed();
  if (t.isEmpty()) return true;
  if (picture_.kind() == kvr::Picture::Kind::Number || (binding_.numeric() && picture_.text().empty())) {
    const auto d = kvr::Dec::parse(fromQ(t));
    return d && d->isZero();
  }
  return false;
}

bool Field::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::FocusIn:
      touched_ = alwaysAccept_;
      break;
    case QEvent::FocusOut: {
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      const bool userMove = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
      if (userMove && !readOnly_ && kind_ != Kind::Check && kind_ != Kind::Option && (changed() || touched_))
        window_.scheduleAccept(this);
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      if (watched == edit_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !readOnly_) {
        if ((changed() || touched_) && !window_.acceptField(*this)) return true;
        if (window_.defaultButton_ && window_.defaultButton_->isVisible() && window_.defaultButton_->isEnabled())
          window_.defaultButton_->click();
        else
          window_.focusNextChild();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, e);
}

void Field::takeFrom(kvr::FileManager& codes) {
  if (lookup_.codeField >= 0) binding_.set(codes.fieldText(lookup_.codeField));
  if (lookup_.number.valid() && lookup_.numberField >= 0) lookup_.number.set(codes.fieldText(lookup_.numberField));
  if (description_)
    description_->setText(lookup_.descriptionField >= 0 ? toQ(codes.fieldText(lookup_.descriptionField)) : QString());
  if (lookup_.taken) lookup_.taken(codes);
  display();
}

namespace {
int callList(kvr::Context& ctx, const std::function<int(kvr::Context&)>& list) {
  ctx.globalRequest = SelectRecord;
  ctx.globalResponse = 0;
  const int answer = list(ctx);
  const int response = ctx.globalResponse ? ctx.globalResponse : answer;
  ctx.globalRequest = 0;
  return response;
}
}  // namespace

bool Field::lookUp() {
  if (!lookup_.table || lookup_.codeField < 0) return true;
  kvr::Context& ctx = window_.context();
  kvr::FileManager& codes = ctx.file(*lookup_.table);
  std::string code = binding_.get();
  if (lookup_.zeroPad > 0) {
    const std::string typed(kvr::rtrimView(code));
    if (!typed.empty() && static_cast<int>(typed.size()) < lookup_.zeroPad &&
        typed.find_first_not_of("0123456789") == std::string::npos) {
      code = std::string(static_cast<std::size_t>(lookup_.zeroPad) - typed.size(), '0') + typed;
      binding_.set(code);
      showValue();
    }
  }
  if (kvr::rtrimView(code).empty() && !required_) {
    if (lookup_.number.valid()) lookup_.number.set("0");
    if (description_) description_->clear();
    return true;
  }
  codes.clearBuffer();
  if (lookup_.scope) lookup_.scope(codes);
  codes.setFieldText(lookup_.codeField, code);
  if (codes.tryFetch(lookup_.key) == kvr::Level::Benign) {
    takeFrom(codes);
    return true;
  }
  if (lookup_.list) {
    codes.clearBuffer();
    if (lookup_.scope) lookup_.scope(codes);
    if (callList(ctx, lookup_.list) == RequestCompleted) {
      takeFrom(codes);
      return true;
    }
  } else {
    kvr::messageBox("Warning", (name() + QStringLiteral(": \"%1\" was not found.").arg(toQ(code))).toStdString(),
                    kvr::Icon::Information);
  }
  if (lookup_.number.valid()) lookup_.number.set("0");
  if (description_) description_->clear();
  return false;
}

bool Field::openList() {
  if (!lookup_.list || !lookup_.table || readOnly_) return false;
  kvr::Context& ctx = window_.context();
  kvr::FileManager& codes = ctx.file(*lookup_.table);
  codes.clearBuffer();
  if (lookup_.scope) lookup_.scope(codes);
  if (callList(ctx, lookup_.list) != RequestCompleted) return false;
  takeFrom(codes);
  return true;
}

void Field::showStored() {
  if (!lookup_.table || lookup_.numberKey < 0 || lookup_.numberField < 0 || !lookup_.number.valid()) return;
  const std::string n = lookup_.number.get();
  const auto v = kvr::Dec::parse(n);
  kvr::FileManager& codes = window_.context().file(*lookup_.table);
  bool found = false;
  if (v && !v->isZero() && codes.isOpen()) {
    codes.clearBuffer();
    codes.setFieldText(lookup_.numberField, n);
    found = codes.tryFetch(lookup_.numberKey) == kvr::Level::Benign;
  }
  if (found) {
    binding_.set(codes.fieldText(lookup_.codeField));
    if (description_)
      description_->setText(lookup_.descriptionField >= 0 ? toQ(codes.fieldText(lookup_.descriptionField)) : QString());
  } else {
    binding_.set("");
    if (description_) description_->clear();
  }
  display();
}

// ---- FieldWindow -----------------------------------------------------------------

FieldWindow::FieldWindow(kvr::Context& context, std::string procedure, QWidget* parent)
    : Window(context, std::move(procedure), parent) {
  main_ = new QVBoxLayout(this);
  body_ = new QWidget(this);
  bodyForm_ = new QFormLayout(body_);
  bodyForm_->setContentsMargins(0, 0, 0, 0);
  bodyForm_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  bodyForm_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  main_->addWidget(body_);
  buttonRow_ = new QHBoxLayout;
  buttonRow_->addStretch(1);
  main_->addStretch(1);
  main_->addLayout(buttonRow_);
}

FieldWindow::~FieldWindow() = default;

QFormLayout* FieldWindow::currentForm() {
  if (groupForm_) return groupForm_;
  if (tabForm_) return tabForm_;
  return bodyForm_;
}

QWidget* FieldWindow::addTab(const QString& label) {
  if (!tabs_) {
    tabs_ = new QTabWidget(this);
    main_->insertWidget(main_->indexOf(body_) + 1, tabs_, 1);
  }
  auto* page = new QWidget;
  tabForm_ = new QFormLayout(page);
  tabForm_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tabForm_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  groupForm_ = nullptr;
  tabs_->addTab(page, label);
  return page;
}

QGroupBox* FieldWindow::beginGroup(const QString& title) {
  groupForm_ = nullptr;
  QFormLayout* outer = currentForm();
  auto* box = new QGroupBox(title);
  groupForm_ = new QFormLayout(box);
  groupForm_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  groupForm_->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  outer->addRow(box);
  return box;
}

void FieldWindow::endGroup() {
  groupForm_ = nullptr;
}

Field& FieldWindow::place(std::unique_ptr<Field> f) {
  QFormLayout* form = currentForm();
  if (f->promptLabel())
    form->addRow(f->promptLabel(), f->row());
  else if (f->kind() == Field::Kind::Check)
    form->addRow(QString(), f->row());
  else
    form->addRow(f->row());
  fields_.push_back(std::move(f));
  return *fields_.back();
}

Field& FieldWindow::addEntry(const QString& prompt, Binding value, std::string_view picture) {
  return place(std::make_unique<Field>(*this, Field::Kind::Entry, prompt, std::move(value), picture));
}

Field& FieldWindow::addText(const QString& prompt, Binding value, int lines) {
  Field& f = place(std::make_unique<Field>(*this, Field::Kind::Text, prompt, std::move(value), std::string_view()));
  auto* t = static_cast<QPlainTextEdit*>(f.control());
  t->setFixedHeight(t->fontMetrics().lineSpacing() * std::max(lines, 1) + 12);
  t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 50);
  return f;
}

Field& FieldWindow::addCheck(const QString& text, Binding value, std::string on, std::string off,
                             const QString& prompt) {
  auto f = std::make_unique<Field>(*this, Field::Kind::Check, text, std::move(value), std::string_view());
  f->setOnOff(std::move(on), std::move(off));
  if (!prompt.isEmpty()) {
    // A prompt beside the box (the box's own text may be empty).
    f->promptLabel_ = new QLabel(prompt);
    f->promptLabel_->setBuddy(f->check_);
    f->prompt_ = prompt;
  }
  return place(std::move(f));
}

Field& FieldWindow::addOption(const QString& prompt, Binding value,
                              const std::vector<std::pair<QString, std::string>>& choices) {
  auto f = std::make_unique<Field>(*this, Field::Kind::Option, prompt, std::move(value), std::string_view());
  for (auto& [text, v] : choices) f->addChoice(text, v);
  return place(std::move(f));
}

Field& FieldWindow::addLookup(const QString& prompt, Binding code, LookupSpec spec, std::string_view picture) {
  auto f = std::make_unique<Field>(*this, Field::Kind::Lookup, prompt, std::move(code), picture);
  f->lookup_ = std::move(spec);
  const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  f->description_->setFixedWidth(digit * std::min(std::max(f->lookup_.descriptionWidth, 4), 60) + 12);
  Field* raw = f.get();
  // F4 opens the list at once.
  onKey(f->control(), QKeySequence(Qt::Key_F4), [raw] { raw->openList(); });
  return place(std::move(f));
}

Field& FieldWindow::addDisplay(const QString& prompt, Binding value, std::string_view picture) {
  return place(std::make_unique<Field>(*this, Field::Kind::Display, prompt, std::move(value), picture));
}

void FieldWindow::addWidget(const QString& prompt, QWidget* widget) {
  if (prompt.isEmpty())
    currentForm()->addRow(widget);
  else
    currentForm()->addRow(prompt, widget);
}

QPushButton* FieldWindow::addButton(const QString& text, const QString& tip, std::function<void()> handler,
                                    std::string_view iconName) {
  QPushButton* b = iconButton(text, tip, iconName, this);
  // Pressing a button does not take the focus from the field being edited.
  b->setFocusPolicy(Qt::NoFocus);
  if (firstTrailing_)
    buttonRow_->insertWidget(buttonRow_->indexOf(firstTrailing_), b);
  else
    buttonRow_->addWidget(b);
  connect(b, &QPushButton::clicked, this, [handler] {
    if (handler) handler();
  });
  return b;
}

QPushButton* FieldWindow::addTrailingButton(const QString& text, const QString& tip, std::function<void()> handler,
                                            std::string_view iconName) {
  QPushButton* keep = firstTrailing_;
  firstTrailing_ = nullptr;
  QPushButton* b = addButton(text, tip, std::move(handler), iconName);
  firstTrailing_ = keep ? keep : b;
  return b;
}

Field* FieldWindow::firstEditable() const {
  for (auto& f : fields_)
    if (!f->readOnly() && f->kind() != Field::Kind::Display && f->control() && f->row()->isEnabled()) return f.get();
  return nullptr;
}

void FieldWindow::onKey(QWidget* control, const QKeySequence& key, std::function<void()> handler) {
  auto* s = new QShortcut(key, control ? control : this);
  s->setContext(control ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
  connect(s, &QShortcut::activated, this, [handler] {
    if (handler) handler();
  });
}

void FieldWindow::select(QWidget* control) {
  selectedElsewhere_ = true;
  if (!control) return;
  if (tabs_) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
      const int i = tabs_->indexOf(w);
      if (i >= 0) {
        tabs_->setCurrentIndex(i);
        break;
      }
    }
  }
  control->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
  if (Field* f = fieldOf(control)) f->touched_ = f->alwaysAccept_;
}

Field* FieldWindow::fieldOf(QWidget* control) const {
  for (auto& f : fields_) {
    if (f->control() == control || f->row() == control) return f.get();
    for (auto* r : f->radios())
      if (r == control) return f.get();
  }
  return nullptr;
}

void FieldWindow::displayAll(bool force) {
  for (auto& f : fields_)
    if (force || !f->changed()) f->display();
}

bool FieldWindow::takeAll() {
  for (auto& f : fields_) {
    if (f->readOnly() || !f->row()->isEnabled() || f->kind() == Field::Kind::Display) continue;
    QString problem;
    if (!f->take(&problem)) {
      kvr::messageBox("Invalid Entry", (f->name() + QStringLiteral(": ") + problem + QLatin1Char('.')).toStdString(),
                      kvr::Icon::Exclamation);
      select(*f);
      return false;
    }
    if (f->required() && f->isBlank()) {
      if (requiredMessage_)
        kvr::messageBox("Invalid Entry", (f->name() + QStringLiteral(" must be entered.")).toStdString(),
                        kvr::Icon::Exclamation);
      select(*f);
      return false;
    }
  }
  return true;
}

bool FieldWindow::validateFields() {
  for (auto& f : fields_) {
    if (f->readOnly() || !f->row()->isEnabled() || f->kind() == Field::Kind::Display) continue;
    kvr::FileManager* fm = f->binding().file();
    if (fm && fm->validateField(f->binding().field()) != kvr::Level::Benign) {
      select(*f);
      return false;
    }
  }
  return true;
}

void FieldWindow::scheduleAccept(Field* f) {
  QPointer<Field> p(f);
  QTimer::singleShot(0, this, [this, p] {
    if (p && isOpen() && !accepting_) acceptField(*p);
  });
}

bool FieldWindow::acceptField(Field& f) {
  if (accepting_) return true;
  accepting_ = true;
  selectedElsewhere_ = false;
  QString problem;
  bool ok = f.take(&problem);
  if (!ok) {
    kvr::messageBox("Invalid Entry", (f.name() + QStringLiteral(": ") + problem + QLatin1Char('.')).toStdString(),
                    kvr::Icon::Exclamation);
    select(f);
  }
  if (ok && f.binding().file()) {
    if (f.binding().file()->validateField(f.binding().field()) != kvr::Level::Benign) {
      ok = false;
      select(f);
    }
  }
  if (ok && f.kind() == Field::Kind::Lookup) {
    ok = f.lookUp();
    if (!ok) select(f);
  }
  if (ok && f.onAccept_) {
    selectedElsewhere_ = false;
    ok = f.onAccept_();
    if (!ok && !selectedElsewhere_) select(f);
  }
  if (ok) {
    f.touched_ = false;
    f.display();
    displayAll();
  } else {
    for (auto& other : fields_)
      if (other.get() != &f && !other->changed()) other->display();
  }
  accepting_ = false;
  return ok;
}

bool FieldWindow::acceptPending() {
  QWidget* w = QApplication::focusWidget();
  if (!w || !isAncestorOf(w)) return true;
  Field* f = fieldOf(w);
  if (!f && w->parentWidget()) f = fieldOf(w->parentWidget());
  if (!f || f->readOnly() || f->kind() == Field::Kind::Check || f->kind() == Field::Kind::Option) return true;
  if (!f->changed() && !f->touched_) return true;
  return acceptField(*f);
}

bool FieldWindow::reject(QWidget* to, const QString& text, const QString& title) {
  kvr::messageBox(title.toStdString(), text.toStdString(), kvr::Icon::Information);
  select(to);
  return false;
}

bool FieldWindow::ask(const QString& question, QWidget* to, const QString& title, kvr::Icon icon) {
  const int a = kvr::messageBox(title.toStdString(), question.toStdString(), icon,
                                {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 1);
  if (a == 1) return true;
  select(to);
  return false;
}

bool FieldWindow::acceptChecks() {
  for (auto& step : okSteps_)
    if (step && !step()) return false;
  return true;
}

bool FieldWindow::openLookupTables() {
  for (auto& f : fields_) {
    if (f->kind() != Field::Kind::Lookup || !f->lookup().table) continue;
    kvr::FileManager& fm = context().file(*f->lookup().table);
    if (fm.open() != kvr::Level::Benign) {
      closeLookupTables();
      return false;
    }
    openedLookups_.push_back(f->lookup().table);
  }
  return true;
}

void FieldWindow::closeLookupTables() {
  for (const kvr::TableDef* t : openedLookups_) context().file(*t).close();
  openedLookups_.clear();
}

}  // namespace kvr::ui
