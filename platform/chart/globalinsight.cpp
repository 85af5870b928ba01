#include "chart/globalinsight.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

Q_LOGGING_CATEGORY(kvrChartTrace, "kvr.chart.trace", QtInfoMsg)

namespace kvr::chart {

namespace {

std::function<void(const QString&)>& traceSink() {
  static std::function<void(const QString&)> sink;
  return sink;
}

// Data style 1: the shared default of the system.
constexpr long kStyle1[20] = {0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B, 0xE377C2,
                              0x7F7F7F, 0xBCBD22, 0x17BECF, 0xAEC7E8, 0xFF9896, 0x98DF8A, 0xFFBB78,
                              0xC5B0D5, 0xC49C94, 0xF7B6D2, 0xC7C7C7, 0xDBDB8D, 0x9EDAE5};
// Data style 3: the bar charts of the test-day synopses.
constexpr long kStyle3[20] = {0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x2C4D75,
                              0x772C2A, 0x5F7530, 0x4D3B62, 0x276A7C, 0xB65708, 0x729ACA, 0xCD7371,
                              0xAFC97A, 0x9983B5, 0x6FBDD1, 0xF9AB6B, 0x3A679C, 0x9F3B38};
// Data style 4: the clustered bars of the ten-test graphs.
constexpr long kStyle4[20] = {0x1D6495, 0x244A9B, 0xE9A521, 0xE99221, 0x2B5775, 0x30487A, 0xB78D3C,
                              0xB7813C, 0x478FC2, 0x4D74C5, 0x7FB2D6, 0x8299D2, 0xF2C978, 0xF2BE78,
                              0x6C8FA8, 0x7382AC, 0xD4B67C, 0xD4AC7C, 0x9CC2DE, 0xA0B4E0};

QFont fontOf(const InsightProperties& p, long height, bool bold = false) {
  QFont f = p.fontFamily.isEmpty() ? QGuiApplication::font() : QFont(p.fontFamily);
  f.setPointSize(static_cast<int>(height > 0 ? height : 8));
  f.setBold(bold);
  return f;
}

Qt::PenStyle gridPenStyle(long style) {
  switch (style) {
    case 0:
      return Qt::NoPen;
    case 1:
      return Qt::SolidLine;
    case 3:
      return Qt::DashLine;
    default:
      return Qt::DotLine;
  }
}

long effective(long setValue, long graphValue) {
  return (setValue == 0 || setValue == 1) ? setValue : graphValue;
}

}  // namespace

// ------------------------------------------------------------------ the view

class GraphView : public QChartView {
 public:
  GraphView(GlobalInsight* graph, QWidget* parent) : QChartView(new QChart, parent), graph_(graph) {
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
  }
  void detach() { graph_ = nullptr; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!graph_ || graph_->popupItems().empty()) return;
    QMenu menu(this);
    for (const PopupItem& item : graph_->popupItems()) {
      QAction* action = menu.addAction(item.text);
      action->setObjectName(item.name);
      action->setData(QVariant::fromValue<qlonglong>(item.event));
    }
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && graph_) graph_->takeEvent(static_cast<long>(chosen->data().toLongLong()));
  }

 private:
  GlobalInsight* graph_;
};

// ---------------------------------------------------------------- the graph

GlobalInsight::GlobalInsight() = default;

GlobalInsight::~GlobalInsight() {
  if (auto* view = dynamic_cast<GraphView*>(view_.data())) view->detach();
}

long GlobalInsight::init(long control, long type, double points) {
  props.control = control;
  props.type = type;
  props.points = points;
  props.zoom = 100;

  props.legendPosition = 2;
  props.legendFontHeight = 8;
  props.legendAngle = 0;
  props.legendStacked = 0;
  setStyle(1, 1);
  setStyle(29, 2);
  props.shadeBack = 0;
  props.headerFontHeight = 12;
  props.xNameFontHeight = 8;
  props.xFontHeight = 8;
  props.yNameFontHeight = 8;
  props.yFontHeight = 8;
  props.dataFontHeight = 8;

  props.zoomInText = QStringLiteral("Zoom In");
  props.zoomOutText = QStringLiteral("Zoom Out");
  props.cycleSetsText = QStringLiteral("Cycle Sets");
  props.drillDownText = QStringLiteral("Drill Down");
  props.backUpText = QStringLiteral("Back Up");
  props.graphTypeText = QStringLiteral("Graph Type");
  props.graphTypeBarText = QStringLiteral("Bar");
  props.graphTypeLineText = QStringLiteral("Line");
  props.graphTypePieText = QStringLiteral("Pie");
  props.graphTypeGanttText = QStringLiteral("Gantt");
  props.graphTypeParetoText = QStringLiteral("Pareto");
  props.graphTypeTimeText = QStringLiteral("Time");
  props.copyText = QStringLiteral("Copy");
  props.saveAsText = QStringLiteral("Save As...");
  props.printText = QStringLiteral("Print Graph");
  return 0;
}

void GlobalInsight::setSetColors(long setNumber, long pen, long fill, long intensity, long shade, long shadow) {
  InsightSet& s = set(setNumber);
  const long styleColour = dataStyleColour(props.dataStyle, setNumber);
  s.penColour = pen == kNoColour ? styleColour : pen;
  s.fillColour = fill == kNoColour ? styleColour : fill;
  s.intensity = intensity;
  s.shadeColour = shade == kNoColour ? 0xFFFFFF : shade;
  s.shadowColour = shadow == kNoColour ? static_cast<long>(toColor(s.fillColour).darker(150).rgb() & 0xFFFFFF) : shadow;
}

long GlobalInsight::getOverrideColor(long setNumber, long type) {
  trace(QStringLiteral("xxx GlobalInsight.GetOverrideColor pSet=%1 pType=%2").arg(setNumber).arg(type));
  const auto it = overrides_.find({setNumber, type});
  return it == overrides_.end() ? kNoColour : it->second;
}

void GlobalInsight::reset(bool) {
  clearPoints();
  double highest = 0;
  for (const InsightItem& item : items_) {
    const long rows = item.rowCount ? item.rowCount() : 0;
    for (long row = 0; row < rows; ++row) {
      if (validateRecord(item.id, row) != 0) continue;
      const double number = item.pointNumber ? item.pointNumber(row) : static_cast<double>(row + 1);
      const QString name = item.pointName ? item.pointName(row) : QString();
      addPoint(item.set, number, name, item.value ? item.value(row) : 0.0);
      highest = std::max(highest, number);
    }
  }
  if (!items_.empty()) props.points = highest;
  xView_.reset();
}

long GlobalInsight::validateRecord(long, long) {
  return 0;
}

void GlobalInsight::draw() {
  if (view_) applyTo(*view_->chart());
}

void GlobalInsight::setStyle(long value, long kind) {
  if (kind == 1) {
    props.dataStyle = value;
    for (auto& [number, s] : sets_) setSetColors(number, kNoColour, kNoColour, s.intensity, 0xFFFFFF, kNoColour);
  } else if (kind == 2) {
    props.axisStyle = value;
    if (value == 29) {
      props.backFillColor = 0xFFFFFF;
      props.backLineColor = 0x000000;
      props.xGridStyle = 2;
      props.yGridStyle = 2;
      props.xGridColor = 0xA0A0A0;
      props.yGridColor = 0xA0A0A0;
    }
  }
}

bool GlobalInsight::getSet(long setNumber) const {
  return sets_.count(setNumber) > 0;
}

void GlobalInsight::addSetQ(long setNumber) {
  if (getSet(setNumber)) return;
  InsightSet s;
  s.number = setNumber;
  s.autoScale = props.autoScale;
  sets_[setNumber] = s;
  setSetColors(setNumber, kNoColour, kNoColour, 75, 0xFFFFFF, kNoColour);
}

InsightSet& GlobalInsight::set(long setNumber) {
  if (!getSet(setNumber)) addSetQ(setNumber);
  return sets_.at(setNumber);
}

void GlobalInsight::setSetType(long setNumber, long type) {
  set(setNumber).type = type;
}

void GlobalInsight::setSetYAxis(long setNumber, long autoScale, double minimum, double maximum, double step) {
  InsightSet& s = set(setNumber);
  s.autoScale = autoScale;
  s.yAxisMin = minimum;
  s.yAxisMax = maximum;
  s.yAxisStep = step;
}

void GlobalInsight::setSetDescription(long setNumber, const QString& text) {
  set(setNumber).description = text;
}

void GlobalInsight::setSetDatalabels(long setNumber, long noDataLabels, const QString& format, long startPosition,
                                     long mouseMoveFormat) {
  InsightSet& s = set(setNumber);
  s.noDataLabels = noDataLabels;
  s.dataLabelFormat = format;
  s.labelDataStartPosition = startPosition;
  s.mouseMoveFormat = mouseMoveFormat;
}

void GlobalInsight::setMouseMoveParameters(long summariseAllSets, const QString& valueFormat) {
  props.summariseAllSets = summariseAllSets;
  props.mouseMovePointValueFormat = valueFormat;
}

void GlobalInsight::addItem(InsightItem item) {
  set(item.set);
  items_.push_back(std::move(item));
}

void GlobalInsight::addPoint(long setNumber, double number, const QString& name, double value) {
  set(setNumber).points.push_back(InsightPoint{number, name, value});
}

void GlobalInsight::clearPoints() {
  for (auto& [number, s] : sets_) s.points.clear();
}

void GlobalInsight::setOverrideColor(long setNumber, long type, long colour) {
  overrides_[{setNumber, type}] = colour;
}

void GlobalInsight::addPopupItem(const QString& text, const QString& name, long event) {
  popup_.push_back(PopupItem{text, name, event});
}

bool GlobalInsight::takeEvent(long event) {
  switch (event) {
    case kEventZoomIn:
      zoomIn(props.clickedOnPointNumber != 0 ? std::optional<double>(props.clickedOnPointNumber) : std::nullopt);
      draw();
      return true;
    case kEventZoomOut:
      zoomOut();
      draw();
      return true;
    case kEventCopy:
      copyToClipboard(view_ ? view_->size() : QSize(800, 600));
      return true;
    case kEventPrint: {
      QPrinter printer(QPrinter::HighResolution);
      QPrintDialog dialog(&printer, view_);
      if (dialog.exec() == QDialog::Accepted) print(printer);
      return true;
    }
    default:
      return false;
  }
}

namespace {

// The X range of all points: point numbers (lines) or category places (bars).
std::pair<double, double> fullRange(const std::map<long, InsightSet>& sets, double points) {
  double lo = std::numeric_limits<double>::max();
  double hi = std::numeric_limits<double>::lowest();
  for (const auto& [n, s] : sets)
    for (const InsightPoint& p : s.points) {
      lo = std::min(lo, p.number);
      hi = std::max(hi, p.number);
    }
  if (lo > hi) return {0, std::max(1.0, points)};
  lo = std::min(lo, 0.0);
  hi = std::max(hi, points);
  if (hi <= lo) hi = lo + 1;
  return {lo, hi};
}

}  // namespace

void GlobalInsight::zoomIn(std::optional<double> around) {
  const auto full = fullRange(sets_, props.points);
  const auto now = xView_.value_or(full);
  const double width = (now.second - now.first) * (1.0 - props.clickZoomInPercent / 100.0);
  if (width <= 0) return;
  const double centre = around.value_or((now.first + now.second) / 2);
  double lo = centre - width / 2;
  lo = std::clamp(lo, full.first, full.second - width);
  xView_ = std::make_pair(lo, lo + width);
  props.zoom = 100.0 * (full.second - full.first) / width;
}

void GlobalInsight::zoomOut() {
  if (!xView_) return;
  const auto full = fullRange(sets_, props.points);
  const double width = (xView_->second - xView_->first) * (1.0 + props.clickZoomOutPercent / 100.0);
  if (width >= full.second - full.first) {
    xView_.reset();
    props.zoom = 100;
    return;
  }
  const double centre = (xView_->first + xView_->second) / 2;
  const double lo = std::clamp(centre - width / 2, full.first, full.second - width);
  xView_ = std::make_pair(lo, lo + width);
  props.zoom = 100.0 * (full.second - full.first) / width;
}

void GlobalInsight::pointClicked(long setNumber, double number, const QString& name) {
  props.clickedOnSetNumber = setNumber;
  props.clickedOnPointNumber = number;
  props.clickedOnPointName = name;
}

void GlobalInsight::applyTo(QChart& chart) {
  chart.removeAllSeries();
  for (QAbstractAxis* axis : chart.axes()) {
    chart.removeAxis(axis);
    delete axis;
  }
  chart.setAnimationOptions(QChart::NoAnimation);

  // Texts, background and frame.
  chart.setTitle(props.headerName);
  chart.setTitleFont(fontOf(props, props.headerFontHeight, true));
  chart.setTitleBrush(QBrush(Qt::black));
  const QColor background = props.backgroundColor == kNoColour ? QColor(Qt::white) : toColor(props.backgroundColor);
  if (props.shadeBack && props.backgroundShadeColor != kNoColour) {
    QLinearGradient g(0, 0, 0, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, background);
    g.setColorAt(1, toColor(props.backgroundShadeColor));
    chart.setBackgroundBrush(g);
  } else {
    chart.setBackgroundBrush(background);
  }
  chart.setBackgroundPen(props.borderColor == kNoColour ? QPen(Qt::NoPen) : QPen(toColor(props.borderColor)));
  chart.setBackgroundRoundness(0);
  if (chart.layout()) chart.layout()->setContentsMargins(0, 0, 0, 0);
  chart.setPlotAreaBackgroundVisible(props.backFillColor != kNoColour);
  if (props.backFillColor != kNoColour) chart.setPlotAreaBackgroundBrush(toColor(props.backFillColor));

  // Legend.
  QLegend* legend = chart.legend();
  legend->setFont(fontOf(props, props.legendFontHeight, props.legendFontStyle >= 700));
  legend->setLabelColor(Qt::black);
  switch (props.legendPosition) {
    case 1:
      legend->setAlignment(Qt::AlignTop);
      break;
    case 2:
      legend->setAlignment(Qt::AlignBottom);
      break;
    case 3:
      legend->setAlignment(Qt::AlignLeft);
      break;
    case 4:
      legend->setAlignment(Qt::AlignRight);
      break;
    default:
      break;
  }
  legend->setVisible(props.legendPosition >= 1 && props.legendPosition <= 4);

  const bool labelsOn = props.showDataLabels != 0;
  const QFont dataFont = fontOf(props, props.dataFontHeight);

  // Pie: the first set's points are the slices.
  auto typeOf = [&](const InsightSet& s) { return s.type != 0 ? s.type : props.type; };
  for (auto& [number, s] : sets_) {
    if (typeOf(s) != kPieGraph) continue;
    auto* pie = new QPieSeries;
    long slice = 0;
    double sum = 0;
    for (const InsightPoint& p : s.points) sum += p.value;
    for (const InsightPoint& p : s.points) {
      ++slice;
      QString text = props.legendText || props.legendValue ? QString() : p.name;
      if (props.legendText) text = p.name;
      if (props.legendValue) text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(p.value);
      if (props.legendPercent && sum > 0) text += QStringLiteral(" (%1%)").arg(p.value * 100 / sum, 0, 'f', 1);
      QPieSlice* sl = pie->append(text, p.value);
      long colour = getOverrideColor(slice, kPieGraph);
      if (colour == kNoColour) colour = dataStyleColour(props.dataStyle, slice);
      sl->setBrush(toColor(colour));
      sl->setLabelFont(dataFont);
      sl->setLabelVisible(labelsOn && !s.noDataLabels);
      if (props.showDataLabelsPercent)
        sl->setLabel(QStringLiteral("%1%").arg(sum > 0 ? p.value * 100 / sum : 0.0, 0, 'f', 1));
    }
    chart.addSeries(pie);
    if (props.legendText == 0 && props.legendValue == 0 && s.description.isEmpty()) legend->setVisible(false);
    return;  // a pie has no axes and no other sets
  }

  // Categories (bars) or point numbers (lines) on X.
  bool anyBar = false;
  std::set<double> numbers;
  std::map<double, QString> names;
  for (const auto& [number, s] : sets_) {
    if (typeOf(s) == kBarGraph) anyBar = true;
    for (const InsightPoint& p : s.points) {
      numbers.insert(p.number);
      if (!names.count(p.number) || names[p.number].isEmpty()) names[p.number] = p.name;
    }
  }
  std::vector<double> ordered(numbers.begin(), numbers.end());
  auto categoryIndex = [&](double number) {
    return static_cast<double>(std::lower_bound(ordered.begin(), ordered.end(), number) - ordered.begin());
  };

  QAbstractAxis* xAxis = nullptr;
  if (anyBar) {
    auto* axis = new QBarCategoryAxis;
    QStringList categories;
    for (double n : ordered) {
      QString name = names[n].isEmpty() ? QString::number(n) : names[n];
      while (categories.contains(name)) name += u' ';
      categories << name;
    }
    axis->append(categories);
    if (xView_ && !categories.isEmpty()) {
      const int first = std::clamp(static_cast<int>(std::ceil(categoryIndex(xView_->first))), 0,
                                   static_cast<int>(categories.size()) - 1);
      const int last =
          std::clamp(static_cast<int>(categoryIndex(xView_->second)), first, static_cast<int>(categories.size()) - 1);
      axis->setRange(categories[first], categories[last]);
    }
    xAxis = axis;
  } else {
    const auto full = fullRange(sets_, props.points);
    const auto view = xView_.value_or(full);
    bool named = false;
    for (const auto& [n, name] : names) named = named || !name.isEmpty();
    if (named) {
      auto* axis = new QCategoryAxis;
      axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
      axis->setStartValue(view.first);
      const long every = std::max(1L, props.showXLabelsEvery);
      long k = 0;
      for (double n : ordered) {
        if (k++ % every != 0 || n < view.first || n > view.second) continue;
        QString name = names[n];
        while (axis->categoriesLabels().contains(name)) name += u' ';
        axis->append(name, n);
      }
      axis->setRange(view.first, view.second);
      xAxis = axis;
    } else {
      auto* axis = new QValueAxis;
      axis->setRange(view.first, view.second);
      if (!props.autoXGridTicks && props.xGridTicks > 0)
        axis->setTickCount(static_cast<int>(std::min(props.xGridTicks, props.maxXGridTicks)) + 1);
      axis->setLabelFormat(QStringLiteral("%g"));
      xAxis = axis;
    }
  }

  // Y range: fixed ends from the sets unless their scale frees them.
  double dataMin = 0, dataMax = 0;
  bool anyData = false;
  bool freeMin = sets_.empty(), freeMax = sets_.empty();
  double fixedMin = std::numeric_limits<double>::max(), fixedMax = std::numeric_limits<double>::lowest();
  for (const auto& [number, s] : sets_) {
    for (const InsightPoint& p : s.points) {
      if (isGap(p)) continue;
      dataMin = anyData ? std::min(dataMin, p.value) : p.value;
      dataMax = anyData ? std::max(dataMax, p.value) : p.value;
      anyData = true;
    }
    if (s.autoScale & 1)
      freeMin = true;
    else
      fixedMin = std::min(fixedMin, s.yAxisMin);
    if (s.autoScale & 2)
      freeMax = true;
    else
      fixedMax = std::max(fixedMax, s.yAxisMax);
  }
  auto* yAxis = new QValueAxis;
  const double yLo = freeMin ? std::min(0.0, dataMin) : fixedMin;
  double yHi = freeMax ? (anyData ? dataMax : 1.0) : fixedMax;
  if (yHi <= yLo) yHi = yLo + 1;
  yAxis->setRange(yLo, yHi);
  if (freeMin || freeMax) yAxis->applyNiceNumbers();
  if (!props.autoYGridTicks && props.yGridTicks > 0)
    yAxis->setTickCount(static_cast<int>(std::min(props.yGridTicks, props.maxYGridTicks)) + 1);
  yAxis->setLabelFormat(QStringLiteral("%g"));

  // Axis look.
  const QColor lineColour = props.backLineColor == kNoColour ? QColor(Qt::black) : toColor(props.backLineColor);
  auto styleAxis = [&](QAbstractAxis* axis, long nameHeight, long labelHeight, long gridStyle, long gridColour,
                       const QString& title) {
    axis->setTitleText(title);
    axis->setTitleFont(fontOf(props, nameHeight));
    axis->setTitleBrush(QBrush(Qt::black));
    axis->setLabelsFont(fontOf(props, labelHeight));
    axis->setLabelsColor(Qt::black);
    axis->setLinePen(QPen(lineColour, 1));
    QPen grid(gridColour == kNoColour ? QColor(0xA0, 0xA0, 0xA0) : toColor(gridColour));
    grid.setStyle(gridPenStyle(gridStyle));
    grid.setWidth(static_cast<int>(std::max(1L, props.gridLineWidth)));
    axis->setGridLinePen(grid);
    axis->setGridLineVisible(gridStyle != 0);
  };
  styleAxis(xAxis, props.xNameFontHeight, props.xFontHeight, props.xGridStyle, props.xGridColor, props.xAxisName);
  styleAxis(yAxis, props.yNameFontHeight, props.yFontHeight, props.yGridStyle, props.yGridColor, props.yAxisName);
  if (anyBar) xAxis->setGridLineVisible(false);
  chart.addAxis(xAxis, Qt::AlignBottom);
  chart.addAxis(yAxis, Qt::AlignLeft);

  // Bars: one bar set per data set, side by side (or stacked).
  QAbstractBarSeries* bars = nullptr;
  for (auto& [number, s] : sets_) {
    if (typeOf(s) != kBarGraph) continue;
    if (!bars) {
      bars = props.stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                           : static_cast<QAbstractBarSeries*>(new QBarSeries);
      bars->setBarWidth(std::clamp(s.pointWidth / 100.0, 0.1, 1.0));
      bars->setLabelsVisible(labelsOn);
      bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    }
    auto* barSet = new QBarSet(s.description);
    std::vector<double> values(ordered.size(), 0.0);
    for (const InsightPoint& p : s.points) values[static_cast<size_t>(categoryIndex(p.number))] = p.value;
    for (double v : values) barSet->append(v);
    long colour = getOverrideColor(number, kBarGraph);
    barSet->setBrush(toColor(colour == kNoColour ? s.fillColour : colour));
    barSet->setPen(QPen(toColor(s.shadowColour)));
    barSet->setLabelFont(dataFont);
    barSet->setLabelColor(Qt::black);
    bars->append(barSet);
  }
  if (bars) {
    chart.addSeries(bars);
    bars->attachAxis(xAxis);
    bars->attachAxis(yAxis);
    const auto markers = legend->markers(bars);
    int k = 0;
    for (auto& [number, s] : sets_)
      if (typeOf(s) == kBarGraph && k < markers.size()) markers[k++]->setVisible(!s.description.isEmpty());
    const long firstSet = sets_.empty() ? 0 : sets_.begin()->first;
    QObject::connect(
        bars, &QAbstractBarSeries::clicked, bars, [this, ordered, names, firstSet, bars](int index, QBarSet* barSet) {
          const long setNumber = firstSet + bars->barSets().indexOf(barSet);
          const double number =
              index >= 0 && index < static_cast<int>(ordered.size()) ? ordered[static_cast<size_t>(index)] : 0;
          pointClicked(setNumber, number, names.count(number) ? names.at(number) : QString());
        });
  }

  // Lines and areas.
  for (auto& [number, s] : sets_) {
    if (typeOf(s) != kLineGraph) continue;
    const bool curve = effective(s.curve, props.curve) == 1;
    const bool square = effective(s.squareWave, props.squareWave) == 1;
    const bool area = effective(s.fill, props.fill) == 1 || effective(s.fillToZero, props.fillToZero) == 1;
    std::vector<InsightPoint> pts = s.points;
    std::stable_sort(pts.begin(), pts.end(),
                     [](const InsightPoint& a, const InsightPoint& b) { return a.number < b.number; });
    // A gap ends the line; the points after it start another piece of the
    // same set (drawn alike, one legend entry).
    std::vector<std::vector<InsightPoint>> pieces(1);
    for (const InsightPoint& p : pts) {
      if (!isGap(p))
        pieces.back().push_back(p);
      else if (!area && !pieces.back().empty())
        pieces.emplace_back();
    }
    if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
    auto lineOf = [&](const std::vector<InsightPoint>& piece) {
      QLineSeries* l = curve && !square ? new QSplineSeries : new QLineSeries;
      double previous = std::numeric_limits<double>::quiet_NaN();
      for (const InsightPoint& p : piece) {
        const double x = anyBar ? categoryIndex(p.number) : p.number;
        if (square && !std::isnan(previous)) l->append(x, previous);
        l->append(x, p.value);
        previous = p.value;
      }
      return l;
    };
    QLineSeries* line = lineOf(pieces.front());
    line->setName(s.description);
    long colour = getOverrideColor(number, kLineGraph);
    const QColor pen = toColor(colour == kNoColour ? s.penColour : colour);
    QPen linePen(pen);
    linePen.setWidth(static_cast<int>(std::max(1L, props.lineWidth)));
    QAbstractSeries* series = line;
    if (area) {
      auto* lower = new QLineSeries;
      for (const QPointF& p : line->points()) lower->append(p.x(), 0);
      auto* areaSeries = new QAreaSeries(line, lower);
      // The area does not own its bounding lines: they go with it.
      line->setParent(areaSeries);
      lower->setParent(areaSeries);
      areaSeries->setName(s.description);
      QColor fill = toColor(colour == kNoColour ? s.fillColour : colour);
      fill.setAlphaF(std::clamp(s.intensity, 0L, 100L) / 100.0);
      areaSeries->setBrush(fill);
      areaSeries->setPen(linePen);
      areaSeries->setPointLabelsVisible(labelsOn && !s.noDataLabels);
      areaSeries->setPointLabelsFont(dataFont);
      series = areaSeries;
    } else {
      line->setPen(linePen);
      line->setPointLabelsVisible(labelsOn && !s.noDataLabels);
      line->setPointLabelsFont(dataFont);
      line->setPointLabelsColor(Qt::black);
      line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    }
    chart.addSeries(series);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    for (QLegendMarker* marker : legend->markers(series)) marker->setVisible(!s.description.isEmpty());
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      QLineSeries* piece = lineOf(pieces[k]);
      piece->setName(s.description);
      piece->setPen(linePen);
      piece->setPointLabelsVisible(labelsOn && !s.noDataLabels);
      piece->setPointLabelsFont(dataFont);
      piece->setPointLabelsColor(Qt::black);
      piece->setPointLabelsFormat(QStringLiteral("@yPoint"));
      chart.addSeries(piece);
      piece->attachAxis(xAxis);
      piece->attachAxis(yAxis);
      for (QLegendMarker* marker : legend->markers(piece)) marker->setVisible(false);
    }
    const long setNumber = number;
    QObject::connect(line, &QXYSeries::clicked, line, [this, setNumber, names, ordered, anyBar](const QPointF& at) {
      double nearest = at.x();
      if (anyBar) {
        const long i = std::lround(at.x());
        nearest = i >= 0 && i < static_cast<long>(ordered.size()) ? ordered[static_cast<size_t>(i)] : at.x();
      } else if (!ordered.empty()) {
        nearest = *std::min_element(ordered.begin(), ordered.end(),
                                    [&](double a, double b) { return std::abs(a - at.x()) < std::abs(b - at.x()); });
      }
      pointClicked(setNumber, nearest, names.count(nearest) ? names.at(nearest) : QString());
    });
  }
}

QChartView* GlobalInsight::createView(QWidget* parent) {
  auto* view = new GraphView(this, parent);
  if (auto* old = dynamic_cast<GraphView*>(view_.data())) old->detach();
  view_ = view;
  applyTo(*view->chart());
  return view;
}

void GlobalInsight::paint(QPainter& painter, const QRectF& target) {
  QGraphicsScene scene;
  auto* c = new QChart;
  scene.addItem(c);
  c->setGeometry(QRectF(QPointF(0, 0), target.size()));
  applyTo(*c);
  // Let the chart lay out its legend, axes and plot area before drawing.
  c->setGeometry(QRectF(QPointF(0, 0), target.size()));
  QCoreApplication::sendPostedEvents();
  if (c->layout()) c->layout()->activate();
  scene.setSceneRect(QRectF(QPointF(0, 0), target.size()));
  scene.render(&painter, target, QRectF(QPointF(0, 0), target.size()));
}

QImage GlobalInsight::render(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return image;
}

bool GlobalInsight::savePng(const QString& path, const QSize& size, QString* error) {
  if (size.width() <= 0 || size.height() <= 0) {
    if (error) *error = QStringLiteral("The graph size %1 x %2 is not valid.").arg(size.width()).arg(size.height());
    return false;
  }
  const QImage image = render(size);
  if (!image.save(path, "PNG")) {
    if (error) *error = QStringLiteral("Cannot write the file \"%1\".").arg(path);
    return false;
  }
  return true;
}

void GlobalInsight::print(QPrinter& printer) {
  printer.setPageOrientation(props.printPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
  QPainter painter;
  if (!painter.begin(&printer)) return;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  // Drawn at screen size, scaled to the page.
  const QSizeF logical(1100, 1100 * page.height() / page.width());
  painter.scale(page.width() / logical.width(), page.height() / logical.height());
  paint(painter, QRectF(QPointF(0, 0), logical));
  painter.end();
}

void GlobalInsight::copyToClipboard(const QSize& size) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setImage(render(size));
}

long GlobalInsight::dataStyleColour(long style, long setNumber) {
  const long index = ((setNumber - 1) % 20 + 20) % 20;
  switch (style) {
    case 3:
      return kStyle3[index];
    case 4:
      return kStyle4[index];
    case 1:
    case 0:
      return kStyle1[index];
    default: {
      // The other styles: the default colours turned round the colour wheel.
      QColor c = toColor(kStyle1[index]);
      c = QColor::fromHsv((c.hsvHue() + static_cast<int>(style) * 23) % 360, c.hsvSaturation(), c.value());
      return static_cast<long>(c.rgb() & 0xFFFFFF);
    }
  }
}

QColor GlobalInsight::toColor(long colour) {
  if (colour == kNoColour) return QColor();
  return QColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>(colour & 0xFF));
}

void GlobalInsight::trace(const QString& text) {
  const QString line = QStringLiteral("[ISG] ") + text.trimmed();
  if (traceSink())
    traceSink()(line);
  else
    qCDebug(kvrChartTrace).noquote() << line;
}

void GlobalInsight::setTraceSink(std::function<void(const QString&)> sink) {
  traceSink() = std::move(sink);
}

}  // namespace kvr::chart
