// The heat form on the small reproduction herd: a heat typed in and stored
// with its derived days in milk and interval, the refusals of its entries and
// of OK with their exact messages and the field that gets the focus, the
// pregnancy and re-check questions asked before the store, and a missing
// herd/breed record closing the form.
#include <QApplication>

#include "animals/reproduction/UpdOestrusRecord.h"
#include "animals/reproduction/cyclepost.h"
#include "animals/reproduction/tests/reprofixture.h"
#include "tables/ADREP02A.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"

namespace kvr::animals::repro::testing {
namespace {

constexpr std::uint16_t kSeen = 161, kPostPd = 163, kAbortion = 165, kSpotterResp = 170;
constexpr std::uint16_t kSpotter = 5, kOther = 6;

class HeatFormTest : public ReproTest {
 protected:
  void SetUp() override {
    ReproTest::SetUp();
    systemCode(kSeen, "OESC", "000", "001", "Seen");
    systemCode(kPostPd, "OESC", "000", "003", "Post PD");
    systemCode(kAbortion, "OESC", "000", "005", "Abortion");
    systemCode(kSpotterResp, "RSPC", "000", "002", "Oestrus spotter");
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = kSpotter;
      r.HOPRIDEN = "JAN";
      r.HOPRNAME = "Jan Spotter";
    });
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = kOther;
      r.HOPRIDEN = "PIET";
      r.HOPRNAME = "Piet Other";
    });
    put<db::GUSER06B>([](db::GUSER06B::Record& r) {
      r.HOPRNUMB = kSpotter;
      r.RESPCODE = kSpotterResp;
    });
  }

  // A heat of cow 1 in her lactation 2 at 09:00.
  void earlierHeat(std::uint32_t number, Date date, Date pd = 0, std::uint8_t recheck = 0) {
    put<db::ADREP02A>([&](db::ADREP02A::Record& r) {
      r.OESNUMB = number;
      r.ANIMNUMB = 1;
      r.LACTNUMB = 2;
      r.OESDATE = date;
      r.OESTIME = timeFromHms(9, 0);
      r.PDDATE = pd;
      r.PDRESULT = pd ? 1 : 0;
      r.RECHECK = recheck;
    });
  }

  // Cow 1 is marked pregnant, due on 01/12/2024.
  void makePregnant() {
    auto& fm = ctx->access<db::ADATA01A>();
    fm.open();
    fm.rec.ANIMNUMB = 1;
    ASSERT_EQ(fm.fetch(db::ADATA01A::ANIMNUMBK), Level::Benign);
    fm.rec.PREGSTATUS = 1;
    fm.rec.EXPCALFDATE = day(2024, 12, 1);
    ASSERT_EQ(fm.update(), Level::Benign);
    fm.close();
  }

  static void type(ui::Field& f, const char* text) { f.setText(QString::fromLatin1(text)); }

  struct Entry {
    const char* date = "01/05/2024";
    const char* time = "08:00";
    const char* code = "1";
    const char* spotter = "JAN";
  };
  // Opens the insert form for the animal, types the entries field by field
  // and presses OK: whether a heat was stored; `focused` gets the object
  // name of the entry that has the focus afterwards.
  bool enter(const Entry& e, std::uint32_t animal = 1, QString* focused = nullptr) {
    ctx->globalRequest = ui::InsertRecord;
    HeatForm f(*ctx, animal);
    if (!f.open()) return false;
    bool ok = true;
    for (auto [field, text] : {std::pair{&f.heatDateEntry(), e.date}, std::pair{&f.heatTimeEntry(), e.time},
                               std::pair{&f.codeEntry(), e.code}, std::pair{&f.spotterEntry(), e.spotter}}) {
      type(*field, text);
      if (ok) ok = f.acceptField(*field);
    }
    const bool written = ok && f.ok();
    if (focused) *focused = f.focusWidget() ? f.focusWidget()->objectName() : QString();
    if (!written) f.cancel();
    return written;
  }
  db::ADREP02A::Record newest() {
    db::ADREP02A::Record r{};
    read<db::ADREP02A>(
        db::ADREP02A::OESNUMBK, [&](auto& b) { b.OESNUMB = static_cast<std::uint32_t>(count<db::ADREP02A>()); }, r);
    return r;
  }
  std::string lastText() const { return shown().empty() ? std::string() : shown().back().text; }
};

TEST_F(HeatFormTest, HeatTypedInIsStoredWithItsDaysInMilkIntervalCodeAndSpotter) {
  earlierHeat(1, day(2024, 4, 10));
  ASSERT_TRUE(enter({})) << lastText();
  ASSERT_EQ(count<db::ADREP02A>(), 2);
  const auto c = newest();
  EXPECT_EQ(c.ANIMNUMB, 1u);
  EXPECT_EQ(c.LACTNUMB, 2);
  EXPECT_EQ(c.OESDATE, day(2024, 5, 1));
  EXPECT_EQ(c.OESTIME, timeFromHms(8, 0));
  EXPECT_EQ(c.OESINTER, 21);
  EXPECT_EQ(rtrim(c.OESDIM.str()), "112");  // days since the calving of 10/01/2024
  EXPECT_EQ(c.OESCODE, kSeen);
  EXPECT_EQ(c.OESHOPRNUMB, kSpotter);
  EXPECT_EQ(rtrim(c.OESUSERNAME.str()), "TESTER");
  EXPECT_TRUE(shown().empty()) << lastText();
}

TEST_F(HeatFormTest, HeiferHeatGetsHerAgeInMonths) {
  ASSERT_TRUE(enter({.date = "01/05/2024"}, 2)) << lastText();  // born 01/01/2023
  EXPECT_EQ(rtrim(newest().OESDIM.str()), "16m");
  EXPECT_EQ(newest().OESINTER, 0);  // her first heat
}

TEST_F(HeatFormTest, RefusalsTellTheirMessageFocusTheirFieldAndStoreNothing) {
  earlierHeat(1, day(2024, 4, 10));
  struct Case {
    Entry entry;
    std::uint32_t animal;
    std::string message;
    const char* focus;
  };
  const Case cases[] = {
      {{.date = "21/05/2024"}, 1, "The Oestrus Date cannot be a date in the future", "heatDate"},
      {{.date = "20/05/2024", .time = "10:01"}, 1, "The Oestrus Time cannot be a time in the future", "heatTime"},
      {{.date = "09/01/2024"}, 1, "The animal cannot be on heat before the last calf Date", "heatDate"},
      {{.date = "10/04/2024", .time = "09:00"},
       1,
       "There is already a recorded Heat on:\n10/04/2024 - 09:00",
       "heatDate"},
      {{.date = "09/04/2024"}, 1, "There is already a recorded Heat on:\n10/04/2024 - 09:00", "heatDate"},
      {{.date = "27/04/2024"},
       1,
       "There is less than 18 days between this\n  Heat and the last recorded Heat\nAccept the entered Heat "
       "Information",
       "heatDate"},
      {{.date = "05/05/2024"},
       1,
       "There is more than 24 days between this\n  Heat and the last recorded Heat\nAccept the entered Heat "
       "Information",
       "heatDate"},
      {{.date = "31/03/2024"}, 2, "This animal has not reached puberty on the Heat Date", "heatDate"},
      {{.code = "5"},
       1,
       "The use of the Resorption or Abortion Heat Observation\nCodes cannot be used if the animal was not mated "
       "yet...",
       "code"},
      {{.code = "3"},
       1,
       "Unable to locate an Associated PD record\nA Post PD Heat has no relevance in this case",
       "code"},
      {{.spotter = "PIET"}, 1, "This Operator does not have the Oestrus Spotter Responsibility", "spotter"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    recorder->clear();
    QString focused;
    EXPECT_FALSE(enter(k.entry, k.animal, &focused));
    EXPECT_EQ(lastText(), k.message);
    EXPECT_EQ(focused, QString::fromLatin1(k.focus));
    EXPECT_EQ(count<db::ADREP02A>(), 1);
  }
  // The cycle-length questions answered Yes store the heat.
  recorder->queueAnswer(1);
  EXPECT_TRUE(enter({.date = "27/04/2024"})) << lastText();
  EXPECT_EQ(newest().OESINTER, 17);
}

TEST_F(HeatFormTest, PregnantCowAsksBeforeLosingHerPregnancyAndClearsTheRechecksAnswered) {
  earlierHeat(1, day(2024, 2, 1), day(2024, 3, 20), 1);
  makePregnant();
  const std::string pregnant =
      "This Animal was confirmed pregnant !!\nIf the Heat information is accepted\nthe pregnancy status will be "
      "cleared\n\nUse the Post PD Heat Code \"003\" to retain the\npregnancy status and have the animal "
      "re-examinated\n\nAccept the entered Heat Information";
  // No keeps the form on the code, nothing stored.
  QString focused;
  recorder->queueAnswer(2);
  EXPECT_FALSE(enter({.date = "20/04/2024"}, 1, &focused));
  EXPECT_EQ(lastText(), pregnant);
  EXPECT_EQ(focused, QStringLiteral("code"));
  // A post-diagnosis heat keeps the pregnancy and asks about no re-check.
  recorder->clear();
  recorder->queueAnswer(1);  // the 78-day interval
  ASSERT_TRUE(enter({.date = "20/04/2024", .code = "3"})) << lastText();
  db::ADATA01A::Record cow{};
  read<db::ADATA01A>(
      db::ADATA01A::ANIMNUMBK, [](auto& r) { r.ANIMNUMB = 1; }, cow);
  EXPECT_EQ(cow.PREGSTATUS, 1);
  // Another code: Yes to losing the pregnancy, then Yes to the re-check.
  recorder->clear();
  recorder->queueAnswer(1);
  recorder->queueAnswer(1);
  ASSERT_TRUE(enter({.date = "10/05/2024"})) << lastText();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].text, pregnant);
  EXPECT_EQ(shown()[1].text,
            "The Re-Check flag was set on PD Date: 20/03/2024\n\n       Must the Re-Check Flag be Cleared");
  read<db::ADATA01A>(
      db::ADATA01A::ANIMNUMBK, [](auto& r) { r.ANIMNUMB = 1; }, cow);
  EXPECT_EQ(cow.PREGSTATUS, 0);
  EXPECT_EQ(cow.EXPCALFDATE, 0);
  db::ADREP02A::Record diagnosed{};
  read<db::ADREP02A>(
      db::ADREP02A::OESNUMBK, [](auto& r) { r.OESNUMB = 1; }, diagnosed);
  EXPECT_EQ(diagnosed.RECHECK, 0);
}

TEST_F(HeatFormTest, MissingHerdBreedRecordClosesTheFormWithItsMessage) {
  cow(9, [](auto& r) { r.BRDCODE = "YYY"; });
  ctx->globalRequest = ui::InsertRecord;
  HeatForm f(*ctx, 9);
  EXPECT_FALSE(f.open());
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().title, "Warning");
  EXPECT_EQ(shown().back().text.rfind("Unable to read Herd/Breed record for this animal:\n", 0), 0u);
  EXPECT_EQ(count<db::ADREP02A>(), 0);
}

TEST_F(HeatFormTest, ChangeOfAMatedHeatKeepsItsDateAndStoresTheSpotterWithTheStamp) {
  earlierHeat(1, day(2024, 4, 10));
  db::ADREP02A::Record c{};
  read<db::ADREP02A>(
      db::ADREP02A::OESNUMBK, [](auto& r) { r.OESNUMB = 1; }, c);
  c.MATDATE = day(2024, 4, 10);
  {
    auto& fm = ctx->access<db::ADREP02A>();
    fm.open();
    fm.rec = c;
    ASSERT_EQ(fm.update(), Level::Benign);
    fm.close();
  }
  ctx->access<db::ADREP02A>().rec = c;
  ctx->globalRequest = ui::ChangeRecord;
  HeatForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.heatDateEntry().readOnly());
  EXPECT_TRUE(f.heatTimeEntry().readOnly());
  type(f.spotterEntry(), "JAN");
  ASSERT_TRUE(f.acceptField(f.spotterEntry())) << lastText();
  ASSERT_TRUE(f.ok()) << lastText();
  read<db::ADREP02A>(
      db::ADREP02A::OESNUMBK, [](auto& r) { r.OESNUMB = 1; }, c);
  EXPECT_EQ(c.OESHOPRNUMB, kSpotter);
  EXPECT_EQ(c.OESDATE, day(2024, 4, 10));
  EXPECT_EQ(rtrim(c.OESUSERNAME.str()), "TESTER");
  EXPECT_EQ(count<db::ADREP02A>(), 1);
}

TEST_F(HeatFormTest, DeleteRemovesOnlyTheNewestCycleAndTheDiagnosedPregnancyWithIt) {
  earlierHeat(1, day(2024, 3, 1));
  earlierHeat(2, day(2024, 3, 22), day(2024, 4, 30));
  makePregnant();
  auto remove = [&](std::uint32_t number) {
    db::ADREP02A::Record c{};
    read<db::ADREP02A>(
        db::ADREP02A::OESNUMBK, [&](auto& r) { r.OESNUMB = number; }, c);
    ctx->access<db::ADREP02A>().rec = c;
    recorder->queueAnswer(1);
    return openHeatForm(*ctx, ui::DeleteRecord, 1);
  };
  remove(1);  // a later cycle follows it
  EXPECT_EQ(count<db::ADREP02A>(), 2);
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().title, "Referential Integrity Deletion Error...");
  remove(2);
  EXPECT_EQ(count<db::ADREP02A>(), 1);
  db::ADATA01A::Record cow{};
  read<db::ADATA01A>(
      db::ADATA01A::ANIMNUMBK, [](auto& r) { r.ANIMNUMB = 1; }, cow);
  EXPECT_EQ(cow.PREGSTATUS, 0);
  EXPECT_EQ(cow.EXPCALFDATE, 0);
}

}  // namespace
}  // namespace kvr::animals::repro::testing
