#include "animals/growth/growthgraph.h"

#include "common/procedure.h"
#include "core/library.h"

namespace kvr::animals {

namespace {

double valueOf(const std::optional<std::uint16_t>& v) {
  return v ? static_cast<double>(*v) : chart::kGap;
}

}  // namespace

GrowthGraph::GrowthGraph(Context& ctx, GrowthKind kind, std::uint32_t animal, QWidget* parent)
    : GraphWindow(ctx, kind == GrowthKind::Mass ? "ViewMassGrowthGraph" : "ViewHeightGrowthGraph",
                  kind == GrowthKind::Mass ? QStringLiteral("View Mass Growth Graph")
                                           : QStringLiteral("View Height Growth Graph"),
                  animal, true, parent),
      kind_(kind) {}

QString GrowthGraph::captionPrefix() const {
  return kind_ == GrowthKind::Mass ? QStringLiteral("Mass Growth Curve for: ")
                                   : QStringLiteral("Height Growth Curve for: ");
}

bool GrowthGraph::fill(const QString& caption) {
  const auto curve = gatherGrowthCurve(context(), animal(), kind_);
  if (!curve) return false;
  const bool mass = kind_ == GrowthKind::Mass;
  FramedGraph& g = graph();
  g.props.headerName = caption;
  g.props.xAxisName = QStringLiteral("Age (Months)");
  g.props.yAxisName = mass ? QStringLiteral("Kilogram") : QStringLiteral("Centimeters");
  const QString names[3] = {mass ? QStringLiteral("Maximum Mass") : QStringLiteral("Maximum Height"),
                            mass ? QStringLiteral("Animal's Mass") : QStringLiteral("Animal's Height"),
                            mass ? QStringLiteral("Minimum Mass") : QStringLiteral("Minimum Height")};
  g.clearPoints();
  for (long s = 1; s <= 3; ++s) {
    g.set(s);
    g.setSetDescription(s, names[s - 1]);
    g.setSetDatalabels(s, 0, QString(), 1, 0);
    g.setSetYAxis(s, 3, 0, 0, 0);
    auto& set = g.set(s);
    set.squareWave = set.curve = set.fill = set.fillToZero = -1;
    set.pointWidth = 66;
  }
  for (const GrowthRow& r : curve->rows) {
    const QString name = QString::number(r.age);
    g.addPoint(1, r.age, name, valueOf(r.maximum));
    g.addPoint(2, r.age, name, valueOf(r.value));
    g.addPoint(3, r.age, name, valueOf(r.minimum));
  }
  g.props.points = curve->points;
  return true;
}

namespace {

LibraryProcedure graphProcedure(const char* name, GrowthKind kind) {
  return common::modalProcedure(lib::kvr41(), name, [kind](Context& ctx, const ProcedureCall& call) {
    if (call.animal.value_or(0) == 0) return;
    GrowthGraph graph(ctx, kind, *call.animal);
    graph.run();
  });
}

const LibraryProcedure registration[] = {graphProcedure("ViewMassGrowthGraph", GrowthKind::Mass),
                                         graphProcedure("ViewHeightGrowthGraph", GrowthKind::Height)};

}  // namespace

}  // namespace kvr::animals
