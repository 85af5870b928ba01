#include "common/select/financialgroups.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/posting/postingwindow.h"
#include "common/procedure.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"
#include "ui/browse.h"
#include "ui/browsemodel.h"
#include "ui/qtext.h"

namespace kvr::common {

namespace {

struct KindDef {
  const char* marker;
  const char* count;
  const char* heading;
};

const KindDef kKinds[6] = {
    {"$CR", "Calf Rearing Feeding Groups = ", "Calf Rearing Feeding Groups"},
    {"$HC", "Heifer Calf Production Groups = ", "Heifer Calf Production Groups"},
    {"$YH", "Young Heifer Production Groups = ", "Young Heifer Production Groups"},
    {"$OH", "Open Heifer Production Groups = ", "Open Heifer Production Groups"},
    {"$PH", "Pregnant Heifer Production Groups = ", "Pregnant Heifer Production Groups"},
    {"$SH", "Heifer Steam-Up Production Groups = ", "Heifer Steam-Up Production Groups"},
};

// The groups stored under a marker in a category table T, looked up in the
// group table G.
template <class T, class G>
std::vector<FinancialGroup> storedGroups(Context& ctx, const char* marker) {
  std::vector<FinancialGroup> out;
  Use<T> cats(ctx);
  Use<G> groups(ctx);
  cats->clearBuffer();
  for (const auto& c : range(*cats, T::MODGRPCATK, marker)) {
    groups->clearBuffer();
    groups.rec().GROUPNUMB = c.GROUPNUMB;
    if (groups->tryFetch(G::GROUPNUMBK) != Level::Benign) continue;  // the group is gone
    out.push_back({groups.rec().GROUPNUMB, groups.rec().GROUPCODE.str(), groups.rec().GROUPDESC.str()});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const FinancialGroup& a, const FinancialGroup& b) { return a.code < b.code; });
  return out;
}

// The list of one kind: the hidden group number, "Code" and "Description"
// under the kind's heading, on its first row.
QTableWidget* groupList(const std::vector<FinancialGroup>& groups, const QString& heading) {
  auto* t = new QTableWidget(static_cast<int>(groups.size()), 3);
  auto* header = new ui::GroupHeader(t);
  t->setHorizontalHeader(header);
  const char* headings[3] = {"", "Code", "Description"};
  for (int c = 0; c < 3; ++c) {
    auto* h = new QTableWidgetItem(headings[c]);
    if (c > 0) h->setData(ui::BrowseModel::GroupRole, heading);
    t->setHorizontalHeaderItem(c, h);
  }
  header->setStretchLastSection(true);
  t->setColumnHidden(0, true);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setColumnWidth(1, t->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 9 + 14);
  for (int r = 0; r < static_cast<int>(groups.size()); ++r) {
    const FinancialGroup& g = groups[r];
    t->setItem(r, 0, new QTableWidgetItem(QString::number(g.number)));
    t->setItem(r, 1, new QTableWidgetItem(ui::toQ(g.code)));
    t->setItem(r, 2, new QTableWidgetItem(ui::toQ(g.description)));
  }
  if (t->rowCount() > 0) t->setCurrentCell(0, 1);
  t->setMinimumSize(560, 200);
  return t;
}

}  // namespace

bool FinancialGroupSelections::empty() const {
  return std::all_of(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); });
}

std::array<std::vector<FinancialGroup>, 6> loadFinancialGroups(Context& ctx) {
  std::array<std::vector<FinancialGroup>, 6> g;
  g[0] = storedGroups<db::HDATA07D, db::HDGRTF99>(ctx, kKinds[0].marker);
  for (int k = 1; k < 6; ++k) g[k] = storedGroups<db::HDATA06D, db::HDGRTP99>(ctx, kKinds[k].marker);
  return g;
}

ViewSelectedFinancialGroupsWindow::ViewSelectedFinancialGroupsWindow(
    Context& ctx, const std::array<std::vector<FinancialGroup>, 6>& groups)
    : Dialog(ctx, "ViewSelectedFinancialGroups") {
  setWindowTitle("View Pre-Selected Production/Feeding Groups...");
  for (int k = 0; k < 6; ++k) {
    addTab("Tab " + QString::number(k + 1));
    counts_[k] = QString::fromLatin1(kKinds[k].count) + QString::number(groups[k].size());
    addWidget(QString(), new QLabel(counts_[k]));
    lists_[k] = groupList(groups[k], QString::fromLatin1(kKinds[k].heading));
    addWidget(QString(), lists_[k]);
  }
  // The answer, under the sheet.
  QGroupBox* box = beginGroup(QString());
  options_ = &addOption(QString(), ui::Binding::var(answer_),
                        {{" Accept the Pre-Selected Groups", "A"}, {" Re-Select the Production/Feeding Groups", "R"}});
  endGroup();
  if (auto* form = box->parentWidget() ? qobject_cast<QFormLayout*>(box->parentWidget()->layout()) : nullptr) {
    takeFormRow(form, box);
    main_->insertWidget(main_->indexOf(tabs_) + 1, box);
  }
  onlyGoOn(*this, "&Next", QString());
}

QString ViewSelectedFinancialGroupsWindow::countText(int kind) const {
  return counts_[kind];
}

FinancialGroupSelections ViewSelectedFinancialGroups(Context& ctx) {
  FinancialGroupSelections s;
  {
    BusyCursor busy;
    s.groups = loadFinancialGroups(ctx);
  }
  if (s.empty()) {
    s.answer = 'R';
    return s;
  }
  ViewSelectedFinancialGroupsWindow w(ctx, s.groups);
  w.run();
  s.answer = w.answer();
  return s;
}

// ---- the procedure --------------------------------------------------------------

namespace {
const LibraryProcedure procedure = modalProcedure("ViewSelectedFinancialGroups", ViewSelectedFinancialGroups);
}  // namespace

}  // namespace kvr::common
