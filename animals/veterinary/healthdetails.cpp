#include "healthdetails.h"

#include <QFormLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/select/multipleselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/picture.h"
#include "tables/ADMED01A.h"
#include "tables/GUAHAC99.h"
#include "ui/browse.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01F.h"
#include "tables/GDSCDE01.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER06A.h"
#include "ui/detaillist.h"
#include "ui/qtext.h"

namespace kvr::animals::vet {

namespace {
using B = db::ADMED01B;
using C = db::ADMED01C;
using D = db::ADMED01D;
using F = db::ADMED01F;

template <class T>
void examColumns(ui::DetailList& l) {
  l.addColumn(QStringLiteral("Date"), T::F_EXAMDATE, "@d06B");
  l.addColumn(QStringLiteral("Typ"), T::F_EXAMTYPE, "@s1");
  l.addColumn(QStringLiteral("C"), T::F_RECHECK, "@n1");
  l.join(db::GUSER06A::def(), db::GUSER06A::HOPRNUMBK, {{{&T::def(), T::F_HOPRNUMB, 0}, db::GUSER06A::F_HOPRNUMB}});
  l.addColumn(QStringLiteral("Opr Id"), ui::FieldRef{&db::GUSER06A::def(), db::GUSER06A::F_HOPRIDEN, 0}, "@s6");
}
}  // namespace

HealthDetails::HealthDetails(Context& ctx, bool byCategory, QWidget* parent)
    : QWidget(parent), ctx_(ctx), byCategory_(byCategory) {
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  const char* titles[] = {"Treatments", "Mastitis", "Ovary", "Post Partum"};
  const TableDef* tables[] = {&B::def(), &C::def(), &D::def(), &F::def()};
  const char* tips[] = {"Any remarks with regard to the treatment", "Any remarks with regard to the Mastitis Statistic",
                        "Any remarks with regard to the Ovary Statistic",
                        "Any remarks with regard to the Ovary Statistic"};
  for (int i = 0; i < 4; ++i) {
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    lists_[i] = new ui::DetailList(ctx, *tables[i], box);
    lists_[i]->setObjectName(QString::fromLatin1(titles[i]));
    v->addWidget(lists_[i]);
    remarks_[i] = new QPlainTextEdit(box);
    remarks_[i]->setReadOnly(true);
    remarks_[i]->setMaximumHeight(60);
    remarks_[i]->setToolTip(QString::fromLatin1(tips[i]));
    v->addWidget(remarks_[i]);
    boxes_[i] = box;
    tabs_->addTab(box, QString::fromLatin1(titles[i]));
  }
  auto& t = *lists_[Treatments];
  t.addColumn(QStringLiteral("Date"), B::F_TREATDATE, "@d06B");
  t.addColumn(QStringLiteral("Time"), B::F_TREATTIME, "@t01B");
  t.join(db::GUSER02B::def(), db::GUSER02B::DPENNUMBK, {{{&B::def(), B::F_DPENNUMB, 0}, db::GUSER02B::F_DPENNUMB}});
  t.addColumn(QStringLiteral("Item"), ui::FieldRef{&db::GUSER02B::def(), db::GUSER02B::F_DPENCODE, 0}, "@s6");
  t.join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{{&B::def(), B::F_TREATLOC, 0}, db::GDSCDE01::F_SCNUMBER}});
  t.addColumn(QStringLiteral("Qtr"), ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  t.addColumn(QStringLiteral("Dosage"), B::F_DOSAGE, "@n8.1");
  t.addColumn(QStringLiteral("Cost"), B::F_TRTCOST, "@n9.2");
  t.addColumn(QStringLiteral("Milk"), B::F_MLKWDRAW, "@n6");
  t.addColumn(QStringLiteral("C"), B::F_MLKWCATEG, "@s1");
  t.addColumn(QStringLiteral("R"), B::F_MLKWREGION, "@s1");
  t.addColumn(QStringLiteral("Meat"), B::F_MEATWDRAW, "@n6");
  t.addColumn(QStringLiteral("Follow-Up"), B::F_FUPDATE, "@d06B");
  t.setOrder(B::AILNUMBTREATDATETIMEDK, 1,
             [this](FileManager& f) { f.setFieldText(B::F_AILNUMB, std::to_string(activity_)); });
  auto& m = *lists_[Mastitis];
  m.addColumn(QStringLiteral("Date"), C::F_MASTDATE, "@d06B");
  m.addColumn(QStringLiteral("SCC"), C::F_UDDSCC, "@n6");
  m.addColumn(QStringLiteral("Cond"), C::F_UDDCOND, "@n6");
  m.addColumn(QStringLiteral("Lct"), C::F_UDDLACT, "@n3");
  for (int f : {C::F_RFQSTATUS, C::F_RHQSTATUS, C::F_LFQSTATUS, C::F_LHQSTATUS}) m.addColumn(QString(), f, "@s1");
  m.setOrder(C::AILNUMBMASTDATEDK, 1,
             [this](FileManager& f) { f.setFieldText(C::F_AILNUMB, std::to_string(activity_)); });
  examColumns<D>(*lists_[Ovary]);
  lists_[Ovary]->setOrder(D::AILNUMBEXAMDATEDK, 1,
                          [this](FileManager& f) { f.setFieldText(D::F_AILNUMB, std::to_string(activity_)); });
  examColumns<F>(*lists_[PostPartum]);
  lists_[PostPartum]->setOrder(F::AILNUMBEXAMDATEDK, 1,
                               [this](FileManager& f) { f.setFieldText(F::F_AILNUMB, std::to_string(activity_)); });
  auto* form = new QFormLayout;
  totalField_ = new QLineEdit(this);
  totalField_->setObjectName("TRTCOST");
  totalField_->setReadOnly(true);
  totalField_->setAlignment(Qt::AlignRight);
  form->addRow(byCategory ? QStringLiteral("Total Treatment Cost .:") : QStringLiteral("Total Treatment Costs .:"),
               totalField_);
  layout->addLayout(form);
  for (int i = 0; i < 4; ++i) {
    lists_[i]->open();
    connect(lists_[i]->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, i] {
      const auto saved = ctx_.file(lists_[i]->browseModel().primary()).save();
      if (lists_[i]->loadCurrent())
        remarks_[i]->setPlainText(ui::toQ(ctx_.file(lists_[i]->browseModel().primary()).memo(0)));
      ctx_.file(lists_[i]->browseModel().primary()).restore(saved);
    });
  }
}

HealthDetails::~HealthDetails() {
  for (auto* l : lists_) l->close();
}

bool HealthDetails::shown(List which) const {
  return tabs_->isTabVisible(which);
}

bool HealthDetails::loadCurrent(List which) {
  return lists_[which]->rows() > 0 && lists_[which]->loadCurrent();
}

void HealthDetails::attach(ui::Browse& browse, std::string procedure, std::uint16_t activityError, QPushButton* filter,
                           std::function<void()> shown) {
  browse_ = &browse;
  procedure_ = std::move(procedure);
  activityError_ = activityError;
  filter_ = filter;
  shown_ = std::move(shown);
  browse.setFilter([this](const ui::RowView& row) {
    return filterActivity_ == 0 ||
           row.integer(ui::FieldRef{&db::ADMED01A::def(), db::ADMED01A::F_AHNUMBER, 0}) == filterActivity_;
  });
  connect(&browse, &ui::Browse::currentRowChanged, this, [this](int) { showHighlighted(); });
  connect(filter, &QPushButton::clicked, this, [this] {
    for (;;) {
      const auto chosen = common::SelMultipleHealthActivity(ctx_, "FUP", "|N|S|D|W|M|Y|");
      if (applyFilter(chosen.completed() ? chosen.keys : std::vector<std::uint32_t>{})) return;
    }
  });
}

void HealthDetails::showHighlighted() {
  auto& h = ctx_.access<db::ADMED01A>();
  const auto saved = h.save();
  std::uint32_t activity = 0;
  std::string category;
  if (browse_->currentRow() >= 0 && browse_->loadCurrent()) {
    activity = h.rec.AILNUMB;
    try {
      if (h.rec.AHNUMBER != 0) {
        common::Use<db::GUAHAC99> acts(ctx_);
        acts.rec().AHNUMBER = h.rec.AHNUMBER;
        common::mustFetch(*acts, db::GUAHAC99::AHNUMBERK, procedure_, activityError_,
                          "Unable to read Animal Health Activity record");
        category = std::string(kvr::rtrimView(common::GetExtSystemCodeData(ctx_, acts.rec().AHACODE).str()));
      }
    } catch (const common::ProgramHalted&) {
    }
  }
  h.restore(saved);
  showActivity(activity, category);
  if (shown_) shown_();
}

bool HealthDetails::applyFilter(const std::vector<std::uint32_t>& activities) {
  if (activities.size() > 1) {
    warnBox("Please select ONLY ONE Animal Health\nActivity record for Filtering Purposes.");
    return false;
  }
  filterActivity_ = activities.empty() ? 0 : activities.front();
  QFont font = filter_->font();
  font.setUnderline(filterActivity_ != 0);
  if (filterActivity_ == 0) font.setWeight(QFont::Normal);
  filter_->setFont(font);
  QPalette palette;
  if (filterActivity_ != 0) palette.setColor(QPalette::ButtonText, QColor(255, 0, 0));  // 0000FF as BBGGRR
  filter_->setPalette(palette);
  filter_->setText(filterActivity_ != 0 ? QStringLiteral("Filtered") : QStringLiteral("Set Filter"));
  browse_->refresh();
  browse_->goFirst();
  showHighlighted();
  browse_->list().setFocus();
  return true;
}

void HealthDetails::showActivity(std::uint32_t activity, const std::string& category) {
  activity_ = activity;
  for (auto* l : lists_) l->reload();
  for (auto* r : remarks_) r->clear();
  if (byCategory_) {
    tabs_->setTabVisible(Mastitis, category == "MAS");
    tabs_->setTabVisible(Ovary, category == "OVA");
    tabs_->setTabVisible(PostPartum, category == "PPE");
  }
  total_ = treatmentCostTotal(ctx_, activity);
  totalField_->setText(ui::toQ(kvr::formatWith("@n10.2B", total_)));
}

}  // namespace kvr::animals::vet
