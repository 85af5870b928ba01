// The status of an animal as the panel shows it: the five status words with
// their colours, the expected-calving field, the lactation figures and the
// quarters, for a table of animals.
#include <QLineEdit>

#include <functional>

#include "animals/frame/animalstatus.h"
#include "animals/frame/statuspanel.h"
#include "frametest.h"
#include "tables/ADPRD02A.h"

namespace kvr::animals::testing {
namespace {

using Record = kvr::db::ADATA01A::Record;

class StatusTest : public FrameTest {
 protected:
  AnimalStatus statusOf(std::uint32_t number, bool female) {
    auto& fm = ctx->access<kvr::db::ADATA01A>();
    EXPECT_EQ(fm.open(), kvr::Level::Benign);
    fm.rec.ANIMNUMB = number;
    EXPECT_EQ(fm.tryFetch(kvr::db::ADATA01A::ANIMNUMBK), kvr::Level::Benign);
    StatusSettings s;
    s.procedure = "BrwTest";
    s.titlePrefix = "Update Test for: ";
    AnimalStatus st = readAnimalStatus(*ctx, fm.rec, fm.memo(0), female, s);
    fm.close();
    return st;
  }
};

struct StatusCase {
  const char* name;
  bool female;
  std::function<void(Record&)> animal;
  std::function<void()> rows;  // further rows of animal 1
  Word inHerd, fertility, pregnancy, lactation, production;
};

const Word kNone{};
const Word kInHerdWord{"In-Herd", Shade::Green};

TEST_F(StatusTest, StatusWordsAndColoursForEachKindOfAnimal) {
  const kvr::Date t = now;
  const std::vector<StatusCase> cases = {
      {"heifer",
       true,
       [](Record&) {},
       {},
       kInHerdWord,
       kNone,
       {"Open", Shade::Yellow},
       {"Heifer", Shade::Yellow},
       kNone},
      {"lactating, open",
       true,
       [t](Record& r) {
         r.LACTNUMB = 2;
         r.LACTSTATUS = 1;
         r.LASTCALFDATE = t - 100;
       },
       {},
       kInHerdWord,
       kNone,
       {"Open", Shade::Yellow},
       {"DiM 100", Shade::Green},
       kNone},
      {"calved today",
       true,
       [t](Record& r) {
         r.LACTNUMB = 1;
         r.LACTSTATUS = 1;
         r.LASTCALFDATE = t;
       },
       {},
       kInHerdWord,
       kNone,
       {"Open", Shade::Yellow},
       {"Lactating", Shade::Green},
       kNone},
      {"dry",
       true,
       [](Record& r) { r.LACTNUMB = 3; },
       {},
       kInHerdWord,
       kNone,
       {"Open", Shade::Yellow},
       {"Dry", Shade::Yellow},
       kNone},
      {"pregnant, lactating",
       true,
       [t](Record& r) {
         r.LACTNUMB = 2;
         r.LACTSTATUS = 1;
         r.PREGSTATUS = 1;
         r.LASTCALFDATE = t - 200;
         r.EXPCALFDATE = t + 157;
         r.PROJDRYDATE = t + 60;
       },
       [this, t] {
         heat(1, 1, 2, t - 150, t - 150);  // a mating never diagnosed
         heat(2, 1, 2, t - 123, t - 123, t - 80, 1);
       },
       kInHerdWord,
       kNone,
       {"DiC 123 DbC 157", Shade::Green},
       {"DiM 200 DbD 60", Shade::Green},
       kNone},
      {"pregnant, overdue",
       true,
       [t](Record& r) {
         r.LACTNUMB = 2;
         r.PREGSTATUS = 1;
         r.EXPCALFDATE = t - 7;
       },
       [this, t] { heat(1, 1, 2, t - 290, t - 290, t - 250, 1); },
       kInHerdWord,
       kNone,
       {"DiC 290 DbC -7", Shade::Green},
       {"Dry", Shade::Yellow},
       kNone},
      {"pregnant, no diagnosis",
       true,
       [t](Record& r) {
         r.LACTNUMB = 1;
         r.PREGSTATUS = 1;
         r.EXPCALFDATE = t + 100;
       },
       [this, t] { heat(1, 1, 1, t - 180, t - 180); },
       kInHerdWord,
       kNone,
       {"Pregnant", Shade::Green},
       {"Dry", Shade::Yellow},
       kNone},
      {"open, two matings",
       true,
       [](Record& r) { r.LACTNUMB = 1; },
       [this, t] {
         heat(1, 1, 1, t - 30, t - 30);
         heat(2, 1, 1, t - 10, t - 10);
         heat(3, 1, 0, t - 400, t - 400);  // another lactation
       },
       kInHerdWord,
       kNone,
       {"Open (2m)", Shade::Yellow},
       {"Dry", Shade::Yellow},
       kNone},
      {"barren, high producer",
       true,
       [](Record& r) {
         r.FERTSTATUS = 0;
         r.HPSTATUS = 1;
       },
       {},
       kInHerdWord,
       {"Barren", Shade::Red},
       {"Open", Shade::Yellow},
       {"Heifer", Shade::Yellow},
       {"High Prod", Shade::Magenta}},
      {"culled",
       true,
       [](Record& r) { r.INHRDSTATUS = kCulled; },
       {},
       {"Culled", Shade::Red},
       kNone,
       {"Open", Shade::Yellow},
       {"Heifer", Shade::Yellow},
       kNone},
      {"sold (015)",
       true,
       [](Record& r) { r.INHRDSTATUS = kSold15; },
       {},
       {"Sold", Shade::Red},
       kNone,
       {"Open", Shade::Yellow},
       {"Heifer", Shade::Yellow},
       kNone},
      {"other cancellation",
       true,
       [](Record& r) { r.INHRDSTATUS = kOther; },
       {},
       {"Not Appl", Shade::Red},
       kNone,
       {"Open", Shade::Yellow},
       {"Heifer", Shade::Yellow},
       kNone},
      {"male, active",
       false,
       [](Record& r) { r.ACTSTATUS = 1; },
       {},
       kInHerdWord,
       kNone,
       kNone,
       kNone,
       {"Active", Shade::Green}},
      {"male, sterile, not in use",
       false,
       [](Record& r) {
         r.FERTSTATUS = 0;
         r.ACTSTATUS = 0;
       },
       {},
       kInHerdWord,
       {"Sterile", Shade::Red},
       kNone,
       kNone,
       {"Not in Use", Shade::Yellow}},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    cow(1, [&](Record& r) {
      if (!c.female) r.GENDER = kMale;
      c.animal(r);
    });
    if (c.rows) c.rows();
    const AnimalStatus st = statusOf(1, c.female);
    EXPECT_EQ(st.inHerd, c.inHerd);
    EXPECT_EQ(st.fertility, c.fertility);
    EXPECT_EQ(st.pregnancy, c.pregnancy);
    EXPECT_EQ(st.lactationWord, c.lactation);
    EXPECT_EQ(st.production, c.production);
    EXPECT_TRUE(halts.empty());

    AnimalStatusPanel panel;
    panel.show(st);
    const std::pair<const char*, Word> shownWords[] = {{"IHSTATUS", c.inHerd},
                                                       {"FERTSTATUS", c.fertility},
                                                       {"PREGSTATUS", c.pregnancy},
                                                       {"LACTSTATUS", c.lactation},
                                                       {"HPSTATUS", c.production}};
    for (const auto& [field, word] : shownWords) {
      SCOPED_TRACE(field);
      EXPECT_EQ(panel.text(field).toStdString(), word.text);
      if (word.shade == Shade::Default) {
        EXPECT_EQ(panel.background(field), panel.palette().color(QPalette::Base));
      } else {
        EXPECT_EQ(panel.background(field), backgroundOf(word.shade));
        EXPECT_EQ(panel.foreground(field), textColourOf(word.shade));
      }
    }
  }
}

TEST_F(StatusTest, ColoursAreTheGivenPairs) {
  EXPECT_EQ(backgroundOf(Shade::Green), QColor(0, 255, 0));
  EXPECT_EQ(textColourOf(Shade::Green), QColor(0, 0, 0));
  EXPECT_EQ(backgroundOf(Shade::Red), QColor(255, 0, 0));
  EXPECT_EQ(textColourOf(Shade::Red), QColor(255, 255, 255));
  EXPECT_EQ(backgroundOf(Shade::Yellow), QColor(255, 255, 0));
  EXPECT_EQ(textColourOf(Shade::Yellow), QColor(0, 0, 0));
  EXPECT_EQ(backgroundOf(Shade::Blue), QColor(0, 0, 255));
  EXPECT_EQ(textColourOf(Shade::Blue), QColor(255, 255, 255));
  EXPECT_EQ(backgroundOf(Shade::Magenta), QColor(255, 0, 255));
  EXPECT_EQ(textColourOf(Shade::Magenta), QColor(255, 255, 255));
}

TEST_F(StatusTest, DaysSinceTheLastHeatReplaceTheExpectedCalvingOnlyForCowsInTheHerd) {
  struct Case {
    std::uint16_t inHerd;
    bool mated;
    CalvingField field;
    const char* prompt;
  };
  const Case cases[] = {{kInHerd, false, CalvingField::SinceLastHeat, "Since Last Heat .:"},
                        {kInHerd1, true, CalvingField::SinceLastMating, "Since Last Mating .:"},
                        {kInHerd20, true, CalvingField::ExpectedDate, "Exp Calf Date .:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    TearDown();
    SetUp();
    cow(1, [&](Record& r) {
      r.INHRDSTATUS = c.inHerd;
      r.LACTNUMB = 1;
      r.EXPCALFDATE = now + 40;
    });
    heat(1, 1, 1, now - 12, c.mated ? now - 12 : 0);
    const AnimalStatus st = statusOf(1, true);
    EXPECT_EQ(st.calving, c.field);
    EXPECT_EQ(st.calvingPrompt(), c.prompt);
    EXPECT_EQ(st.calvingValue, c.field == CalvingField::ExpectedDate ? now + 40 : 12);
  }
}

TEST_F(StatusTest, MastitisOfTheCurrentLactationMarksLiveQuartersOnly) {
  cow(1, [](Record& r) {
    r.LACTNUMB = 2;
    r.LFQSTATUS = "D";
    r.RFQSTATUS = "A";
    r.LHQSTATUS = "N";
    r.RHQSTATUS = "A";
  });
  mastitis(1, 1, 1, now - 400, "H", "H", "H", "M");  // an earlier lactation
  mastitis(2, 1, 2, now - 20, "M", "M", "H", "H");
  mastitis(3, 1, 2, now - 5, "H", "H", "H", "H", kOtherCategory);  // newer, not a mastitis
  const AnimalStatus st = statusOf(1, true);
  const std::array<Word, 4> expected = {Word{"D", Shade::Red}, Word{"M", Shade::Blue}, Word{"N", Shade::Yellow},
                                        Word{"A", Shade::Green}};
  EXPECT_EQ(st.quarters, expected);
  AnimalStatusPanel panel;
  panel.show(st);
  EXPECT_EQ(panel.text("RFQ"), "M");
  EXPECT_EQ(panel.background("RFQ"), QColor(0, 0, 255));
  EXPECT_EQ(panel.foreground("RFQ"), QColor(255, 255, 255));
  EXPECT_EQ(panel.background("LFQ"), QColor(255, 0, 0));
}

TEST_F(StatusTest, LactationFiguresTitleAndAMissingCodeEndsTheOperation) {
  cow(1, [&](Record& r) {
    r.NAME = "Daisy";
    r.LACTNUMB = 1;
    r.LACTSTATUS = 1;
    r.LASTCALFDATE = now - 30;
  });
  put<kvr::db::ADPRD02A>([&](kvr::db::ADPRD02A::Record& r) {
    r.ANIMNUMB = 1;
    r.CALFDATE = now - 30;
    r.LACTNUMB = 1;
    r.CMPPRED = 1;
    r.TOTMILK = 812;
    r.EST300DAY = 9100;
  });
  AnimalStatus st = statusOf(1, true);
  EXPECT_EQ(st.milkPrompt(), "Tot Milk .:");
  EXPECT_EQ(st.milk, kvr::Dec(812));
  EXPECT_EQ(st.estimate305, 9100);
  EXPECT_EQ(st.title, "Update Test for: ID1 - Daisy");

  cow(2, [](Record& r) { r.INHRDSTATUS = 999; });
  EXPECT_THROW(statusOf(2, true), kvr::common::ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].number, 4);
}

}  // namespace
}  // namespace kvr::animals::testing
