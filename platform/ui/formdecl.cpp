#include "ui/formdecl.h"

#include <QTabWidget>

#include "ui/selectlist.h"

namespace kvr::ui {

EntryDecl entry(QString prompt, int field, std::string picture) {
  EntryDecl e;
  e.prompt = std::move(prompt);
  e.field = field;
  e.picture = std::move(picture);
  return e;
}

EntryDecl display(QString prompt, int field, std::string picture) {
  EntryDecl e = entry(std::move(prompt), field, std::move(picture));
  e.kind = EntryDecl::Kind::Display;
  return e;
}

EntryDecl check(QString text, int field, QString prompt, std::string on, std::string off) {
  EntryDecl e = entry(std::move(prompt), field);
  e.kind = EntryDecl::Kind::Check;
  e.tip = std::move(text);  // the box's own text
  e.on = std::move(on);
  e.off = std::move(off);
  return e;
}

EntryDecl option(QString prompt, int field, std::vector<std::pair<QString, std::string>> choices) {
  EntryDecl e = entry(std::move(prompt), field);
  e.kind = EntryDecl::Kind::Option;
  e.choices = std::move(choices);
  return e;
}

EntryDecl lookup(QString prompt, LookupDecl spec, std::string picture) {
  EntryDecl e = entry(std::move(prompt), -1, std::move(picture));
  e.kind = EntryDecl::Kind::Lookup;
  e.lookup = std::move(spec);
  return e;
}

EntryDecl memoText(QString prompt, int memo, int lines) {
  EntryDecl e = entry(std::move(prompt), memo);
  e.kind = EntryDecl::Kind::Memo;
  e.lines = lines;
  return e;
}

DeclaredForm::DeclaredForm(kvr::Context& context, const FormDecl& d, QWidget* parent)
    : Form(context, d.procedure, *d.table, parent), decl_(d) {
  setTitles(d.titles.insert, d.titles.change, d.titles.remove, d.titles.view);
  setInsertLoop(d.insertLoop);
  setShowOnDelete(d.onDelete == FormDecl::Delete::Show);
  if (!d.accessItems.empty()) setAccessItems(d.accessItems);
  // Entries go on their tab: the tabs are added in order as the entries reach them.
  int tabsAdded = 0;
  auto reachTab = [&](int tab) {
    while (tabsAdded <= tab && tabsAdded < static_cast<int>(d.tabs.size())) addTab(d.tabs[tabsAdded++]);
  };
  for (const EntryDecl& e : d.entries) {
    reachTab(e.tab);
    Binding value = e.bind                          ? e.bind(*this)
                    : e.kind == EntryDecl::Kind::Memo ? bindMemo(e.field)
                    : e.field >= 0                    ? bind(e.field)
                                                      : Binding();
    Field* f = nullptr;
    switch (e.kind) {
      case EntryDecl::Kind::Entry:
        f = &addEntry(e.prompt, value, e.picture);
        break;
      case EntryDecl::Kind::Display:
        f = &addDisplay(e.prompt, value, e.picture);
        break;
      case EntryDecl::Kind::Memo:
        f = &addText(e.prompt, value, e.lines);
        break;
      case EntryDecl::Kind::Check:
        f = &addCheck(e.tip, value, e.on, e.off, e.prompt);
        break;
      case EntryDecl::Kind::Option:
        f = &addOption(e.prompt, value, e.choices);
        break;
      case EntryDecl::Kind::Lookup: {
        const LookupDecl& l = e.lookup;
        LookupSpec s;
        s.table = l.table;
        s.key = l.key;
        s.codeField = l.codeField;
        s.scope = l.scope;
        s.number = bind(l.numberField);
        s.numberField = l.codeNumberField;
        s.numberKey = l.numberKey;
        s.descriptionField = l.descriptionField;
        s.descriptionWidth = l.descriptionWidth;
        s.zeroPad = l.zeroPad;
        if (l.list) s.list = [list = l.list](kvr::Context& ctx) { return SelectList(ctx, *list).run(); };
        if (!value.valid()) {
          codes_.push_back(std::make_unique<std::string>());
          value = Binding::var(*codes_.back());
        }
        f = &addLookup(e.prompt, value, std::move(s), e.picture);
        f->setAlwaysAccept(true);
        break;
      }
    }
    if (e.required) f->setRequired(true);
    if (!e.name.isEmpty()) f->control()->setObjectName(e.name);
    if (!e.tip.isEmpty() && e.kind != EntryDecl::Kind::Check) f->setTip(e.tip);
    if (e.accepted) f->onAccept([this, f, check = e.accepted] { return check(*this, *f); });
    if (e.keyPressed) onKey(f->control(), e.key, [this, f, pressed = e.keyPressed] { pressed(*this, *f); });
    entries_.push_back(f);
  }
  reachTab(static_cast<int>(d.tabs.size()) - 1);
  for (const FormButtonDecl& b : d.buttons)
    addButton(
        b.text, b.tip, [this, pressed = b.pressed] { pressed(*this); }, b.icon);
  for (const auto& step : d.ok) addOkStep([this, step] { return step(*this); });
  if (d.returnIsOk) setDefaultButton(okButton());
}

Field* DeclaredForm::entry(const QString& name) const {
  for (Field* f : entries_)
    if (f->control()->objectName() == name) return f;
  return nullptr;
}

bool DeclaredForm::opening() {
  if (request() == DeleteRecord && decl_.onDelete == FormDecl::Delete::Refuse) {
    kvr::globalErrors().messageBox(decl_.refusalTitle.toStdString(), decl_.refusal.toStdString(),
                                   kvr::Icon::Exclamation);
    return false;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (decl_.entries[i].readOnly & (1 << request())) entries_[i]->setReadOnly(true);
  return Form::opening();
}

void DeclaredForm::primeRecord() {
  if (decl_.prime) decl_.prime(*this);
}

void DeclaredForm::loaded() {
  if (decl_.loaded) decl_.loaded(*this);
}

bool DeclaredForm::store(int request) {
  if (!decl_.store) return Form::store(request);
  // A refusal leaves the buffer as the form had it, whatever the module read
  // into it meanwhile (the next OK takes the entries into that buffer).
  const kvr::FileManager::Saved before = file().save();
  if (decl_.store(*this, request)) return true;
  file().restore(before);
  return false;
}

bool DeclaredForm::writeRelated(int request) {
  return !decl_.writeRelated || decl_.writeRelated(*this, request);
}

void DeclaredForm::completed(int request) {
  if (decl_.completed) decl_.completed(*this, request);
}

}  // namespace kvr::ui
