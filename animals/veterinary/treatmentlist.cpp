#include "treatmentlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "animals/veterinary/UpdTreatmentStatistics.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/operators.h"
#include "common/tableuse.h"
#include "core/picture.h"
#include "table/range.h"
#include "tables/ADMTRT99.h"
#include "tables/GUDITD99.h"
#include "ui/qtext.h"

namespace kvr::animals::vet {

TreatmentList::TreatmentList(ui::Window& window, std::uint32_t animal, std::uint32_t healthActivity,
                             std::function<Date()> date, int firstItem)
    : window_(window), animal_(animal), activity_(healthActivity), date_(std::move(date)) {
  box_ = new QWidget;
  auto* layout = new QVBoxLayout(box_);
  list_ = new QTableWidget(0, 12);
  list_->setObjectName("treatments");
  list_->setHorizontalHeaderLabels(
      {"Date", "Time", "Item", "Qtr", "Opr", "Dosage", "Cost", "Milk", "C", "R", "Meat", "Follow-Up"});
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  insert_ = new QPushButton(QStringLiteral("Insert"));
  insert_->setToolTip(QStringLiteral("Add a new Treatment Record"));
  edit_ = new QPushButton(QStringLiteral("Edit"));
  edit_->setToolTip(QStringLiteral("Edit the Highlighted Treatment record"));
  delete_ = new QPushButton(QStringLiteral("Delete"));
  delete_->setToolTip(QStringLiteral("Delete the Highlighted Treatment record"));
  for (auto* b : {insert_, edit_, delete_}) row->addWidget(b);
  layout->addLayout(row);
  window.guard(insert_, firstItem, [this] { press(ui::InsertRecord); });
  window.guard(edit_, firstItem + 1, [this] { press(ui::ChangeRecord); });
  window.guard(delete_, firstItem + 2, [this] { press(ui::DeleteRecord); });
}

void TreatmentList::reload() {
  endsOperation([this] {
    load();
    return true;
  });
}

void TreatmentList::load() {
  Context& ctx = window_.context();
  rows_.clear();
  {
    common::Use<db::ADMTRT99> t(ctx);
    t.rec().TREATDATE = std::numeric_limits<Date>::max();
    t.rec().TREATTIME = std::numeric_limits<Time>::max();
    for (const auto& r : range(*t, db::ADMTRT99::AILNUMBTREATDATETIMEDK, activity_))
      if (r.TREATDATE == date_()) rows_.push_back(r);
  }
  list_->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < list_->rowCount(); ++i) {
    const auto& r = rows_[static_cast<std::size_t>(i)];
    std::string item;
    {
      common::Use<db::GUDITD99> items(ctx);
      items.rec().DPENNUMB = r.DPENNUMB;
      if (items->tryFetch(db::GUDITD99::DPENNUMBK) == Level::Benign) item = items.rec().DPENCODE.str();
    }
    const QStringList cells = {ui::toQ(Picture("@d06B").format(std::to_string(r.TREATDATE))),
                               ui::toQ(Picture("@t01B").format(std::to_string(r.TREATTIME))),
                               ui::toQ(item),
                               ui::toQ(common::GetExtSystemCodeData(ctx, r.TREATLOC).str()),
                               ui::toQ(common::GetHOprIdenName(ctx, r.HOPRNUMB).str()),
                               ui::toQ(r.DOSAGE.toString()),
                               ui::toQ(r.TRTCOST.toString()),
                               QString::number(r.MLKWDRAW),
                               ui::toQ(r.MLKWCATEG.str()),
                               ui::toQ(r.MLKWREGION.str()),
                               QString::number(r.MEATWDRAW),
                               ui::toQ(Picture("@d06B").format(std::to_string(r.FUPDATE)))};
    for (int c = 0; c < cells.size(); ++c) list_->setItem(i, c, new QTableWidgetItem(cells[c].trimmed()));
  }
  if (!rows_.empty() && list_->currentRow() < 0) list_->selectRow(0);
  edit_->setEnabled(!rows_.empty());
  delete_->setEnabled(!rows_.empty());
}

void TreatmentList::press(int request) {
  Context& ctx = window_.context();
  auto& t = ctx.access<db::ADMED01B>();
  t.open();
  if (request != ui::InsertRecord) {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
      t.close();
      return;
    }
    t.rec.TRTNUMB = rows_[static_cast<std::size_t>(row)].TRTNUMB;
    if (t.tryFetch(db::ADMED01B::TRTNUMBK) != Level::Benign) {
      t.close();
      return;
    }
  }
  ctx.globalRequest = request;
  UpdTreatmentStatistics(ctx, animal_, activity_, date_(), &window_);
  t.close();
  reload();
}

}  // namespace kvr::animals::vet
