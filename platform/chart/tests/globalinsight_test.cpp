#include "chart/globalinsight.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QFileInfo>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>

#include "testing/qtapp.h"

using namespace kvr::chart;

namespace {

using kvr::testing::ensureQtApp;

// A growth graph as the graph windows declare one: three line sets over ages.
class GrowthGraph : public GlobalInsight {
 public:
  struct Row {
    int age;
    double minimum, maximum, mass;
  };
  std::vector<Row> rows;

  long init(long control, long type, double points) override {
    const long result = GlobalInsight::init(control, type, points);
    props.backgroundColor = 0xC0C0C0;
    props.borderColor = 0x000000;
    props.lineWidth = 2;
    props.showXLabelsEvery = 2;
    const char* names[] = {"Maximum Mass", "Animal's Mass", "Minimum Mass"};
    for (long s = 1; s <= 3; ++s) {
      InsightItem item;
      item.id = s;
      item.set = s;
      item.rowCount = [this] { return static_cast<long>(rows.size()); };
      item.value = [this, s](long r) {
        const Row& row = rows[static_cast<size_t>(r)];
        return s == 1 ? row.maximum : (s == 2 ? row.mass : row.minimum);
      };
      item.pointNumber = [this](long r) { return static_cast<double>(rows[static_cast<size_t>(r)].age); };
      item.pointName = [this](long r) { return QString::number(rows[static_cast<size_t>(r)].age); };
      addItem(item);
      setSetYAxis(s, 3, 0, 0, 0);
      setSetDescription(s, QString::fromLatin1(names[s - 1]));
    }
    props.headerName = QStringLiteral("Mass Growth Curve for: ZA1234");
    props.xAxisName = QStringLiteral("Age (Months)");
    props.yAxisName = QStringLiteral("Kilogram");
    addPopupItem(props.zoomOutText, QStringLiteral("ZoomOut"), kEventZoomOut);
    addPopupItem(props.zoomInText, QStringLiteral("ZoomIn"), kEventZoomIn);
    addPopupItem(props.copyText, QStringLiteral("Copy"), kEventCopy);
    addPopupItem(props.printText, QStringLiteral("Print"), kEventPrint);
    return result;
  }
};

GrowthGraph& growthGraph(GrowthGraph& g) {
  for (int age = 0; age <= 24; age += 2)
    g.rows.push_back({age, 40.0 + age * 15, 60.0 + age * 22, age % 4 ? 0.0 : 45.0 + age * 18});
  g.init(1, kLineGraph, 1.0);
  g.reset();
  return g;
}

TEST(GlobalInsight, InitSetsTheSharedDefaults) {
  GlobalInsight g;
  EXPECT_TRUE(g.props.zoomInText.isEmpty());
  EXPECT_EQ(g.init(7, kBarGraph, 1.0), 0);
  const InsightProperties& p = g.props;
  EXPECT_EQ(p.control, 7);
  EXPECT_EQ(p.type, kBarGraph);
  EXPECT_DOUBLE_EQ(p.points, 1.0);
  EXPECT_EQ(p.legendPosition, 2);
  EXPECT_EQ(p.legendFontHeight, 8);
  EXPECT_EQ(p.legendAngle, 0);
  EXPECT_EQ(p.legendStacked, 0);
  EXPECT_EQ(p.dataStyle, 1);
  EXPECT_EQ(p.axisStyle, 29);
  EXPECT_EQ(p.shadeBack, 0);
  EXPECT_EQ(p.headerFontHeight, 12);
  for (long h : {p.xNameFontHeight, p.xFontHeight, p.yNameFontHeight, p.yFontHeight, p.dataFontHeight}) EXPECT_EQ(h, 8);
  const std::vector<std::pair<QString, const char*>> texts = {{p.zoomInText, "Zoom In"},
                                                              {p.zoomOutText, "Zoom Out"},
                                                              {p.cycleSetsText, "Cycle Sets"},
                                                              {p.drillDownText, "Drill Down"},
                                                              {p.backUpText, "Back Up"},
                                                              {p.graphTypeText, "Graph Type"},
                                                              {p.graphTypeBarText, "Bar"},
                                                              {p.graphTypeLineText, "Line"},
                                                              {p.graphTypePieText, "Pie"},
                                                              {p.graphTypeGanttText, "Gantt"},
                                                              {p.graphTypeParetoText, "Pareto"},
                                                              {p.graphTypeTimeText, "Time"},
                                                              {p.copyText, "Copy"},
                                                              {p.saveAsText, "Save As..."},
                                                              {p.printText, "Print Graph"}};
  for (const auto& [actual, expected] : texts) EXPECT_EQ(actual, QString::fromLatin1(expected));
}

TEST(GlobalInsight, DerivedSettingsMadeAfterInitWin) {
  struct Mine : GlobalInsight {
    long init(long c, long t, double p) override {
      const long r = GlobalInsight::init(c, t, p);
      props.legendPosition = 4;
      setStyle(4, 1);
      return r;
    }
  } g;
  g.init(1, kBarGraph, 1);
  EXPECT_EQ(g.props.legendPosition, 4);
  EXPECT_EQ(g.props.dataStyle, 4);
}

TEST(GlobalInsight, OverrideColourWritesOneTraceLineAndReturnsTheGraphsColour) {
  QStringList lines;
  GlobalInsight::setTraceSink([&](const QString& l) { lines << l; });
  GlobalInsight g;
  g.init(1, kBarGraph, 1);
  EXPECT_EQ(g.getOverrideColor(3, 1), kNoColour);
  g.setOverrideColor(3, 1, 0x123456);
  EXPECT_EQ(g.getOverrideColor(3, 1), 0x123456);
  GlobalInsight::setTraceSink(nullptr);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("[ISG] xxx GlobalInsight.GetOverrideColor pSet=3 pType=1"));
}

TEST(GlobalInsight, SetsTakeTheirDataStyleColours) {
  GlobalInsight g;
  g.init(1, kBarGraph, 1);
  g.addSetQ(1);
  g.addSetQ(2);
  EXPECT_EQ(g.set(1).fillColour, GlobalInsight::dataStyleColour(1, 1));
  EXPECT_EQ(g.set(2).penColour, GlobalInsight::dataStyleColour(1, 2));
  EXPECT_EQ(g.set(1).intensity, 75);
  EXPECT_NE(g.set(1).fillColour, g.set(2).fillColour);
  g.setStyle(4, 1);  // the style change colours the sets again
  EXPECT_EQ(g.set(1).fillColour, 0x1D6495);
  EXPECT_EQ(g.set(2).fillColour, 0x244A9B);
  g.setSetColors(2, 0x000000, 0xFF0000, 50, kNoColour, kNoColour);
  EXPECT_EQ(g.set(2).fillColour, 0xFF0000);
  EXPECT_EQ(g.set(2).penColour, 0x000000);
  EXPECT_EQ(g.set(2).shadeColour, 0xFFFFFF);
  EXPECT_EQ(g.set(2).intensity, 50);
}

TEST(GlobalInsight, LineGraphRendersHeadlessToPngWithTheDefaultLook) {
  ensureQtApp();
  GrowthGraph graph;
  growthGraph(graph);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("growth.png"));
  QString error;
  ASSERT_TRUE(graph.savePng(path, QSize(640, 480), &error)) << error.toStdString();
  if (qEnvironmentVariableIsSet("KVR_KEEP_PNG")) QFile::copy(path, qEnvironmentVariable("KVR_KEEP_PNG"));
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(640, 480));
  // The background colour and the first set's colour are on the picture.
  EXPECT_EQ(image.pixelColor(6, 6).rgb() & 0xFFFFFF, 0xC0C0C0u);
  int setOnePixels = 0;
  const QRgb setOne = GlobalInsight::toColor(GlobalInsight::dataStyleColour(1, 1)).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) setOnePixels += image.pixel(x, y) == setOne;
  EXPECT_GT(setOnePixels, 50);

  QChart chart;
  graph.applyTo(chart);
  EXPECT_EQ(chart.title(), QStringLiteral("Mass Growth Curve for: ZA1234"));
  EXPECT_EQ(chart.titleFont().pointSize(), 12);
  EXPECT_TRUE(chart.legend()->isVisible());
  EXPECT_EQ(chart.legend()->alignment(), Qt::AlignBottom);
  EXPECT_EQ(chart.legend()->font().pointSize(), 8);
  ASSERT_EQ(chart.series().size(), 3);
  auto* first = qobject_cast<QLineSeries*>(chart.series()[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), QStringLiteral("Maximum Mass"));
  EXPECT_EQ(first->pen().color(), GlobalInsight::toColor(GlobalInsight::dataStyleColour(1, 1)));
  EXPECT_EQ(first->pen().width(), 2);
  EXPECT_EQ(first->count(), 13);
  const auto xAxes = chart.axes(Qt::Horizontal);
  ASSERT_EQ(xAxes.size(), 1);
  auto* x = qobject_cast<QCategoryAxis*>(xAxes[0]);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->titleText(), QStringLiteral("Age (Months)"));
  EXPECT_EQ(x->labelsFont().pointSize(), 8);
  EXPECT_EQ(x->titleFont().pointSize(), 8);
  EXPECT_EQ(x->count(), 7);  // every second point name of 13
  auto* y = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->titleText(), QStringLiteral("Kilogram"));
  EXPECT_GE(y->max(), 60.0 + 24 * 22);  // automatic scale holds the highest value
  EXPECT_EQ(y->gridLinePen().style(), Qt::DotLine);
}

// Bar graph over rows, with rows left out and a fixed Y axis.
class SccGraph : public GlobalInsight {
 public:
  std::vector<std::pair<QString, double>> rows;
  long init(long c, long t, double p) override {
    const long r = GlobalInsight::init(c, t, p);
    setStyle(3, 1);
    props.autoScale = 0;
    props.showDataLabels = 1;
    InsightItem item;
    item.id = 1;
    item.set = 1;
    item.rowCount = [this] { return static_cast<long>(rows.size()); };
    item.value = [this](long row) { return rows[static_cast<size_t>(row)].second; };
    item.pointName = [this](long row) { return rows[static_cast<size_t>(row)].first; };
    addItem(item);
    setSetYAxis(1, 0, 0.0, 1000.0, 0.0);
    return r;
  }
  long validateRecord(long, long row) override { return rows[static_cast<size_t>(row)].second == 0 ? 1 : 0; }
};

TEST(GlobalInsight, BarGraphKeepsItsFixedRangeAndRebuildsWithoutDuplicates) {
  ensureQtApp();
  SccGraph g;
  g.rows = {{"Heifers", 180}, {"Lact 2", 0}, {"Lact 3+", 310}, {"Herd", 1200}};
  g.init(1, kBarGraph, 1.0);
  g.reset();
  g.reset();
  ASSERT_EQ(g.sets().at(1).points.size(), 3u);
  QChart chart;
  g.applyTo(chart);
  ASSERT_EQ(chart.series().size(), 1);
  auto* bars = qobject_cast<QAbstractBarSeries*>(chart.series()[0]);
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->barSets().size(), 1);
  EXPECT_EQ(bars->barSets()[0]->count(), 3);
  EXPECT_EQ(bars->barSets()[0]->brush().color(), GlobalInsight::toColor(GlobalInsight::dataStyleColour(3, 1)));
  EXPECT_TRUE(bars->isLabelsVisible());
  auto* x = qobject_cast<QBarCategoryAxis*>(chart.axes(Qt::Horizontal).value(0));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->categories(), (QStringList{"Heifers", "Lact 3+", "Herd"}));
  auto* y = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0));
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(y->min(), 0.0);
  EXPECT_DOUBLE_EQ(y->max(), 1000.0);  // a value above the maximum does not stretch it
  EXPECT_FALSE(chart.legend()->markers().isEmpty() ? false : chart.legend()->markers()[0]->isVisible());
}

TEST(GlobalInsight, PieShowsSlicesWithTheirValuesInTheLegend) {
  ensureQtApp();
  GlobalInsight g;
  g.init(1, kPieGraph, 1.0);
  g.props.legendText = 1;
  g.props.legendValue = 1;
  g.addPoint(1, 1, QStringLiteral("Lact 1"), 40);
  g.addPoint(1, 2, QStringLiteral("Lact 2"), 60);
  QChart chart;
  g.applyTo(chart);
  auto* pie = qobject_cast<QPieSeries*>(chart.series().value(0));
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->count(), 2);
  EXPECT_EQ(pie->slices()[0]->label(), QStringLiteral("Lact 1 40"));
  EXPECT_EQ(pie->slices()[1]->brush().color(), GlobalInsight::toColor(GlobalInsight::dataStyleColour(1, 2)));
  EXPECT_TRUE(chart.axes().isEmpty());
}

TEST(GlobalInsight, AreaSetIsFilledDownToZero) {
  ensureQtApp();
  GlobalInsight g;
  g.init(1, kLineGraph, 3);
  g.set(1).fillToZero = 1;
  g.addPoint(1, 1, QString(), 5);
  g.addPoint(1, 2, QString(), 7);
  QChart chart;
  g.applyTo(chart);
  auto* area = qobject_cast<QAreaSeries*>(chart.series().value(0));
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->lowerSeries()->at(1).y(), 0.0);
  // Drawing the graph again replaces the area, and its bounding lines go
  // with it.
  QPointer<QLineSeries> upper = area->upperSeries(), lower = area->lowerSeries();
  g.applyTo(chart);
  EXPECT_TRUE(upper.isNull());
  EXPECT_TRUE(lower.isNull());
}

TEST(GlobalInsight, ZoomStepsAreTheClickPercentagesAndPopupRunsThem) {
  ensureQtApp();
  GrowthGraph g;
  growthGraph(g);
  ASSERT_EQ(g.popupItems().size(), 4u);
  EXPECT_EQ(g.popupItems()[0].text, QStringLiteral("Zoom Out"));
  EXPECT_EQ(g.popupItems()[3].text, QStringLiteral("Print Graph"));
  g.props.clickedOnPointNumber = 12;
  EXPECT_TRUE(g.takeEvent(kEventZoomIn));
  ASSERT_TRUE(g.xView().has_value());
  EXPECT_DOUBLE_EQ(g.xView()->second - g.xView()->first, 24 * 0.75);
  EXPECT_DOUBLE_EQ((g.xView()->first + g.xView()->second) / 2, 12);
  EXPECT_TRUE(g.takeEvent(kEventZoomOut));
  ASSERT_TRUE(g.xView().has_value());
  EXPECT_DOUBLE_EQ(g.xView()->second - g.xView()->first, 24 * 0.75 * 1.25);
  EXPECT_TRUE(g.takeEvent(kEventZoomOut));
  EXPECT_FALSE(g.xView().has_value());  // back to the whole range
  EXPECT_FALSE(g.takeEvent(9999));
}

TEST(GlobalInsight, ViewDrawsTheGraphAndOutlivesIt) {
  ensureQtApp();
  QChartView* view = nullptr;
  {
    GrowthGraph g;
    growthGraph(g);
    view = g.createView();
    view->resize(400, 300);
    EXPECT_EQ(view->chart()->series().size(), 3);
  }
  delete view;  // the graph went first: the view is detached, nothing dangles
}

TEST(GlobalInsight, BadPngTargetIsTold) {
  ensureQtApp();
  GlobalInsight g;
  g.init(1, kLineGraph, 1);
  QString error;
  EXPECT_FALSE(g.savePng(QStringLiteral("/nonexistent-folder/g.png"), QSize(100, 100), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent-folder/g.png")));
  EXPECT_FALSE(g.savePng(QStringLiteral("/tmp/x.png"), QSize(0, 10), &error));
}

}  // namespace

TEST(GlobalInsight, AGapBreaksALineAndIsLeftOutOfTheScale) {
  ensureQtApp();
  GlobalInsight g;
  g.init(1, kLineGraph, 1);
  g.setSetDescription(1, QStringLiteral("Animal's Mass"));
  const double values[] = {100, kGap, 140, 150, kGap};
  for (int i = 0; i < 5; ++i) g.addPoint(1, i, QString::number(i), values[i]);
  QChart chart;
  g.applyTo(chart);
  std::vector<std::vector<double>> pieces;
  for (QAbstractSeries* s : chart.series()) {
    auto* line = qobject_cast<QLineSeries*>(s);
    ASSERT_TRUE(line);
    std::vector<double> ys;
    for (const QPointF& p : line->points()) ys.push_back(p.y());
    pieces.push_back(ys);
  }
  EXPECT_EQ(pieces, (std::vector<std::vector<double>>{{100}, {140, 150}}));
  auto* y = qobject_cast<QValueAxis*>(chart.axes(Qt::Vertical).value(0));
  ASSERT_TRUE(y);
  EXPECT_FALSE(std::isnan(y->min()));
  EXPECT_GE(y->max(), 150);
}
