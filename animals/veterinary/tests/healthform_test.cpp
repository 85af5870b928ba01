// The health activity, treatment, mastitis, examination and substance forms
// driven through their real widgets (offscreen).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include "animals/veterinary/UpdAnimalHealthStatisticsAdvanced.h"
#include "animals/veterinary/UpdMastitisStatistics.h"
#include "animals/veterinary/UpdSubstanceStatistics.h"
#include "animals/veterinary/UpdTreatmentStatistics.h"
#include "animals/veterinary/examinationform.h"
#include "animals/veterinary/health.h"
#include "core/errors.h"
#include "vetfixture.h"

namespace kvr::animals::vet::testing {
namespace {

class FormTest : public VetTest {
 protected:
  // The last message shown.
  std::string last() const { return recorder->last().text; }
  static std::string dateText(Date d) { return std::to_string(d); }
  // Types into the entry and leaves it.
  static bool type(ui::FieldWindow& w, ui::Field* f, const std::string& text) {
    EXPECT_NE(f, nullptr);
    f->setText(QString::fromStdString(text));
    return w.acceptField(*f);
  }
  static void choose(ui::Field* f, const std::string& value) {
    for (auto* r : f->radios())
      if (r->text().trimmed().startsWith(QString::fromStdString(value))) r->setChecked(true);
  }
};

// ---- health activity form

TEST_F(FormTest, AilmentDateChecks) {
  struct Case {
    Date date;
    const char* refusal;
  } cases[] = {{day(2024, 5, 20), ""},
               {day(2024, 5, 21), "The Ailment Date cannot be a Date in the future"},
               {day(2024, 1, 10), ""},
               {day(2024, 1, 9), "The Ailment Date cannot be before the Last Calf Date"},
               {day(2019, 2, 28), "The animal cannot be sick before it was born?"}};
  for (const auto& c : cases) {
    recorder->clear();
    ctx->globalRequest = ui::InsertRecord;
    HealthActivityForm f(*ctx, 1, std::nullopt, std::nullopt);
    ASSERT_TRUE(f.open());
    ctx->access<db::ADMED01A>().rec.AILDATE = c.date;
    f.displayAll(true);
    EXPECT_EQ(f.acceptField(*f.entryNamed("ailDate")), std::string(c.refusal).empty()) << c.date;
    EXPECT_EQ(recorder->count() ? last() : std::string(), c.refusal);
    f.finish(ui::RequestCancelled);
  }
}

TEST_F(FormTest, CategoryRefusals) {
  struct Case {
    std::uint32_t animal;
    std::optional<std::string> defaultCategory;
    const char* category;
    const char* refusal;
  } cases[] = {
      {3, std::nullopt, "MAS",
       "The Selected Animal Health Activity Category (MAS)\ncannot be used for Male Animal Veterinary records."},
      {3, std::nullopt, "UDD",
       "The Selected Animal Health Activity Category (UDD)\ncannot be used for Male Animal Veterinary records."},
      {3, std::nullopt, "GEN", ""},
      {1, std::string("FER"), "GEN",
       "Only the Default Animal Health Category: FER\nis allowed when animal health transactions are\nto be linked to "
       "the Mating or PD transactions"},
      {1, std::string("FER"), "FER", ""},
  };
  for (const auto& c : cases) {
    recorder->clear();
    ctx->globalRequest = ui::InsertRecord;
    HealthActivityForm f(*ctx, c.animal, std::nullopt, c.defaultCategory);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(type(f, f.entryNamed("category"), c.category), std::string(c.refusal).empty()) << c.category;
    EXPECT_EQ(recorder->count() ? last() : std::string(), c.refusal);
    f.finish(ui::RequestCancelled);
  }
  // The default category is shown when the form opens; a male's lactation is hidden.
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm f(*ctx, 3, day(2024, 5, 1), std::string("FER"));
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.entryNamed("category")->text().trimmed().toStdString(), "FER");
  EXPECT_FALSE(f.entryNamed("lactation")->row()->isVisibleTo(&f));
  f.finish(ui::RequestCancelled);
}

TEST_F(FormTest, AllApplicationsGivenAndNoStoresNothing) {
  for (std::uint32_t i = 1; i <= 3; ++i) storedActivity(i, 1, 4, day(2024, 2, static_cast<int>(i)));
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm f(*ctx, 1, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.entryNamed("category"), "FER"));
  recorder->queueAnswer(2);  // No
  EXPECT_FALSE(type(f, f.entryNamed("activity"), "FERT"));
  EXPECT_EQ(last(), std::string(kAllApplied));
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(f.result(), 0u);
  EXPECT_EQ(count<db::ADMED01A>(), 3);
}

TEST_F(FormTest, NewMastitisActivityStoresItsTreatmentsAndExamination) {
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm f(*ctx, 1, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.entryNamed("category"), "MAS"));
  EXPECT_TRUE(f.examinationTab("MAS"));
  EXPECT_FALSE(f.examinationTab("OVA"));
  ASSERT_TRUE(type(f, f.entryNamed("activity"), "MAST"));
  // Right hind in mastitis: the operator becomes needed.
  choose(f.entryNamed("status1"), "M");
  ASSERT_TRUE(f.acceptField(*f.entryNamed("status1")));
  ASSERT_TRUE(type(f, f.entryNamed("treatTime"), "08:00"));
  f.chooseItems({3, 1});
  ASSERT_EQ(f.lines().size(), 2u);
  EXPECT_EQ(f.lines()[0].code, "PEN");  // in item-code order
  EXPECT_EQ(f.lines()[0].quarterCode, "002");
  EXPECT_EQ(f.lines()[1].quarterCode, "999");
  EXPECT_FALSE(f.ok());  // no operator for the changed quarter
  ASSERT_TRUE(type(f, f.entryNamed("mOperator"), "VET"));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.result(), 1u);
  EXPECT_EQ(count<db::ADMED01B>(), 2);
  EXPECT_EQ(count<db::ADMED01C>(), 1);
  EXPECT_EQ(stock(1), *Dec::parse("90.0"));
  EXPECT_EQ(stock(3), *Dec::parse("99.0"));
}

TEST_F(FormTest, OkStopsAtALineWithoutQuarterCode) {
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm f(*ctx, 1, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.entryNamed("category"), "MAS"));
  ASSERT_TRUE(type(f, f.entryNamed("activity"), "MAST"));
  ASSERT_TRUE(type(f, f.entryNamed("treatTime"), "08:00"));
  f.chooseItems({1});  // no quarter in mastitis: no code proposed
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(last(), "There is not a Udder Quarter Code for the Treatment Record\nof Dispensary Item: PEN - Item PEN");
  EXPECT_EQ(count<db::ADMED01A>(), 0);
  // A code that does not fit is refused in the list; one that fits is taken.
  EXPECT_FALSE(f.editQuarter(0, "999"));
  EXPECT_EQ(last(), "Please Select one of the Quarter Options\nWhen the Treatment has Milk Withdrawal.");
  EXPECT_TRUE(f.editQuarter(0, "1"));
  EXPECT_EQ(f.lines()[0].quarterCode, "001");
  // A new dosage recomputes the cost.
  EXPECT_TRUE(f.editDosage(0, *Dec::parse("4.0")));
  EXPECT_EQ(f.lines()[0].cost, *Dec::parse("2.00"));
  EXPECT_TRUE(f.ok());
  EXPECT_EQ(stock(1), *Dec::parse("96.0"));
}

TEST_F(FormTest, TwoFormsOfOneRunKeepTheirOwnLines) {
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm a(*ctx, 1, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(a.open());
  auto other = kvr::db::newContext("Other");
  other->globalRequest = ui::InsertRecord;
  HealthActivityForm b(*other, 2, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(b.open());
  ASSERT_TRUE(type(a, a.entryNamed("treatTime"), "08:00"));
  ASSERT_TRUE(type(b, b.entryNamed("treatTime"), "09:00"));
  a.chooseItems({1, 2});
  b.chooseItems({3});
  EXPECT_EQ(a.lines().size(), 2u);
  ASSERT_EQ(b.lines().size(), 1u);
  EXPECT_EQ(b.lines()[0].code, "VIT");
  recorder->queueAnswer(1);
  b.deleteLines();
  EXPECT_EQ(a.lines().size(), 2u);
  EXPECT_EQ(a.lineList()->rowCount(), 2);
  a.finish(ui::RequestCancelled);
  b.finish(ui::RequestCancelled);
}

TEST_F(FormTest, OvaryTabTakesTheHerdsExaminationTypeAndResponsibilities) {
  ctx->globalRequest = ui::InsertRecord;
  HealthActivityForm f(*ctx, 1, day(2024, 5, 10), std::nullopt);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.entryNamed("category"), "OVA"));
  EXPECT_TRUE(f.examinationTab("OVA"));
  EXPECT_EQ(ctx->access<db::ADMED01D>().rec.EXAMTYPE.str(), "R");
  EXPECT_EQ(ctx->access<db::ADMED01D>().rec.EXAMDATE, day(2024, 5, 10));
  EXPECT_TRUE(type(f, f.entryNamed("pdOperator"), "HAND"));  // only "019"
  put<db::GUSER06A>([](db::GUSER06A::Record& r) {
    r.HOPRNUMB = 3;
    r.HOPRIDEN = "NONE";
  });
  EXPECT_FALSE(type(f, f.entryNamed("pdOperator"), "NONE"));
  EXPECT_EQ(last(), std::string(kNoPdResponsibility));
  ASSERT_TRUE(type(f, f.entryNamed("category"), "PPE"));
  EXPECT_FALSE(f.examinationTab("OVA"));
  EXPECT_EQ(ctx->access<db::ADMED01F>().rec.EXAMTYPE.str(), "S");
  EXPECT_FALSE(type(f, f.entryNamed("ppOperator"), "VET"));
  EXPECT_EQ(last(), std::string(kNoPpeResponsibility));
  f.finish(ui::RequestCancelled);
}

// ---- treatment form

TEST_F(FormTest, TreatmentFormProposesAndLowersStockOnce) {
  storedActivity(1, 1, 5, day(2024, 5, 1));
  ctx->globalRequest = ui::InsertRecord;
  TreatmentForm f(*ctx, 1, 1, std::nullopt);
  ASSERT_TRUE(f.open());
  auto& t = ctx->access<db::ADMED01B>().rec;
  EXPECT_EQ(t.TREATDATE, day(2024, 5, 1));
  EXPECT_EQ(t.TREATLOC, 199);  // "999" outside mastitis and udder
  ASSERT_TRUE(type(f, f.entryNamed("time"), "20:00"));
  ASSERT_TRUE(type(f, f.entryNamed("item"), "VIT"));
  EXPECT_EQ(t.DOSAGE, *Dec::parse("1.0"));
  EXPECT_EQ(t.FUPDATE, day(2024, 5, 2));
  // A typed cost is kept.
  ASSERT_TRUE(type(f, f.entryNamed("cost"), "3.25"));
  ASSERT_TRUE(f.acceptField(*f.entryNamed("dosage")));
  EXPECT_EQ(t.TRTCOST, *Dec::parse("3.25"));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(stock(3), *Dec::parse("99.0"));
  EXPECT_EQ(count<db::ADMED01B>(), 1);

  // Change and delete never move stock.
  auto& file = ctx->access<db::ADMED01B>();
  file.open();
  file.rec.TRTNUMB = 1;
  ASSERT_EQ(file.fetch(db::ADMED01B::TRTNUMBK), Level::Benign);
  ctx->globalRequest = ui::ChangeRecord;
  {
    TreatmentForm g(*ctx, 1, 1, std::nullopt);
    ASSERT_TRUE(g.open());
    ASSERT_TRUE(type(g, g.entryNamed("dosage"), "5.0"));
    ASSERT_TRUE(g.ok());
  }
  EXPECT_EQ(stock(3), *Dec::parse("99.0"));
  file.rec.TRTNUMB = 1;
  ASSERT_EQ(file.fetch(db::ADMED01B::TRTNUMBK), Level::Benign);
  ctx->globalRequest = ui::DeleteRecord;
  recorder->queueAnswer(1);
  {
    TreatmentForm g(*ctx, 1, 1, std::nullopt);
    EXPECT_FALSE(g.open());
  }
  file.close();
  EXPECT_EQ(count<db::ADMED01B>(), 0);
  EXPECT_EQ(stock(3), *Dec::parse("99.0"));
}

TEST_F(FormTest, StockQuestionAndWithdrawalChecks) {
  storedActivity(1, 1, 5, day(2024, 5, 1));
  ctx->globalRequest = ui::InsertRecord;
  TreatmentForm f(*ctx, 1, 1, std::nullopt);
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(type(f, f.entryNamed("item"), "PEN"));
  recorder->queueAnswer(2);  // No
  EXPECT_FALSE(type(f, f.entryNamed("dosage"), "150.0"));
  EXPECT_EQ(last(), "The Stock Level (100.0) is below the\nDosage being applied...  Accept the Enter Dosage");
  // The cow gets the item's milk withdrawal, which "999" does not fit.
  auto& t = ctx->access<db::ADMED01B>().rec;
  EXPECT_EQ(t.MLKWDRAW, 3);
  EXPECT_FALSE(f.acceptField(*f.entryNamed("quarter")));
  EXPECT_EQ(last(), "Please Select one of the Quarter Options\nWhen the Treatment has Milk Withdrawal.");
  t.MLKWDRAW = 0;
  t.MLKWCATEG = "M";
  f.displayAll(true);
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(last(), "The Milk Withdrawal Period is compulsory\nWhen the period is \"Milkings\" or \"Days\".");
  EXPECT_EQ(count<db::ADMED01B>(), 0);
  f.finish(ui::RequestCancelled);
}

TEST_F(FormTest, TreatmentForAMaleHasNoMilkWithdrawal) {
  storedActivity(1, 3, 5, day(2024, 5, 1));
  ctx->globalRequest = ui::InsertRecord;
  TreatmentForm f(*ctx, 3, 1, std::nullopt);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.entryNamed("milk")->readOnly());
  ASSERT_TRUE(type(f, f.entryNamed("item"), "PEN"));
  EXPECT_EQ(ctx->access<db::ADMED01B>().rec.MLKWDRAW, 0);
  EXPECT_EQ(ctx->access<db::ADMED01B>().rec.MLKWCATEG.str(), "N");
  f.finish(ui::RequestCancelled);
}

// ---- mastitis form

TEST_F(FormTest, MastitisFormDefaultsAndDeadQuarters) {
  storedActivity(1, 1, 1, day(2024, 5, 1));
  ctx->globalRequest = ui::InsertRecord;
  {
    MastitisForm f(*ctx, 1, 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(ctx->access<db::ADMED01C>().rec.MASTDATE, day(2024, 5, 1));
    choose(&f.quarters().status(0), "D");
    ASSERT_TRUE(f.acceptField(f.quarters().status(0)));
    ASSERT_TRUE(f.ok());
  }
  EXPECT_EQ(animalRecord(1).RFQSTATUS.str(), "D");
  // The next record defaults to the day after and keeps the dead quarter locked.
  ctx->globalRequest = ui::InsertRecord;
  {
    MastitisForm f(*ctx, 1, 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(ctx->access<db::ADMED01C>().rec.MASTDATE, day(2024, 5, 2));
    EXPECT_FALSE(f.quarters().status(0).control()->isEnabled());
    f.finish(ui::RequestCancelled);
  }
  // Editing a record to a dead quarter warns and leaves the master alone.
  auto& m = ctx->access<db::ADMED01C>();
  m.open();
  m.rec.AILNUMB = 1;
  m.rec.MASTDATE = day(2024, 5, 1);
  ASSERT_EQ(m.fetch(db::ADMED01C::AILNUMBMASTDATEK), Level::Benign);
  ctx->globalRequest = ui::ChangeRecord;
  {
    MastitisForm f(*ctx, 1, 1);
    ASSERT_TRUE(f.open());
    choose(&f.quarters().status(3), "D");
    ASSERT_TRUE(f.acceptField(f.quarters().status(3)));
    ASSERT_TRUE(f.ok());
    EXPECT_NE(last().find("Changing the Quarter Status to 'D'ead during"), std::string::npos);
  }
  EXPECT_EQ(animalRecord(1).LHQSTATUS.str(), "A");
  // Deleting never changes the master.
  m.rec.AILNUMB = 1;
  m.rec.MASTDATE = day(2024, 5, 1);
  ASSERT_EQ(m.fetch(db::ADMED01C::AILNUMBMASTDATEK), Level::Benign);
  ctx->globalRequest = ui::DeleteRecord;
  recorder->queueAnswer(1);
  {
    MastitisForm f(*ctx, 1, 1);
    EXPECT_FALSE(f.open());
  }
  m.close();
  EXPECT_EQ(count<db::ADMED01C>(), 0);
  EXPECT_EQ(animalRecord(1).RFQSTATUS.str(), "D");
}

TEST_F(FormTest, ExaminationFormsRefuseAnotherCategory) {
  storedActivity(1, 1, 5, day(2024, 5, 1));
  ctx->globalRequest = ui::InsertRecord;
  {
    MastitisForm f(*ctx, 1, 1);
    EXPECT_FALSE(f.open());
    EXPECT_EQ(last(), "The Associated Ailment record is not Mastitis related");
  }
  ctx->globalRequest = ui::InsertRecord;
  EXPECT_EQ(UpdOvaryStatistics(*ctx, 1, 1), ui::RequestCancelled);
  EXPECT_EQ(last(), "The Associated Ailment record is not Ovary related");
  ctx->globalRequest = ui::InsertRecord;
  EXPECT_EQ(UpdPostPartumStatistics(*ctx, 1, 1), ui::RequestCancelled);
  EXPECT_EQ(last(), "The Associated Ailment record is not Post Partum related");
  EXPECT_EQ(count<db::ADMED01D>(), 0);
  EXPECT_EQ(count<db::ADMED01F>(), 0);
}

// ---- ovary examination and substances

TEST_F(FormTest, NewOvaryExaminationIsWrittenWithItsSubstancesOnlyOnOk) {
  storedActivity(1, 1, 2, day(2024, 5, 1));
  for (bool confirm : {false, true}) {
    ctx->globalRequest = ui::InsertRecord;
    ExaminationForm<db::ADMED01D> f(*ctx, 1, 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(ctx->access<db::ADMED01D>().rec.EXAMDATE, day(2024, 5, 1));
    EXPECT_EQ(ctx->access<db::ADMED01D>().rec.EXAMTYPE.str(), "R");
    {
      ctx->globalRequest = ui::InsertRecord;
      std::vector<db::ADMED01E::Record> pending;
      SubstanceForm s(*ctx, 0, &pending);
      ASSERT_TRUE(s.open());
      ASSERT_TRUE(s.ok());
      ASSERT_TRUE(s.ok());
      s.finish(ui::RequestCancelled);
      EXPECT_EQ(pending.size(), 2u);
    }
    EXPECT_EQ(count<db::ADMED01D>(), 0);  // nothing written before OK
    if (confirm) {
      // The substances the form keeps go with the examination.
      const_cast<std::vector<db::ADMED01E::Record>&>(f.pendingSubstances()).resize(2);
      for (auto& s : const_cast<std::vector<db::ADMED01E::Record>&>(f.pendingSubstances())) {
        s.LOCATION = "L";
        s.SUBTYPE = "C";
        s.SUBSIZE = "M";
        s.CYSTTYPE = "N";
      }
      ASSERT_TRUE(f.ok());
      EXPECT_EQ(count<db::ADMED01D>(), 1);
      EXPECT_EQ(count<db::ADMED01E>(), 2);
    } else {
      f.finish(ui::RequestCancelled);
      EXPECT_EQ(count<db::ADMED01D>(), 0);
      EXPECT_EQ(count<db::ADMED01E>(), 0);
    }
  }
  // The next examination defaults to the day after the latest.
  ctx->globalRequest = ui::InsertRecord;
  ExaminationForm<db::ADMED01D> f(*ctx, 1, 1);
  ASSERT_TRUE(f.open());
  EXPECT_EQ(ctx->access<db::ADMED01D>().rec.EXAMDATE, day(2024, 5, 2));
  f.finish(ui::RequestCancelled);
}

TEST_F(FormTest, CystsMustAgreeWithTheirType) {
  storedActivity(1, 1, 2, day(2024, 5, 1));
  struct Case {
    const char* cysts;
    const char* type;
    bool passes;
  } cases[] = {{"2", "N", false}, {"0", "L", false}, {"0", "N", true}, {"3", "F", true}};
  for (const auto& c : cases) {
    recorder->clear();
    std::vector<db::ADMED01E::Record> pending;
    ctx->globalRequest = ui::InsertRecord;
    SubstanceForm s(*ctx, 0, &pending);
    ASSERT_TRUE(s.open());
    EXPECT_EQ(ctx->access<db::ADMED01E>().rec.LOCATION.str(), "R");
    ASSERT_TRUE(type(s, s.cysts(), c.cysts));
    ctx->access<db::ADMED01E>().rec.CYSTTYPE = c.type;
    s.displayAll(true);
    EXPECT_EQ(s.ok(), c.passes) << c.cysts << c.type;
    EXPECT_EQ(pending.size(), c.passes ? 1u : 0u);
    if (!c.passes) {
      EXPECT_EQ(last(), std::string(kCystsMessage));
    }
    s.finish(ui::RequestCancelled);
  }
  // Back to 0 cysts: not expressed, type 'N', the box locked.
  std::vector<db::ADMED01E::Record> pending;
  ctx->globalRequest = ui::InsertRecord;
  SubstanceForm s(*ctx, 0, &pending);
  ASSERT_TRUE(s.open());
  ASSERT_TRUE(type(s, s.cysts(), "2"));
  EXPECT_TRUE(s.expressed()->control()->isEnabled());
  ctx->access<db::ADMED01E>().rec.CYSTEXPRES = 1;
  ASSERT_TRUE(type(s, s.cysts(), "0"));
  EXPECT_EQ(ctx->access<db::ADMED01E>().rec.CYSTEXPRES, 0);
  EXPECT_EQ(ctx->access<db::ADMED01E>().rec.CYSTTYPE.str(), "N");
  EXPECT_FALSE(s.expressed()->control()->isEnabled());
  s.finish(ui::RequestCancelled);
}

}  // namespace
}  // namespace kvr::animals::vet::testing
