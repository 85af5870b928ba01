#include "ui/declare.h"

#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/formdecl.h"
#include "ui/detaillist.h"
#include "ui/qtext.h"

namespace kvr::ui {

namespace {

// The remarks box under a list: the memo of the highlighted row, never
// written to the table.
void addRemarks(Browse& w, const QString& tip) {
  auto* label = new QLabel(QStringLiteral("Remarks .:"), &w);
  auto* box = new QPlainTextEdit(&w);
  box->setObjectName(QStringLiteral("remarks"));
  box->setReadOnly(true);
  box->setToolTip(tip);
  box->setFocusPolicy(Qt::NoFocus);
  box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
  label->setBuddy(box);
  w.footer()->addWidget(label);
  w.footer()->addWidget(box);
  QObject::connect(&w, &Browse::currentRowChanged, box, [&w, box](int row) {
    // The highlighted row goes into the record buffers of the list's tables,
    // and the memo is shown from there.
    QString text;
    if (row >= 0 && row < w.model().rows() && w.isOpen()) {
      w.model().loadRow(row, w.context());
      text = toQ(w.context().file(w.model().primary()).memo(0));
    }
    if (box->toPlainText() != text) box->setPlainText(text);
    if (auto* s = dynamic_cast<SelectList*>(&w)) s->focusList();
  });
}

// The columns of a list (a browse or a second list) under their group
// headings; `view` hides the hidden ones.
template <class L>
void addColumns(L& list, QTableView& view, const std::vector<ColumnDecl>& columns,
                const std::vector<GroupDecl>& groups) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    QString heading;
    for (const GroupDecl& g : groups)
      if (static_cast<int>(c) >= g.first && static_cast<int>(c) < g.first + g.count) heading = g.heading;
    list.group(heading);
    const int at = list.addColumn(columns[c].heading, columns[c].field, columns[c].picture);
    if (columns[c].hidden) view.setColumnHidden(at, true);
  }
  list.group(QString());
}

}  // namespace

void declare(DetailList& list, const DetailDecl& d) {
  for (const JoinDecl& j : d.joins) list.join(*j.table, j.key, j.links);
  addColumns(list, list, d.columns, d.groups);
  if (d.locatorColumn >= 0) list.setLocatorColumn(d.locatorColumn);
  if (!d.tip.isEmpty()) list.setToolTip(d.tip);
}

void declare(Browse& w, const ListDecl& d, const Scope& scope) {
  w.setWindowTitle(d.titleOf ? d.titleOf(scope) : d.title);
  if (!d.headingSort) w.setHeadingSortEnabled(false);
  for (const JoinDecl& j : d.joins) w.join(*j.table, j.key, j.links);
  if (d.range) w.setRange(d.rangeParts, [range = d.range, scope](kvr::FileManager& f) { range(f, scope); });
  if (d.filter) w.setFilter([filter = d.filter, scope](const RowView& v) { return filter(v, scope); });
  for (const kvr::TableDef* t : d.tables) w.useTable(*t);
  auto* list = dynamic_cast<SelectList*>(&w);
  for (std::size_t i = 0; i < d.tabs.size(); ++i) {
    const TabDecl& t = d.tabs[i];
    w.addTab(t.label, t.key, t.locator, t.locatorField, t.prompt);
    if (list && !t.order.empty()) list->setTabOrder(static_cast<int>(i), t.order);
  }
  addColumns(w, w.list(), d.columns, d.groups);
  if (!d.tip.isEmpty()) w.list().setToolTip(d.tip);
  if (!d.selectTip.isEmpty() && w.selectButton()) w.selectButton()->setToolTip(d.selectTip);
  for (const ButtonDecl& b : d.buttons)
    w.addButton(
        b.text, b.tip, [&w, pressed = b.pressed] { pressed(w); }, b.icon, b.tab);
  if (!d.remarks.isEmpty()) addRemarks(w, d.remarks);
  if (d.form) w.setForm([&w, form = d.form](kvr::Context& c) { return openForm(c, *form, c.globalRequest, &w); });
}

// ---- tick lists ---------------------------------------------------------------

TickList::TickList(kvr::Context& context, const ListDecl& decl, Scope scope)
    : MultiSelect(context, decl.procedure, decl.ticks), decl_(decl), scope_(std::move(scope)) {
  declare(*this, decl_, scope_);
  if (!decl_.countPrompt.isEmpty()) setCountPrompt(decl_.countPrompt);
}

bool TickList::buildRows() {
  return !decl_.rows || decl_.rows(*this, scope_);
}

bool TickList::accepted() {
  return !decl_.accepted || decl_.accepted(*this, scope_);
}

void TickList::tickFailed(Action action, bool update, kvr::FileManager& rows, int code) {
  if (decl_.tickFailed)
    decl_.tickFailed(*this, action, update, rows, code);
  else
    MultiSelect::tickFailed(action, update, rows, code);
}

Ticks tick(MultiSelect& window) {
  Ticks t;
  t.response = window.run();
  if (t.response == RequestCompleted) t.values = window.result();
  return t;
}

}  // namespace kvr::ui
