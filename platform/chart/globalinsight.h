// GlobalInsight: the one graph class of the system, drawn with Qt Charts.
//
// A graph window makes its graph an object of a class derived from
// GlobalInsight; its own init() first calls GlobalInsight::init(), which sets
// the shared look (legend, data and axis styles, fonts, popup menu texts),
// and then sets what is particular to its graph. The graph's data are sets
// of points; each set is filled from rows through an item (the value, the
// point number that places it on the X axis, and the point name that labels
// it), or point by point.
//
// Property names follow the graph settings the windows are declared with
// (LEGENDPOSITION is legendPosition, and so on). Colours are 0xRRGGBB; -1
// means no colour (the data style's colour is taken).
//
// The meaning of the style codes in this class:
//   legend position  0 none, 1 top, 2 bottom, 3 left, 4 right
//   graph type       1 bar, 2 line (numeric X axis), 4 pie; a line set with
//                    fill or fill-to-zero 1 is drawn as an area
//   data style       the colour table of the sets (set s takes colour s of
//                    the style's 20)
//   axis style 29    black axes and labels on a white plot area, dotted grey
//                    grid lines
//   grid style       0 none, 1 solid, 2 dotted, 3 dashed
#pragma once

#include <QChart>
#include <QChartView>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;
class QRectF;
class QWidget;

namespace kvr::chart {

constexpr long kNoColour = -1;

enum GraphType : long { kBarGraph = 1, kLineGraph = 2, kPieGraph = 4 };

// Events of the popup menu items.
enum GraphEvent : long {
  kEventPrint = 1537,
  kEventZoomIn = 1541,
  kEventZoomOut = 1542,
  kEventCopy = 1544,
};

struct InsightPoint {
  double number = 0;  // place on the X axis
  QString name;       // label on the X axis (a slice's name in a pie)
  double value = 0;   // kGap: none (a gap in a line; its name still labels the X axis)
};

// The value of a point that has none: a line is broken there, never drawn
// through 0.
inline constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
inline bool isGap(const InsightPoint& p) {
  return p.value != p.value;
}

struct InsightSet {
  long number = 0;
  long type = 0;        // 0: the graph's type
  QString description;  // legend text
  long autoScale = 3;   // bit 1 frees the minimum, bit 2 the maximum
  double yAxisMin = 0, yAxisMax = 0, yAxisStep = 0;
  long squareWave = -1, curve = -1, fill = -1, fillToZero = -1;  // -1: the graph's
  double pointWidth = 66;
  long noDataLabels = 0;
  QString dataLabelFormat;
  long labelDataStartPosition = 1;
  long mouseMoveFormat = 0;
  long penColour = kNoColour, fillColour = kNoColour;
  long intensity = 75;
  long shadeColour = 0xFFFFFF, shadowColour = kNoColour;
  std::vector<InsightPoint> points;
};

struct InsightProperties {
  long control = 0;
  long type = kLineGraph;
  double points = 0;
  double zoom = 100;

  QString headerName, xAxisName, yAxisName;
  QString fontFamily;  // empty: the application's font

  long legendPosition = 0, legendFontHeight = 8, legendAngle = 0, legendStacked = 0;
  long legendText = 0, legendValue = 0, legendPercent = 0, legendFontStyle = 400;
  long dataStyle = 0, axisStyle = 0;
  long shadeBack = 0;
  long headerFontHeight = 8, xNameFontHeight = 8, xFontHeight = 8, yNameFontHeight = 8, yFontHeight = 8,
       dataFontHeight = 8;

  long backgroundColor = 0xFFFFFF, backgroundShadeColor = kNoColour, borderColor = kNoColour;
  long backFillColor = kNoColour, backLineColor = kNoColour;
  long lineWidth = 1, stacked = 0, fill = 0, fillToZero = 0, squareWave = 0, curve = 0;
  long depth = 0;
  long autoScale = 3;
  long xGridTicks = 0, yGridTicks = 0, autoXGridTicks = 1, autoYGridTicks = 1;
  long maxXGridTicks = 16, maxYGridTicks = 16;
  long xGridStyle = -1, yGridStyle = -1, gridLineWidth = 1;
  long xGridColor = kNoColour, yGridColor = kNoColour;
  long showXLabelsEvery = 1, showXLabelsCount = 0, spreadXLabels = 0, autoXLabels = 0;
  long showDataLabels = 0, showDataLabelsEvery = 1, showDataLabelsPercent = 0;
  long printPortrait = 0;
  long clickZoomInPercent = 25, clickZoomOutPercent = 25;
  QString clickLeft, showPointValueWhere, showPointNameWhere;
  long summariseAllSets = 0;
  QString mouseMovePointValueFormat;

  // Popup menu texts (empty until init()).
  QString zoomInText, zoomOutText, cycleSetsText, drillDownText, backUpText, graphTypeText, graphTypeBarText,
      graphTypeLineText, graphTypePieText, graphTypeGanttText, graphTypeParetoText, graphTypeTimeText, copyText,
      saveAsText, printText;

  // The point last clicked.
  double clickedOnPointNumber = 0;
  QString clickedOnPointName;
  long clickedOnSetNumber = 0;
};

// Binds a set to rows: every row that validateRecord() keeps becomes one
// point of the set.
struct InsightItem {
  long id = 0;
  long set = 0;
  std::function<long()> rowCount;
  std::function<double(long row)> value;
  std::function<double(long row)> pointNumber;  // empty: the row's place, from 1
  std::function<QString(long row)> pointName;   // empty: no name
};

struct PopupItem {
  QString text;
  QString name;
  long event = 0;
};

class GlobalInsight {
 public:
  GlobalInsight();
  virtual ~GlobalInsight();
  GlobalInsight(const GlobalInsight&) = delete;
  GlobalInsight& operator=(const GlobalInsight&) = delete;

  InsightProperties props;

  // Stores control, type and points, then sets the shared defaults.
  // Returns 0.
  virtual long init(long control, long type, double points);
  // Colours of a set; -1 takes the colour from the data style (the shade:
  // white); the intensity is stored.
  virtual void setSetColors(long set, long pen, long fill, long intensity, long shade, long shadow);
  // The colour that replaces a set's colour when drawn (-1: none). Writes
  // the trace line "xxx GlobalInsight.GetOverrideColor pSet=<set> pType=<type>".
  virtual long getOverrideColor(long set, long type);
  // Refills the sets from their items.
  virtual void reset(bool force = false);
  // Non-zero leaves the row out of the item's set.
  virtual long validateRecord(long item, long row);
  // Draws the graph into its view, if it has one.
  virtual void draw();

  // Style kind 1 sets the data style (and gives every set its colours
  // again), kind 2 the axis style.
  void setStyle(long value, long kind);

  bool getSet(long set) const;
  void addSetQ(long set);
  InsightSet& set(long set);  // adds the set when it is missing
  const std::map<long, InsightSet>& sets() const { return sets_; }
  void setSetType(long set, long type);
  void setSetYAxis(long set, long autoScale, double minimum, double maximum, double step);
  void setSetDescription(long set, const QString& text);
  void setSetDatalabels(long set, long noDataLabels, const QString& format, long startPosition, long mouseMoveFormat);
  void setMouseMoveParameters(long summariseAllSets, const QString& valueFormat);

  void addItem(InsightItem item);
  void clearItems() { items_.clear(); }
  void addPoint(long set, double number, const QString& name, double value);
  void clearPoints();

  // The graph's own table of override colours (type: the set's graph type).
  void setOverrideColor(long set, long type, long colour);

  // Popup menu: items in the order added; choosing one runs takeEvent().
  void addPopupItem(const QString& text, const QString& name, long event);
  const std::vector<PopupItem>& popupItems() const { return popup_; }
  // Zoom in, zoom out, copy and print; true when the event was the graph's.
  bool takeEvent(long event);

  // Zoom of the X range around a point number, in steps of the click
  // zoom percentages; zoomOut() goes back towards the whole range.
  void zoomIn(std::optional<double> around = std::nullopt);
  void zoomOut();
  std::optional<std::pair<double, double>> xView() const { return xView_; }

  // Fills a chart with the graph's sets, axes, texts, legend and colours.
  void applyTo(QChart& chart);
  // A view of the graph (the window shows it); the graph draws into it.
  QChartView* createView(QWidget* parent = nullptr);
  // The graph drawn headless into an image or a PNG file.
  QImage render(const QSize& size);
  bool savePng(const QString& path, const QSize& size, QString* error = nullptr);
  void paint(QPainter& painter, const QRectF& target);
  void print(QPrinter& printer);
  void copyToClipboard(const QSize& size = QSize(800, 600));

  // The colour of set `set` in data style `style` (0xRRGGBB).
  static long dataStyleColour(long style, long set);
  static QColor toColor(long colour);
  // Sends "[ISG] " and the text to the debug output (the logging category
  // "kvr.chart.trace"), or to the sink when one is set.
  static void trace(const QString& text);
  static void setTraceSink(std::function<void(const QString&)> sink);

 private:
  friend class GraphView;
  void pointClicked(long set, double number, const QString& name);

  std::map<long, InsightSet> sets_;
  std::vector<InsightItem> items_;
  std::map<std::pair<long, long>, long> overrides_;
  std::vector<PopupItem> popup_;
  std::optional<std::pair<double, double>> xView_;
  QPointer<QChartView> view_;
};

}  // namespace kvr::chart
