// The growth curve graphs in their window: the caption and texts, the three
// sets with a point per month placed at its age and labelled with it, a gap
// where a month has no value, the X range, the shared popup, and the graph
// rendered headless to a PNG.
#include <QChartView>
#include <QTemporaryDir>

#include <cmath>

#include "../../../common/tests/fixture.h"
#include "animals/growth/growthgraph.h"
#include "animals/growth/lactationgraph.h"
#include "tables/ADGRW03A.h"
#include "tables/ADREP01A.h"
#include "tables/ADGRW01A.h"
#include "tables/HDATA01F.h"

namespace kvr::animals {
namespace {

using kvr::common::testing::CommonTest;

class GrowthGraphTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    kvr::testing::ensureQtApp();
    breed("000");
    breed("HST");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    herd(1);
    herdBreed(7, 1, "HST", [](db::HDATA01B::Record&) {});
    for (int age : {0, 12})
      put<db::HDATA01F>([&](db::HDATA01F::Record& r) {
        r.BRDNUMB = 7;
        r.GENDER = 2;
        r.AGE = static_cast<std::uint8_t>(age);
        r.MINMASS = static_cast<std::uint16_t>(30 + 10 * age);
        r.MAXMASS = static_cast<std::uint16_t>(50 + 20 * age);
      });
    animal(1, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "HST";
      r.GENDER = 2;
      r.NAME = "Bruno";
      r.BRTDATE = birth;
    });
    for (auto [days, kg] : {std::pair{15, 40}, std::pair{400, 300}})
      put<db::ADGRW01A>([&](db::ADGRW01A::Record& r) {
        r.ANIMNUMB = 1;
        r.MEASDATE = birth + days;
        r.WEIGHT = static_cast<std::uint16_t>(kg);
      });
  }
  // The set's points as "age:value" ("-" a gap).
  static std::string pointsOf(const chart::InsightSet& s) {
    std::string out;
    for (const auto& p : s.points)
      out += p.name.toStdString() + ":" + (chart::isGap(p) ? std::string("-") : std::to_string(std::lround(p.value))) +
             " ";
    return out;
  }
  Date birth = day(2020, 1, 1);
};

TEST_F(GrowthGraphTest, TheMassGraphShowsItsSetsWithGapsAndRendersToAPng) {
  GrowthGraph w(*ctx, GrowthKind::Mass, 1);
  ASSERT_TRUE(w.open());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Mass Growth Curve for: ID1 - Bruno"));
  auto& g = w.graph();
  EXPECT_EQ(g.props.headerName, w.windowTitle());
  EXPECT_EQ(g.props.xAxisName, QStringLiteral("Age (Months)"));
  EXPECT_EQ(g.props.yAxisName, QStringLiteral("Kilogram"));
  ASSERT_EQ(g.sets().size(), 3u);
  EXPECT_EQ(g.sets().at(1).description, QStringLiteral("Maximum Mass"));
  EXPECT_EQ(g.sets().at(2).description, QStringLiteral("Animal's Mass"));
  EXPECT_EQ(g.sets().at(3).description, QStringLiteral("Minimum Mass"));
  EXPECT_EQ(pointsOf(g.sets().at(1)), "0:50 12:290 13:- ");
  EXPECT_EQ(pointsOf(g.sets().at(2)), "0:40 12:- 13:300 ");
  EXPECT_EQ(pointsOf(g.sets().at(3)), "0:30 12:150 13:- ");
  for (const auto& p : g.sets().at(2).points) EXPECT_EQ(p.number, p.name.toDouble());
  EXPECT_EQ(g.props.points, 14);
  EXPECT_EQ(g.props.clickZoomInPercent, 25);
  EXPECT_EQ(g.props.clickLeft, QStringLiteral("Nothing"));
  EXPECT_EQ(g.props.printPortrait, 0);
  std::vector<std::string> popup;
  for (const auto& item : g.popupItems()) popup.push_back(item.text.toStdString() + "/" + std::to_string(item.event));
  EXPECT_EQ(popup, (std::vector<std::string>{"Zoom Out/1542", "Zoom In/1541", "Copy/1544", "Print Graph/1537"}));
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("mass.png"));
  QString error;
  ASSERT_TRUE(g.savePng(png, QSize(800, 600), &error)) << error.toStdString();
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(800, 600));
  w.finish(ui::RequestCancelled);
}

TEST_F(GrowthGraphTest, NoAnimalOpensNothingAndAnUnreadableOneIsTold) {
  GrowthGraph none(*ctx, GrowthKind::Height, 0);
  EXPECT_FALSE(none.open());
  EXPECT_TRUE(shown().empty());
  GrowthGraph missing(*ctx, GrowthKind::Height, 99);
  EXPECT_FALSE(missing.open());
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back().text.rfind("Unable to read Animal record:", 0), 0u);
}

// A cow in her third lactation: calvings of lactations 1 and 3 on record
// (2 is missing), masses and condition scores across the calving days.
class LactationGraphTest : public GrowthGraphTest {
 protected:
  void SetUp() override {
    GrowthGraphTest::SetUp();
    animal(2, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "HST";
      r.GENDER = 1;
      r.BRTDATE = day(2018, 1, 1);
      r.LACTNUMB = 3;
      r.LASTCALFDATE = day(2024, 1, 1);
    });
    animal(3, [&](db::ADATA01A::Record& r) { r.GENDER = 1; });  // never calved
    calving(1, day(2020, 1, 1));
    calving(3, day(2024, 1, 1));
    for (auto [date, kg] :
         {std::pair{day(2023, 12, 20), 600}, std::pair{day(2024, 1, 1), 550}, std::pair{day(2024, 2, 1), 580}})
      put<db::ADGRW01A>([&](db::ADGRW01A::Record& r) {
        r.ANIMNUMB = 2;
        r.MEASDATE = date;
        r.WEIGHT = static_cast<std::uint16_t>(kg);
      });
    for (auto [date, score] :
         {std::pair{day(2024, 1, 11), "3.5"}, std::pair{day(2024, 1, 21), "0"}, std::pair{day(2024, 2, 1), "2.5"}})
      put<db::ADGRW03A>([&](db::ADGRW03A::Record& r) {
        r.ANIMNUMB = 2;
        r.EVALDATE = date;
        r.CONDSCORE.set(*Dec::parse(score));
      });
  }
  void calving(std::uint16_t lactation, Date date) {
    put<db::ADREP01A>([&](db::ADREP01A::Record& r) {
      r.BNOTNUMB = lactation;
      r.ANIMNUMB = 2;
      r.LACTNUMB = lactation;
      r.CALFDATE = date;
      r.PROGIDEN = "CALF" + std::to_string(lactation);
      r.GENDER = 1;
      r.STRUCTIDNO = "F";
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  }
};

TEST_F(LactationGraphTest, TheLatestLactationRunsFromTheLastCalvingWithItsDaysInMilkOnAFixedScale) {
  LactationGraph w(*ctx, LactationKind::Mass, 2);
  ASSERT_TRUE(w.open()) << (shown().empty() ? "" : shown().back().text);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Lactation Mass Curve for: ID2"));
  auto& g = w.graph();
  EXPECT_EQ(g.sets().at(1).description, QStringLiteral("Lactation Number: 3"));
  // The calving day belongs to the lactation it starts.
  EXPECT_EQ(pointsOf(g.sets().at(1)), "0:550 31:580 ");
  EXPECT_EQ(g.sets().at(1).points[1].number, 2);
  EXPECT_EQ(g.sets().at(1).autoScale, 0);
  EXPECT_EQ(g.sets().at(1).yAxisMin, 300);
  EXPECT_EQ(g.sets().at(1).yAxisMax, 1200);
  EXPECT_EQ(g.popupItems().size(), 3u);  // no Copy
  QTemporaryDir dir;
  EXPECT_TRUE(g.savePng(dir.filePath(QStringLiteral("lactation.png")), QSize(640, 480)));
  w.finish(ui::RequestCancelled);
}

TEST_F(LactationGraphTest, AnotherLactationIsChosenByItsCalvingsOrRefusedWithItsMessage) {
  LactationGraph w(*ctx, LactationKind::Mass, 2);
  ASSERT_TRUE(w.open());
  struct Case {
    int lactation;
    const char* message;
  } cases[] = {{4, "The Animal has only 3 Lactations"},
               {2, "There is not a Calving Record for Lactation Number: 2 try another Lactation (1)"},
               {1, "There is not a Calving Record for Lactation Number: 2 try another Lactation (3)"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(w.chooseLactation(c.lactation)) << c.lactation;
    EXPECT_EQ(shown().back().text, c.message);
    EXPECT_EQ(w.lactation(), 3);  // the lactation drawn before stays
  }
  w.finish(ui::RequestCancelled);
}

TEST_F(LactationGraphTest, TheConditionGraphLeavesAZeroScoreOutAndKeepsThePlaces) {
  LactationGraph w(*ctx, LactationKind::Condition, 2);
  ASSERT_TRUE(w.open());
  const auto& s = w.graph().sets().at(1);
  EXPECT_EQ(pointsOf(s), "10:4 20:- 31:3 ");  // 3.5 and 2.5 rounded by the helper
  EXPECT_EQ(s.points[2].number, 3);
  EXPECT_EQ(s.yAxisMax, 5);
  EXPECT_EQ(w.graph().props.yAxisName, QStringLiteral("Body Condition Score (BCS)"));
  w.finish(ui::RequestCancelled);
  LactationGraph heifer(*ctx, LactationKind::Condition, 3);
  EXPECT_FALSE(heifer.open());
  EXPECT_EQ(shown().back().text, "This Graph is Only Available for Animals that has Calved");
}

}  // namespace
}  // namespace kvr::animals
