#include "animals/growth/lactationgraph.h"

#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/procedure.h"
#include "common/tableuse.h"
#include "core/errors.h"
#include "core/library.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADCDSC99.h"
#include "tables/ADMAST99.h"
#include "tables/ADWGHT99.h"

namespace kvr::animals {

namespace {

void warn(const std::string& text) {
  messageBox("Warning", text, Icon::Information);
}

}  // namespace

LactationGraph::LactationGraph(Context& ctx, LactationKind kind, std::uint32_t animal, QWidget* parent)
    : GraphWindow(ctx, kind == LactationKind::Mass ? "ViewLactationMassGraph" : "ViewLactationBCSGraph",
                  kind == LactationKind::Mass ? QStringLiteral("View Lactation Based Mass Graph")
                                              : QStringLiteral("View Lactation Based BCS Graph"),
                  animal, false, parent),
      kind_(kind) {
  top()->addStretch();
  top()->addWidget(new QLabel(QStringLiteral("Lactation Number .:"), this));
  entry_ = new QLineEdit(this);
  entry_->setObjectName(QStringLiteral("LACTNUMB"));
  entry_->setToolTip(QStringLiteral("Animal's number of lactations"));
  entry_->setMaxLength(2);
  entry_->setFixedWidth(40);
  top()->addWidget(entry_);
  top()->addStretch();
  connect(entry_, &QLineEdit::editingFinished, this, [this] { chooseLactation(entry_->text().toInt()); });
}

QString LactationGraph::captionPrefix() const {
  return kind_ == LactationKind::Mass ? QStringLiteral("Lactation Mass Curve for: ")
                                      : QStringLiteral("Lactation BCS Curve for: ");
}

bool LactationGraph::fill(const QString& caption) {
  {
    common::Use<db::ADMAST99> animals(context());
    animals.rec().ANIMNUMB = animal();
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) return false;  // told by the frame
    lactations_ = animals.rec().LACTNUMB;
    lastCalving_ = animals.rec().LASTCALFDATE;
  }
  if (lactations_ == 0) {
    warn("This Graph is Only Available for Animals that has Calved");
    return false;
  }
  const bool mass = kind_ == LactationKind::Mass;
  FramedGraph& g = graph();
  g.props.headerName = caption;
  g.props.xAxisName = QStringLiteral("Days in Milk");
  g.props.yAxisName = mass ? QStringLiteral("Kilogram") : QStringLiteral("Body Condition Score (BCS)");
  g.props.yGridTicks = mass ? 9 : 5;
  g.props.showXLabelsEvery = 1;
  g.props.autoScale = 0;
  g.setSetType(1, 0);
  auto& set = g.set(1);
  set.squareWave = set.curve = set.fill = set.fillToZero = -1;
  set.pointWidth = 66;
  lactation_ = lactations_;
  start_ = lastCalving_;
  end_ = today();
  entry_->setText(QString::number(lactation_));
  gather();
  return true;
}

bool LactationGraph::chooseLactation(int n) {
  auto refuse = [this](const std::string& text) {
    if (!text.empty()) warn(text);
    entry_->setText(QString::number(lactation_));
    entry_->setFocus();
    return false;
  };
  if (n <= 0) return refuse({});
  if (n > lactations_) return refuse("The Animal has only " + std::to_string(lactations_) + " Lactations");
  Date start = lastCalving_, end = today();
  if (n < lactations_) {
    const std::string missing = "There is not a Calving Record for Lactation Number: ";
    common::Use<db::ADCALF99> calvings(context());
    calvings->clearBuffer();
    calvings.rec().ANIMNUMB = animal();
    calvings.rec().LACTNUMB = static_cast<std::uint16_t>(n);
    calvings->set(db::ADCALF99::ANIMLACTNUMBK);
    if (calvings->next() != Level::Benign || calvings.rec().ANIMNUMB != animal() || calvings.rec().LACTNUMB != n)
      return refuse(missing + std::to_string(n) + " try another Lactation (1)");
    start = calvings.rec().CALFDATE;
    if (n == lactations_ - 1) {
      end = lastCalving_;
    } else {
      if (calvings->next() != Level::Benign || calvings.rec().ANIMNUMB != animal())
        return refuse(missing + std::to_string(n + 1) + " try another Lactation (2)");
      if (calvings.rec().LACTNUMB != n + 1)
        return refuse(missing + std::to_string(n + 1) + " try another Lactation (3)");
      end = calvings.rec().CALFDATE;
    }
  }
  lactation_ = n;
  start_ = start;
  end_ = end;
  gather();
  graph().draw();
  return true;
}

void LactationGraph::gather() {
  const bool mass = kind_ == LactationKind::Mass;
  FramedGraph& g = graph();
  g.clearPoints();
  g.setSetDescription(1, QStringLiteral("Lactation Number: %1").arg(lactation_));
  g.setSetDatalabels(1, 0, QString(), 1, 0);
  g.setSetYAxis(1, 0, mass ? 300 : 0, mass ? 1200 : 5, 0);
  long sequence = 0;
  auto point = [&](Date date, double value) {
    ++sequence;
    // A score of 0 gives no point; its place stays empty.
    g.addPoint(1, static_cast<double>(sequence), QString::number(date - start_),
               !mass && value <= 0 ? chart::kGap : value);
  };
  if (mass) {
    common::Use<db::ADWGHT99> rows(context());
    rows->clearBuffer();
    rows.rec().MEASDATE = start_;
    for (auto& r : range(*rows, db::ADWGHT99::ANIMNUMBMEASDATEK, animal())) {
      if (r.MEASDATE > end_) break;
      if (r.MEASDATE < start_) continue;
      point(r.MEASDATE, r.WEIGHT);
    }
  } else {
    common::Use<db::ADCDSC99> rows(context());
    rows->clearBuffer();
    rows.rec().EVALDATE = start_;
    for (auto& r : range(*rows, db::ADCDSC99::ANIMNUMBEVALDATEK, animal())) {
      if (r.EVALDATE > end_) break;
      if (r.EVALDATE < start_) continue;
      point(r.EVALDATE, r.CONDSCORE.toDouble());
    }
  }
  g.props.points = static_cast<double>(sequence);
}

namespace {

LibraryProcedure graphProcedure(const char* name, LactationKind kind) {
  return common::modalProcedure(lib::kvr41(), name, [kind](Context& ctx, const ProcedureCall& call) {
    if (call.animal.value_or(0) == 0) return;
    LactationGraph graph(ctx, kind, *call.animal);
    graph.run();
  });
}

const LibraryProcedure registration[] = {graphProcedure("ViewLactationMassGraph", LactationKind::Mass),
                                         graphProcedure("ViewLactationBCSGraph", LactationKind::Condition)};

}  // namespace

}  // namespace kvr::animals
