// The master form's status, group and date fields, driven offscreen: the
// states the gender and the in-herd status give the other controls, the
// production group against the lactation status, the OK checks of the dates,
// quarters and milk recording, and the reconciliation of a changed cow with
// her calving, lactation and heat/mating records (the corrections saved with
// Yes, nothing saved with No).
#include <QShortcut>

#include "animals/master/tests/form_window.h"
#include "common/tableuse.h"
#include "tables/ADMAST99.h"

namespace kvr::animals::master::testing {
namespace {

class StatusFields : public MasterWindow {
 protected:
  void SetUp() override {
    MasterWindow::SetUp();
    // Herd/breed 1 ("AAA", letter "R"): average gestation 280 days, dry
    // periods 60 (others), 50 (high producers), 70 (first lactation).
    systemCode(9, "CANC", "000", "012", "Sold");
    systemCode(10, "CANC", "000", "020", "Bought");
    row("HDATA06A", {{"GROUPNUMB", "7"}, {"GROUPCODE", "G7"}, {"AGEUNIT", "N"}, {"MILKINGS", "2"}});
    // Cow 10: lactation 1, calved 1 February 2024, in group 5 since then.
    animal(10, [this](auto& r) {
      r.BRDCODE = "AAA";
      r.IDENNUMB = "COW";
      r.GENDER = 1;
      r.REGSTATUS = 3;
      r.IDNMETHOD = 4;
      r.HBSECTION = 5;
      r.COLOUR = 6;
      r.COUNTRY = 7;
      r.INHRDSTATUS = 8;
      r.BRTDATE = day(2021, 1, 1);
      r.LACTNUMB = 1;
      r.LASTCALFDATE = day(2024, 2, 1);
    });
  }
  void herdBreedValues() {
    auto& hb = ctx->access<kvr::db::HDATA01B>();
    hb.open();
    hb.clearBuffer();
    hb.rec.BRDNUMB = 1;
    ASSERT_EQ(hb.tryFetch(kvr::db::HDATA01B::BRDNUMBK), kvr::Level::Benign);
    hb.rec.AVGGESTATION = 280;
    hb.rec.MINREST = 60;
    hb.rec.MINRESTHP = 50;
    hb.rec.MINREST1ST = 70;
    ASSERT_EQ(hb.tryUpdate(), kvr::Level::Benign);
    hb.close();
  }
  // Cow 10's calving of lactation `lact`.
  void calving(const char* lact, const std::string& date) { MasterTest::calving(lact, "10", lact, date); }
  // Cow 10 marked lactating, in production group 5 since her calving.
  void lactating(UpdMasterRecords& f) {
    buffer().LACTSTATUS = 1;
    buffer().PRODNUMB = 5;
    buffer().PGDATE = day(2024, 2, 1);
    f.displayAll(true);
  }
  // The form opened to change animal `n`.
  std::unique_ptr<UpdMasterRecords> change(std::uint32_t n) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.clearBuffer();
    a.rec.ANIMNUMB = n;
    EXPECT_EQ(a.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
    ctx->globalRequest = kvr::ui::ChangeRecord;
    auto f = std::make_unique<UpdMasterRecords>(*ctx);
    EXPECT_TRUE(f->open());
    return f;
  }
  // The stored master record of animal `n`.
  kvr::db::ADATA01A::Record stored(std::uint32_t n) {
    kvr::common::Use<kvr::db::ADMAST99> a(*ctx);
    a.rec().ANIMNUMB = n;
    EXPECT_EQ(a->tryFetch(kvr::db::ADMAST99::ANIMNUMBK), kvr::Level::Benign);
    return reinterpret_cast<const kvr::db::ADATA01A::Record&>(a.rec());
  }
  kvr::db::ADATA01A::Record& buffer() { return ctx->access<kvr::db::ADATA01A>().rec; }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const auto& m : shown()) t.push_back(m.text);
    return t;
  }
};

TEST_F(StatusFields, AMaleGenderClearsTheCowsValuesAndCancelDiscardsIt) {
  {
    auto f = change(10);
    buffer().MLKNUMB = "M1";
    buffer().PREGSTATUS = 1;
    buffer().EXPCALFDATE = day(2024, 11, 1);
    ASSERT_TRUE(type(*f, "GENDER", "2"));
    const auto& a = buffer();
    EXPECT_EQ(a.LACTNUMB, 0);
    EXPECT_EQ(a.LASTCALFDATE, 0);
    EXPECT_EQ(a.EXPCALFDATE, 0);
    EXPECT_EQ(a.PREGSTATUS, 0);
    EXPECT_EQ(kvr::rtrim(a.MLKNUMB.view()), "");
    EXPECT_EQ(kvr::rtrim(a.RFQSTATUS.view()) + kvr::rtrim(a.LHQSTATUS.view()), "NN");
    EXPECT_TRUE(f->field("LACTNUMB")->readOnly());
    EXPECT_FALSE(f->field("ACTSTATUS")->readOnly());
    f->cancel();
  }
  const auto s = stored(10);
  EXPECT_EQ(s.LACTNUMB, 1);
  EXPECT_EQ(s.LASTCALFDATE, day(2024, 2, 1));
  EXPECT_EQ(kvr::rtrim(s.RFQSTATUS.view()), "A");
}

TEST_F(StatusFields, AnOutOfHerdStatusTakesTodayAndAnInHerdOneEmptiesTheDate) {
  auto f = change(10);
  EXPECT_TRUE(f->field("OUTDATE")->readOnly());
  ASSERT_TRUE(type(*f, "INHRDSTATUS", "12"));
  EXPECT_EQ(buffer().OUTDATE, now);
  EXPECT_FALSE(f->field("OUTDATE")->readOnly());
  ASSERT_TRUE(type(*f, "INHRDSTATUS", "1"));
  EXPECT_EQ(buffer().OUTDATE, 0);
  EXPECT_TRUE(f->field("OUTDATE")->readOnly());
  EXPECT_FALSE(type(*f, "INHRDSTATUS", "20"));
  EXPECT_EQ(recorder->last().text,
            "The 'Animal Bought' Status is only applicable to the\rHistorical Information Transactions for the "
            "recording\rof Seller Particulars associated with purchased animals");
}

TEST_F(StatusFields, TheProductionGroupSuitsTheLactationStatus) {
  auto f = change(10);
  EXPECT_FALSE(type(*f, "PRODGRPCODE", "G7"));  // two milkings, the cow is dry
  EXPECT_EQ(recorder->last().text, "The Selected Production Group is for Lactating Animals");
  ASSERT_TRUE(type(*f, "PRODGRPCODE", "G5"));
  EXPECT_EQ(buffer().PRODNUMB, 5u);
  EXPECT_EQ(buffer().PGDATE, now);
  buffer().LACTSTATUS = 1;
  EXPECT_FALSE(type(*f, "PRODGRPCODE", "G5"));
  EXPECT_EQ(recorder->last().text, "The Selected Production Group is not for Lactating Animals");
  ASSERT_TRUE(type(*f, "PRODGRPCODE", ""));
  EXPECT_EQ(buffer().PRODNUMB, 0u);
  EXPECT_EQ(buffer().PGDATE, 0);
}

TEST_F(StatusFields, OkChecksOfDatesQuartersAndMilkRecording) {
  calving("1", on(2024, 2, 1));
  struct Case {
    const char* what;
    std::function<void(UpdMasterRecords&, kvr::db::ADATA01A::Record&)> set;
    std::string message;
  } cases[] = {
      {"where-is-animal without date", [](auto&, auto& a) { a.WISA = 1; }, "The Where-is-Animal Date is Compulsory"},
      {"where-is-animal before birth",
       [this](auto&, auto& a) {
         a.WISA = 1;
         a.WISADATE = day(2020, 12, 31);
       },
       "The Animal can only be a Bright Idea before it was born"},
      {"out before birth",
       [this](auto& f, auto& a) {
         type(f, "INHRDSTATUS", "12");
         a.OUTDATE = day(2020, 12, 31);
       },
       "The Animal cannot leave the herd before it was born"},
      {"group without date", [](auto&, auto& a) { a.PRODNUMB = 5; }, "The Production Group Date is Compulsory"},
      {"cow with a quarter not applicable", [](auto&, auto& a) { a.LHQSTATUS = "N"; },
       "The Quarter Status of a Cow cannot be 'Not Applicable'"},
      {"milk recording without numbers", [](auto&, auto& a) { a.OMRSTATUS = 1; },
       "Animals that Participate in Official Milk Recording must have\ra Registration Number or a Milk Recording "
       "Participant Number."},
      {"dried before calving", [this](auto&, auto& a) { a.PROJDRYDATE = day(2024, 2, 1); },
       "The Animal cannot be Dried-up before it Calved"},
      {"expected calf on the last calf date", [this](auto&, auto& a) { a.EXPCALFDATE = day(2024, 2, 1); },
       "The Animal cannot Calf before the previous calf was born"},
  };
  for (const Case& c : cases) {
    auto f = change(10);
    c.set(*f, buffer());
    f->displayAll(true);
    recorder->clear();
    EXPECT_FALSE(f->ok()) << c.what;
    EXPECT_EQ(recorder->last().text, c.message) << c.what;
    f->cancel();
  }
}

TEST_F(StatusFields, ACowsLactationFollowsHerCalvingWhenTheOperatorAgrees) {
  calving("1", on(2024, 2, 1));
  calving("2", on(2024, 5, 3));
  const std::vector<std::string> questions = {
      "The Master Animal Record's Lactation Number\ris not the same as what is in the Calving Table: 2\r\rCan the "
      "Master Animal Record be Updated Accordingly",
      "The Master Animal Record's Last Calf Date\ris not the same as what is in the Calving Table: 03/05/2024\r\rCan "
      "the Master Animal Record be Updated Accordingly"};
  {
    auto f = change(10);
    recorder->queueAnswer(1);
    recorder->queueAnswer(2);  // No to the calf date
    EXPECT_FALSE(f->ok());
    EXPECT_EQ(texts(), questions);
    f->cancel();
  }
  EXPECT_EQ(stored(10).LACTNUMB, 1);
  recorder->clear();
  auto f = change(10);
  EXPECT_TRUE(f->ok()) << recorder->last().text;
  EXPECT_EQ(texts(), questions);
  const auto s = stored(10);
  EXPECT_EQ(s.LACTNUMB, 2);
  EXPECT_EQ(s.LASTCALFDATE, day(2024, 5, 3));
}

TEST_F(StatusFields, ADriedLactationUnmarksLactating) {
  calving("1", on(2024, 2, 1));
  row("ADPRD02A", {{"ANIMNUMB", "10"}, {"LACTNUMB", "1"}, {"CALFDATE", on(2024, 2, 1)}, {"DRYDATE", on(2024, 5, 1)}});
  auto f = change(10);
  lactating(*f);
  EXPECT_TRUE(f->ok()) << recorder->last().text;
  EXPECT_EQ(texts(), std::vector<std::string>{"According to the Current Lactation\rrecord the animal has been dried "
                                              "up...\r\rCan the Lactation Status be changed accordingly"});
  EXPECT_EQ(stored(10).LACTSTATUS, 0);
}

TEST_F(StatusFields, AConfirmedMatingMakesTheCowPregnantWithHerCalfAndDryDates) {
  herdBreedValues();
  calving("1", on(2024, 2, 1));
  row("ADPRD02A", {{"ANIMNUMB", "10"}, {"LACTNUMB", "1"}, {"CALFDATE", on(2024, 2, 1)}});
  row("ADREP02A", {{"OESNUMB", "1"},
                   {"ANIMNUMB", "10"},
                   {"LACTNUMB", "1"},
                   {"OESDATE", on(2024, 3, 1)},
                   {"MATDATE", on(2024, 3, 1)},
                   {"PDRESULT", "1"}});
  auto f = change(10);
  lactating(*f);
  EXPECT_TRUE(f->ok()) << recorder->last().text;
  EXPECT_EQ(texts(), std::vector<std::string>{"The Animal was Confirmed Pregnant for the\rlast Mating during the "
                                              "current Lactation\r\rCan the Master Animal Record be Updated "
                                              "Accordingly"});
  const auto s = stored(10);
  EXPECT_EQ(s.PREGSTATUS, 1);
  EXPECT_EQ(s.EXPCALFDATE, day(2024, 12, 6));
  EXPECT_EQ(s.PROJDRYDATE, day(2024, 12, 6) - 70);
}

TEST_F(StatusFields, AChangedInHerdStatusIsAskedOnceAfterTheOtherChecks) {
  calving("1", on(2024, 2, 1));
  auto f = change(10);
  ASSERT_TRUE(type(*f, "INHRDSTATUS", "12"));
  recorder->clear();
  recorder->queueAnswer(2);
  EXPECT_FALSE(f->ok());
  EXPECT_EQ(texts(), std::vector<std::string>{kInHerdStatusQuestion});
  EXPECT_EQ(stored(10).INHRDSTATUS, 8);
  recorder->clear();
  EXPECT_TRUE(f->ok());
  EXPECT_EQ(texts(), std::vector<std::string>{kInHerdStatusQuestion});
  EXPECT_EQ(stored(10).INHRDSTATUS, 9);
  EXPECT_EQ(stored(10).OUTDATE, now);
}

TEST_F(StatusFields, ACowWithACalvingKeepsHerGender) {
  calving("1", on(2024, 2, 1));
  auto f = change(10);
  ASSERT_TRUE(type(*f, "GENDER", "2"));
  recorder->clear();
  EXPECT_FALSE(f->ok());
  EXPECT_EQ(recorder->last().text, "This Animal has Calves, Progeny and/or Matings \rHer Gender cannot be changed !");
  EXPECT_EQ(stored(10).GENDER, 1);
}

TEST_F(StatusFields, ASurrogateThatIsTheBiologicalDamIsAskedAbout) {
  animal(3, [](auto& r) {
    r.BRDCODE = "AAA";
    r.GENDER = 1;
    r.IDENNUMB = "DAM2";
  });
  row("ADATA01D", {{"ANIMNUMB", "3"}, {"BRDCODE", "AAA"}, {"PERCENTAGE", "100"}});
  ctx->globalRequest = kvr::ui::InsertRecord;
  UpdMasterRecords f(*ctx);
  ASSERT_TRUE(f.open());
  fill(f);
  ASSERT_TRUE(type(f, "SIREIDENNUMB", "SIRE"));
  ASSERT_TRUE(type(f, "GDAMIDENNUMB", "DAM2"));
  ASSERT_TRUE(type(f, "SDAMIDENNUMB", "DAM2"));
  recorder->clear();
  recorder->queueAnswer(2);
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(texts(), std::vector<std::string>{
                         "The Biological and Surrogate Dam's is the\rsame animal...  Accept the Animal Record?"});
  EXPECT_TRUE(f.ok()) << recorder->last().text;
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "CALF1"), 1);
}

TEST_F(StatusFields, ANewBreedTakesTheSameCodesOfTheNewBreedOrWarns) {
  breed("BBB");
  herdBreed(2, 1, "BBB", [](auto&) {});
  systemCode(11, "IDMC", "BBB", "001", "Tattoo");
  systemCode(12, "COLC", "BBB", "000", "Black");
  auto f = change(10);
  recorder->clear();
  ASSERT_TRUE(type(*f, "BRDCODE", "BBB"));
  EXPECT_EQ(buffer().IDNMETHOD, 11);
  EXPECT_EQ(buffer().COLOUR, 12);
  EXPECT_EQ(buffer().HBSECTION, 5);  // kept until a section of the new breed is chosen
  EXPECT_EQ(texts(), std::vector<std::string>{"Unable to Obtain a Legal Herdbook Section for the new Breed!\r\rThe "
                                              "Original Herdbook is: 010... Please Select a new Herdbook Section for "
                                              "the new Breed"});
  EXPECT_EQ(kvr::rtrim(buffer().STRUCTIDNO.view()), "F");
  EXPECT_TRUE(f->field("PART1")->readOnly());
  EXPECT_FALSE(f->field("IDENNUMB")->readOnly());
}

TEST_F(StatusFields, TheHistoryKeyPutsBackTheValueOfTheLastSavedRecord) {
  calving("1", on(2024, 2, 1));
  {
    auto f = change(10);
    ASSERT_TRUE(type(*f, "NAME", "Daisy"));
    ASSERT_TRUE(f->ok()) << recorder->last().text;
  }
  auto f = change(10);
  ASSERT_TRUE(type(*f, "NAME", "Other"));
  kvr::ui::Field* name = f->field("NAME");
  name->control()->setFocus();
  for (QShortcut* s : f->findChildren<QShortcut*>())
    if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_Apostrophe)) emit s->activated();
  EXPECT_EQ(kvr::rtrim(buffer().NAME.view()), "Daisy");
  EXPECT_EQ(name->text(), "Daisy");
}

TEST_F(StatusFields, EachCharacterOfTheRatingIsACodeOfItsOwnCategory) {
  row("GUSER01A", {{"UCNUMBER", "21"}, {"CATEGORY", "CR1"}, {"USERCODE", "A"}});
  row("GUSER01A", {{"UCNUMBER", "22"}, {"CATEGORY", "CR3"}, {"USERCODE", "A"}});
  auto f = change(10);
  ASSERT_TRUE(type(*f, "CLSRATING", "A A"));
  EXPECT_EQ(buffer().CLSRATECDE[0], 21);
  EXPECT_EQ(buffer().CLSRATECDE[1], 0);
  EXPECT_EQ(buffer().CLSRATECDE[2], 22);
}

TEST_F(StatusFields, CodeEntriesAreWrittenOutBeforeTheirLookUp) {
  systemCode(13, "HORC", "000", "999", "Unknown");
  systemCode(14, "EYEC", "AAA", "002", "Pigmented");
  auto f = change(10);
  ASSERT_TRUE(type(*f, "COLOUR", ""));  // blank is "000"
  EXPECT_EQ(buffer().COLOUR, 6);
  ASSERT_TRUE(type(*f, "HORNPOLL", ""));  // blank is "999"
  EXPECT_EQ(buffer().HORNPOLL, 13);
  ASSERT_TRUE(type(*f, "EYECODE", "2"));
  EXPECT_EQ(buffer().EYEPIGMENT, 14);
  for (const char* cleared : {"0", "X", ""}) {
    ASSERT_TRUE(type(*f, "EYECODE", cleared)) << cleared;  // no list opens
    EXPECT_EQ(buffer().EYEPIGMENT, 0) << cleared;
    EXPECT_TRUE(f->field("EYECODE")->text().isEmpty()) << cleared;
  }
}

TEST_F(StatusFields, ASireOfAnotherSpeciesIsRefusedWithTheSpeciesMessage) {
  breed("GGG", "011");
  systemCode(15, "SPEC", "000", "001", "Cattle");
  systemCode(16, "SPEC", "000", "011", "Goats");
  animal(4, [](auto& r) {
    r.BRDCODE = "GGG";
    r.GENDER = 2;
    r.IDENNUMB = "GOAT";
  });
  ctx->globalRequest = kvr::ui::InsertRecord;
  UpdMasterRecords f(*ctx);
  ASSERT_TRUE(f.open());
  fill(f);
  ASSERT_TRUE(type(f, "SIREIDENNUMB", "GOAT"));
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(recorder->last().text, "Cattle cannot be\r\ncrossed with Goats");
}

}  // namespace
}  // namespace kvr::animals::master::testing
