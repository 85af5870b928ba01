// The calving form driven through its entries: a calving entered and posted,
// the refusals of the entries and of OK with their messages, the questions
// about a lactating or not pregnant dam at opening, and a changed calving
// whose head stays locked.
#include <QApplication>

#include <string>

#include "animals/calving/UpdCalvingStats.h"
#include "animals/calving/tests/calving_fixture.h"
#include "kvr01.h"
#include "tables/ADATA01A.h"
#include "tables/GDATA03A.h"

namespace kvr::animals::calving::testing {
namespace {

class CalvingFormTest : public CalvingTest {
 protected:
  void SetUp() override {
    CalvingTest::SetUp();
    kvr::testing::ensureQtApp();
    // The codes of the form's entries: number = base + code.
    struct Category {
      const char* name;
      const char* breed;
      std::uint16_t base;
      std::initializer_list<const char*> codes;
    };
    for (const Category& k :
         {Category{"REQC", "000", 200, {"001", "002", "003"}}, Category{"IMPC", "000", 210, {"001", "004"}},
          Category{"BRSC", "000", 220, {"001", "011", "012"}}, Category{"DYSC", "000", 240, {"001"}},
          Category{"CTYC", "000", 250, {"001"}}, Category{"HORC", "000", 260, {"001", "004"}},
          Category{"COLC", "AAA", 270, {"001"}}, Category{"IDMC", "AAA", 280, {"001", "002"}},
          Category{"EYEC", "AAA", 290, {"001"}}})
      for (const char* code : k.codes)
        systemCode(static_cast<std::uint16_t>(k.base + std::stoi(code)), k.name, k.breed, code, "Description");
    put<kvr::db::GDATA03A>([](auto& r) {
      r.HRDNUMB = 1;
      r.ELTTAGTYPE = "N";
      for (auto* m : {&r.JANUARY, &r.FEBRUARY, &r.MARCH, &r.APRIL, &r.MAY, &r.JUNE, &r.JULY, &r.AUGUST, &r.SEPTEMBER,
                      &r.OCTOBER, &r.NOVEMBER, &r.DECEMBER})
        *m = "S";
    });
    row("ADPRD02A", {{"ANIMNUMB", "10"}, {"CALFDATE", on(2023, 3, 1)}, {"LACTNUMB", "1"}, {"DRYDATE", on(2024, 2, 1)}});
    // The confirmed service of cow 10's lactation, 280 days before 1 April 2024.
    row("ADREP02A", {{"OESNUMB", "1"},
                     {"ANIMNUMB", "10"},
                     {"LACTNUMB", "1"},
                     {"MATDATE", std::to_string(day(2024, 4, 1) - 280)},
                     {"PDDATE", on(2023, 8, 1)},
                     {"PDRESULT", "1"},
                     {"SIRENUMB", "20"},
                     {"IMPREGNATION", "211"}});
    dam([](auto& r) { r.PREGSTATUS = 1; });
  }

  template <class F>
  void dam(F change) {
    auto& a = ctx->access<kvr::db::ADATA01A>();
    a.open();
    a.clearBuffer();
    a.rec.ANIMNUMB = 10;
    ASSERT_EQ(a.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
    change(a.rec);
    ASSERT_EQ(a.tryUpdate(), kvr::Level::Benign) << a.errorText();
    a.close();
  }

  // Types the text into the control and accepts it: whether it was taken.
  static bool enter(UpdCalvingStats& f, const char* control, const char* text) {
    f.control(control).setText(QString::fromLatin1(text));
    return f.acceptField(f.control(control));
  }

  // Enters a complete calving of cow 10 on 1 April 2024 up to OK.
  static void enterCalving(UpdCalvingStats& f, const char* identity = "C1") {
    ASSERT_TRUE(enter(f, "CALFDATE", "01/04/2024"));
    ASSERT_TRUE(enter(f, "PROGHRDNUMB", "1"));
    ASSERT_TRUE(enter(f, "GENCODE", "1"));
    ASSERT_TRUE(enter(f, "REQCODE", "001"));
    ASSERT_TRUE(enter(f, "PROGIDEN", identity));
    ASSERT_TRUE(enter(f, "PROGNAME", "Calf"));
    for (const char* code : {"BRSCODE", "DYSCODE", "CTYCODE", "COLCODE", "CIDMCODE", "HORCODE", "EYECODE"})
      ASSERT_TRUE(enter(f, code, "001")) << code;
    ASSERT_TRUE(enter(f, "MIDMCODE", "002"));
    ASSERT_TRUE(enter(f, "PGCODE", "G5"));
    ASSERT_TRUE(enter(f, "DAMPGDATE", "01/04/2024"));
  }

  // A milking system of dictionary `code`, version `version`, linked.
  void linkMilkingSystem(const char* code, const char* version) {
    row("GDATA07A", {{"DICTNUMB", "1"}, {"DICTCODE", code}, {"DICTVER", version}});
    row("GDATA06A", {{"SENDNUMB", "1"}, {"DICTNUMB", "1"}});
    row("SDATA02A", {{"EMMSENDNUMB", "1"}});
  }

  std::string lastText() const { return shown().empty() ? std::string() : shown().back().text; }
};

TEST_F(CalvingFormTest, ACalvingEnteredThroughTheFormIsPosted) {
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats f(*ctx, 10);
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.windowTitle().toStdString(), "Add a Calving Record for: ID10");
  ASSERT_TRUE(enter(f, "CALFDATE", "01/04/2024")) << lastText();
  // What the calf date derived from the dam and her confirmed service.
  const auto& r = ctx->access<kvr::db::ADREP01A>().rec;
  EXPECT_EQ(r.LACTNUMB, 2);
  EXPECT_EQ(r.GESTATION, 280);
  EXPECT_EQ(r.DAMDRY, day(2024, 4, 1) - day(2024, 2, 1));
  EXPECT_EQ(r.DAMICP, day(2024, 4, 1) - day(2023, 3, 1));
  EXPECT_EQ(kvr::rtrim(r.DAMAGE.view()), "4:03");
  EXPECT_EQ(r.SIRENUMB, 20u);
  EXPECT_EQ(r.GDAMNUMB, 10u);
  EXPECT_EQ(kvr::rtrim(r.BRDCODE.view()), "AAA");
  EXPECT_EQ(f.code("IMPCODE"), "001");
  EXPECT_EQ(f.values().sireIden, "ID20");
  EXPECT_EQ(f.values().matDate, day(2024, 4, 1) - 280);
  enterCalving(f);
  // The head of the calving is locked once the registration is accepted.
  EXPECT_TRUE(f.control("CALFDATE").readOnly());
  EXPECT_TRUE(f.control("REQCODE").readOnly());
  ASSERT_TRUE(f.ok()) << lastText();
  EXPECT_TRUE(halts.empty());
  EXPECT_EQ(count("ADREP01A", "PROGIDEN", "C1"), 1);
  EXPECT_EQ(count("ADATA01A", "IDENNUMB", "C1"), 1);
  EXPECT_EQ(count("ADATA01A", "LACTNUMB", "2"), 1);
}

TEST_F(CalvingFormTest, EntriesAreRefusedWithTheirMessages) {
  struct Case {
    const char* control;
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"CALFDATE", "21/05/2024", "The Calf Date cannot be a date in the future ?"},
      {"CALFDATE", "31/01/2024", "The Calf Date cannot be Before the Dry-Off Date of the Previous Lactation"},
      {"GENCODE", "004",
       "A calf cannot be born as an Ox or Spayed Female...\rUse codes \"000\", \"001\" or \"002\" for the Gender "
       "Code please"},
      {"HORCODE", "004",
       "The Horn/Poll codes 004, 005 & 006 are not applicable during birth.\rPlease use one of the other codes to "
       "indicate the Calf's Horn/Poll Status."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.control) + " " + k.text);
    ctx->globalRequest = ui::InsertRecord;
    UpdCalvingStats f(*ctx, 10);
    ASSERT_TRUE(f.open());
    if (std::string(k.control) != "CALFDATE") ASSERT_TRUE(enter(f, "CALFDATE", "01/04/2024"));
    const auto before = shown().size();
    EXPECT_FALSE(enter(f, k.control, k.text));
    EXPECT_EQ(shown().size(), before + 1);
    EXPECT_EQ(lastText(), k.message);
    f.cancel();
  }
  // Today's date passes.
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats f(*ctx, 10);
  ASSERT_TRUE(f.open());
  const auto before = shown().size();
  EXPECT_TRUE(enter(f, "CALFDATE", "20/05/2024") || shown().size() > before);
  EXPECT_NE(lastText(), "The Calf Date cannot be a date in the future ?");
  f.cancel();
}

TEST_F(CalvingFormTest, ADamWithoutAConfirmedServiceIsRefusedAtTheCalfDate) {
  row("ADREP02A", {{"OESNUMB", "2"}, {"ANIMNUMB", "11"}, {"LACTNUMB", "0"}, {"MATDATE", on(2023, 6, 1)}});
  ctx->globalRequest = ui::InsertRecord;
  recorder->queueAnswer(1);  // the heifer was not confirmed pregnant: go on
  UpdCalvingStats f(*ctx, 11);
  ASSERT_TRUE(f.open());
  EXPECT_FALSE(enter(f, "CALFDATE", "01/04/2024"));
  EXPECT_EQ(lastText(),
            "Unable to obtain a Usable Mating record.\r\rThe Biological Parents must be present in\rthe last "
            "confirmed mating record for the Dam.");
  f.cancel();
}

TEST_F(CalvingFormTest, OkRefusesAnIdentityTakenAndALactatingDamsCalfKept) {
  {
    ctx->globalRequest = ui::InsertRecord;
    UpdCalvingStats f(*ctx, 10);
    ASSERT_TRUE(f.open());
    enterCalving(f, "ID20");  // the sire's identity
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(lastText(), "There is already a Animal with this Identity Number");
    f.cancel();
  }
  dam([](auto& r) { r.LACTSTATUS = 1; });
  recorder->queueAnswer(1);  // an abortion that starts a new lactation
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats f(*ctx, 10);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.values().abortion);
  EXPECT_EQ(f.code("REQCODE"), "003");
  enterCalving(f, "C2");
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(lastText(),
            "This is a Lactating Animal that must have Aborted\rYou must use the Required Registration Code:\r\"003 "
            "- Recorded Birth (Progeny Discarded)\"");
  f.cancel();
  EXPECT_EQ(count("ADREP01A", "ANIMNUMB", "10"), 0);
}

TEST_F(CalvingFormTest, DecliningTheOpeningQuestionsOrAMissingDamOpensNoWindow) {
  struct Case {
    bool lactating, pregnant;
    std::string caption;
  };
  for (const Case& k : {Case{true, true, "Question"}, Case{false, false, "Warning"}}) {
    dam([&](auto& r) {
      r.LACTSTATUS = k.lactating ? 1 : 0;
      r.PREGSTATUS = k.pregnant ? 1 : 0;
    });
    recorder->queueAnswer(2);
    ctx->globalRequest = ui::InsertRecord;
    UpdCalvingStats f(*ctx, 10);
    EXPECT_FALSE(f.open());
    EXPECT_EQ(shown().back().title, k.caption);
  }
  EXPECT_EQ(count("ADREP01A", "ANIMNUMB", "10"), 0);
  // A dam that cannot be read is told, not a halt.
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats missing(*ctx, 99);
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(lastText().rfind("Unable to read Dam record:\r", 0), 0u) << lastText();
  EXPECT_TRUE(halts.empty());
}

TEST_F(CalvingFormTest, MilkingSystemNumbersTakeDigitsOnlyWithTheirLeadingZeros) {
  linkMilkingSystem("ALPRO_DD", "700");
  struct Case {
    const char* control;
    const char* text;
    const char* shown;  // null: refused
    std::string message;
  };
  const std::string notNumeric = "The Milk Machine Identity Number must be Numeric";
  const Case cases[] = {
      {"DAMMLKNUMB", "12", "000012", ""},
      {"DAMMLKNUMB", "1.5", nullptr, notNumeric},
      {"PROGMLKNUMB", "12 3", nullptr, notNumeric},
      {"PROGMLKNUMB", "-12", nullptr, notNumeric},
      {"DAMACTNUMB", "7", "00007", ""},
      {"DAMACTNUMB", "65530", "65530", ""},
      {"DAMACTNUMB", "65531", nullptr, "The Activity Tag Number cannot be Bigger than 65,530"},
      {"DAMACTNUMB", "1.0", nullptr, "The Activity Tag Number must be Numeric"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.control) + " " + k.text);
    ctx->globalRequest = ui::InsertRecord;
    UpdCalvingStats f(*ctx, 10);
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.control(k.control).readOnly());
    const auto before = shown().size();
    EXPECT_EQ(enter(f, k.control, k.text), k.shown != nullptr);
    if (k.shown) {
      EXPECT_EQ(f.control(k.control).text().trimmed().toStdString(), k.shown);
      EXPECT_EQ(shown().size(), before);
    } else {
      EXPECT_EQ(lastText(), k.message);
      EXPECT_EQ(shown().back().title, "Warning...");
    }
    f.cancel();
  }
}

TEST_F(CalvingFormTest, WithoutAMilkingSystemItsNumbersAreReadOnly) {
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats f(*ctx, 10);
  ASSERT_TRUE(f.open());
  for (const char* name : {"DAMMLKNUMB", "DAMACTNUMB", "PROGMLKNUMB"}) EXPECT_TRUE(f.control(name).readOnly()) << name;
  EXPECT_FALSE(f.control("DAMELTNUMB").readOnly());
  f.cancel();
}

TEST_F(CalvingFormTest, ElectronicNumbersKeepAllTwentyFourCharacters) {
  const std::string damChip = "982000111122223333444455", calfChip = "982000999988887777666655";
  dam([&](auto& r) { r.ELTNUMB = damChip; });
  ctx->globalRequest = ui::InsertRecord;
  UpdCalvingStats f(*ctx, 10);
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.control("DAMELTNUMB").text().trimmed().toStdString(), damChip);
  enterCalving(f);
  ASSERT_TRUE(enter(f, "PROGELTNUMB", calfChip.c_str()));
  ASSERT_TRUE(f.ok()) << lastText();
  EXPECT_EQ(count("ADATA01A", "ELTNUMB", damChip), 1);
  EXPECT_EQ(count("ADATA01A", "ELTNUMB", calfChip), 1);
}

}  // namespace
}  // namespace kvr::animals::calving::testing
