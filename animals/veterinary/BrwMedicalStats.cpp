#include "BrwMedicalStats.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "animals/veterinary/UpdMastitisStatistics.h"
#include "animals/veterinary/UpdTreatmentStatistics.h"
#include "animals/veterinary/examinationform.h"
#include "animals/veterinary/health.h"
#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/select/multipleselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/library.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01F.h"
#include "tables/GDSCDE01.h"
#include "tables/GUAHAC99.h"
#include "tables/GUSER02A.h"
#include "ui/detaillist.h"
#include "ui/qtext.h"

namespace kvr::animals::vet {

namespace {

using H = db::ADMED01A;
constexpr std::string_view kBrowse = "BrwMedicalStats";

TopicSettings browseSettings() {
  TopicSettings s;
  s.procedure = std::string(kBrowse);
  s.titlePrefix = "Update Veterinary Statistics for: ";
  s.stepping = Stepping::General;
  s.inHerdMessage = "Only Animal's in the herd can be Sick";
  s.errors = {
      .genderOnOpening = 1, .animalOnChange = 3, .genderOnChange = 4, .inHerdGuard = 2, .status = {9, 10, 11, 12}};
  s.accessItems = {"InsertAHSBtn", "EditAHSBtn",   "DeleteAHSBtn", "InsertTRSBtn", "EditTRSBtn",
                   "DeleteTRSBtn", "InsertMASBtn", "EditMASBtn",   "DeleteMASBtn", "InsertOVABtn",
                   "EditOVABtn",   "DeleteOVABtn", "InsertPPEBtn", "EditPPEBtn",   "DeletePPEBtn"};
  s.ownView = "ViewVeterinaryStatistics";
  return s;
}

}  // namespace

BrwMedicalStats::BrwMedicalStats(Context& ctx, const ProcedureCall& call, QWidget* parent)
    : TopicBrowse(ctx, call, browseSettings(), H::def(), parent) {
  addTab(QStringLiteral("Health Activities"), H::ANIMLACTNUMBAILDATEDK, ui::Locator::Step, H::F_LACTNUMB);
  join(db::GUSER02A::def(), db::GUSER02A::AHNUMBERK, {{{&H::def(), H::F_AHNUMBER, 0}, db::GUSER02A::F_AHNUMBER}});
  join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
       {{{&db::GUSER02A::def(), db::GUSER02A::F_AHACODE, 0}, db::GDSCDE01::F_SCNUMBER}});
  group(QStringLiteral("Ailment"));
  addColumn(QStringLiteral("Date"), H::F_AILDATE, "@d06B");
  group(QStringLiteral("Lct"));
  addColumn(QStringLiteral("No"), H::F_LACTNUMB, "@n2");
  group(QStringLiteral("Health Activity"));
  addColumn(QStringLiteral("Cat"), ui::FieldRef{&db::GDSCDE01::def(), db::GDSCDE01::F_SYSCODE, 0}, "@s3");
  addColumn(QStringLiteral("Code"), ui::FieldRef{&db::GUSER02A::def(), db::GUSER02A::F_ACTCODE, 0}, "@s6");
  group(QStringLiteral("Routine Follow-Up"));
  addColumn(QStringLiteral("T"), H::F_FUPTYPE, "@s1");
  addColumn(QStringLiteral("Date"), H::F_FUPDATE, "@d06B");
  group(QString());
  setRequestItems(2, 3, 4);
  setForm([this](Context& c) {
    if (c.globalRequest == ui::InsertRecord) {
      UpdAnimalHealthStatisticsAdvanced(c, animal());
      return c.globalResponse;
    }
    return UpdAnimalHealthStatisticsStandard(c, animal());
  });
  details_ = new HealthDetails(ctx, false, this);
  const char* names[] = {"TRS", "MAS", "OVA", "PPE"};
  for (int l = 0; l < 4; ++l) {
    auto* row = new QHBoxLayout;
    const char* texts[] = {"Insert", "Edit", "Delete"};
    for (int r = 0; r < 3; ++r) {
      auto* b = new QPushButton(QString::fromLatin1(texts[r]));
      b->setObjectName(QString::fromLatin1(texts[r]) + QString::fromLatin1(names[l]));
      row->addWidget(b);
      buttons_[static_cast<std::size_t>(l)][static_cast<std::size_t>(r)] = b;
      guard(b, 5 + 3 * l + r, [this, l, r] { dependent(static_cast<HealthDetails::List>(l), r + 1); });
    }
    static_cast<QVBoxLayout*>(details_->box(static_cast<HealthDetails::List>(l))->layout())->addLayout(row);
  }
  footer()->addWidget(details_);
  filter_ = addButton(QStringLiteral("Set Filter"), QStringLiteral("Filter the Animal Health Activity records"), [] {});
  details_->attach(*this, std::string(kBrowse), 13, filter_, [this] { enableButtons(); });
}

void BrwMedicalStats::rowChanged(int) {
  showHighlighted();
}

void BrwMedicalStats::animalChanged() {
  showHighlighted();
}

void BrwMedicalStats::showHighlighted() {
  if (animal() == 0) {
    details_->showActivity(0, {});
    enableButtons();
  } else {
    details_->showHighlighted();
  }
}

void BrwMedicalStats::enableButtons() {
  for (int l = 0; l < 4; ++l)
    for (int r = 1; r < 3; ++r)
      buttons_[static_cast<std::size_t>(l)][static_cast<std::size_t>(r)]->setEnabled(
          details_->list(static_cast<HealthDetails::List>(l)).rows() > 0);
}

int BrwMedicalStats::callForm() {
  const int answer = TopicBrowse::callForm();
  refresh();
  showHighlighted();
  return answer;
}

void BrwMedicalStats::dependent(HealthDetails::List list, int request) {
  Context& c = context();
  const TableDef* tables[] = {&db::ADMED01B::def(), &db::ADMED01C::def(), &db::ADMED01D::def(), &db::ADMED01F::def()};
  FileManager& fm = c.file(*tables[list]);
  fm.open();
  if (request != ui::InsertRecord && !details_->loadCurrent(list)) {
    fm.close();
    return;
  }
  c.globalRequest = request;
  switch (list) {
    case HealthDetails::Treatments:
      UpdTreatmentStatistics(c, animal(), activity(), std::nullopt, this);
      break;
    case HealthDetails::Mastitis:
      UpdMastitisStatistics(c, animal(), activity(), this);
      break;
    case HealthDetails::Ovary:
      UpdOvaryStatistics(c, animal(), activity(), this);
      break;
    case HealthDetails::PostPartum:
      UpdPostPartumStatistics(c, animal(), activity(), this);
      break;
  }
  fm.close();
  if (list == HealthDetails::Mastitis) refreshQuarters();
  showHighlighted();
}

namespace {
const LibraryProcedure registration(lib::kvr41(), std::string(kBrowse),
                                    "Access|InsertAHSBtn|EditAHSBtn|DeleteAHSBtn|InsertTRSBtn|EditTRSBtn|DeleteTRSBtn|"
                                    "InsertMASBtn|EditMASBtn|DeleteMASBtn|InsertOVABtn|EditOVABtn|DeleteOVABtn|"
                                    "InsertPPEBtn|EditPPEBtn|DeletePPEBtn",
                                    [](Context& ctx, const ProcedureCall& call) -> QWidget* {
                                      auto* w = new BrwMedicalStats(ctx, call);
                                      if (!w->open()) {
                                        delete w;
                                        return nullptr;
                                      }
                                      return w;
                                    });
}  // namespace

}  // namespace kvr::animals::vet
