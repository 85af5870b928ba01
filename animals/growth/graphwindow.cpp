#include "animals/growth/graphwindow.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/tableuse.h"
#include "core/errors.h"
#include "tables/ADMAST99.h"
#include "ui/qtext.h"

namespace kvr::animals {

long FramedGraph::init(long control, long type, double points) {
  const long result = GlobalInsight::init(control, type, points);
  props.legendText = props.legendValue = props.legendPercent = props.legendAngle = 0;
  props.backgroundColor = 0xC0C0C0;
  props.backgroundShadeColor = chart::kNoColour;
  props.borderColor = 0x000000;
  props.backFillColor = 0xFFFFFF;
  props.backLineColor = 0x000000;
  props.shadeBack = 1;
  props.depth = 0;
  props.lineWidth = 2;
  props.stacked = props.fill = props.fillToZero = props.squareWave = props.curve = 0;
  props.xGridTicks = 12;
  props.autoXGridTicks = 1;
  props.maxXGridTicks = 16;
  props.xGridStyle = 2;
  props.xGridColor = 0x000000;
  props.autoXLabels = 0;
  props.spreadXLabels = 1;
  props.showXLabelsEvery = 2;
  props.yGridTicks = 5;
  props.autoYGridTicks = 0;
  props.maxYGridTicks = 16;
  props.yGridStyle = 2;
  props.yGridColor = 0x000000;
  props.gridLineWidth = 1;
  props.autoScale = 3;
  props.printPortrait = 0;
  props.clickZoomInPercent = props.clickZoomOutPercent = 25;
  props.clickLeft = QStringLiteral("Nothing");
  props.showPointValueWhere = props.showPointNameWhere = QStringLiteral("Nowhere");
  setMouseMoveParameters(1, QString());
  addPopupItem(props.zoomOutText, QStringLiteral("ZoomOut"), chart::kEventZoomOut);
  addPopupItem(props.zoomInText, QStringLiteral("ZoomIn"), chart::kEventZoomIn);
  if (copyItem_) addPopupItem(props.copyText, QStringLiteral("Copy"), chart::kEventCopy);
  addPopupItem(props.printText, QStringLiteral("Print"), chart::kEventPrint);
  return result;
}

GraphWindow::GraphWindow(Context& ctx, std::string procedure, const QString& designCaption, std::uint32_t animal,
                         bool copyItem, QWidget* parent)
    : ui::Window(ctx, std::move(procedure), parent), graph_(copyItem), animal_(animal) {
  setWindowTitle(designCaption);
  auto* v = new QVBoxLayout(this);
  top_ = new QHBoxLayout;
  v->addLayout(top_);
  graph_.init(1, chart::kLineGraph, 1.0);
  view_ = graph_.createView(this);
  view_->setObjectName(QStringLiteral("INSIGHT"));
  view_->setMinimumSize(640, 400);
  v->addWidget(view_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* close = new QPushButton(QStringLiteral("  Cl&ose"), this);
  close->setToolTip(QStringLiteral("Close the Lactation Graph Window"));
  connect(close, &QPushButton::clicked, this, [this] { finish(ui::RequestCompleted); });
  row->addWidget(close);
  v->addLayout(row);
}

bool GraphWindow::opening() {
  if (animal_ == 0) return false;
  QString caption = captionPrefix();
  {
    common::Use<db::ADMAST99> animals(context());
    animals.rec().ANIMNUMB = animal_;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      messageBox("Warning", "Unable to read Animal record:\r" + std::string(rtrimView(animals->errorText())),
                 Icon::Information);
      return false;
    }
    caption += ui::toQ(rtrimView(animals.rec().IDENNUMB.view()));
    const std::string name(rtrimView(animals.rec().NAME.view()));
    if (!name.empty()) caption += QStringLiteral(" - ") + ui::toQ(name);
  }
  setWindowTitle(caption);
  if (!fill(caption)) return false;
  graph_.draw();
  return true;
}

}  // namespace kvr::animals
