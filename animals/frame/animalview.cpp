#include "animals/frame/animalview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "animals/frame/animalstatus.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "core/library.h"
#include "core/picture.h"
#include "table/fieldio.h"
#include "tables/ADMAST99.h"
#include "ui/qtext.h"

namespace kvr::animals {

AnimalView::AnimalView(Context& context, const AnimalViewDecl& decl, std::uint32_t animal, QWidget* parent)
    : Browse(context, decl.procedure, *decl.list.table, parent), decl_(decl), animal_(animal) {
  ui::declare(*this, decl.list);
  setButtons(CloseButton);
  setRightsAsked(false);
  useTable(db::ADMAST99::def());
  if (!decl.gather) rangeOnAnimal(*this, animal_);
  if (!decl.totals.empty()) {
    auto* box = new QGroupBox(decl.totalsCaption, this);
    auto* grid = new QGridLayout(box);
    const int perColumn = static_cast<int>((decl.totals.size() + 1) / 2);
    for (std::size_t i = 0; i < decl.totals.size(); ++i) {
      const int row = static_cast<int>(i) % perColumn, column = 2 * (static_cast<int>(i) / perColumn);
      auto* field = new QLineEdit(box);
      field->setObjectName(QStringLiteral("Total%1").arg(i));
      field->setReadOnly(true);
      field->setFocusPolicy(Qt::NoFocus);
      field->setAlignment(Qt::AlignRight);
      grid->addWidget(new QLabel(decl.totals[i].prompt, box), row, column);
      grid->addWidget(field, row, column + 1);
      totalFields_.push_back(field);
    }
    footer()->addWidget(box);
  }
}

QLineEdit* AnimalView::total(int index) const {
  return index >= 0 && index < static_cast<int>(totalFields_.size()) ? totalFields_[index] : nullptr;
}

void AnimalView::computeTotals() {
  if (!decl_.computeTotals) return;
  try {
    const std::vector<Dec> values = decl_.computeTotals(context(), animal_);
    for (std::size_t i = 0; i < totalFields_.size() && i < values.size(); ++i)
      totalFields_[i]->setText(ui::toQ(formatWith(decl_.totals[i].picture, values[i])));
  } catch (const common::ProgramHalted&) {
    // The totals keep what they showed.
  }
}

bool AnimalView::opening() {
  if (animal_ == 0) return false;  // no animal: nothing to show, nothing to say
  {
    common::Use<db::ADMAST99> animals(context());
    animals.rec().ANIMNUMB = animal_;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      context().errors().messageBox("Warning", "Unable to read Animal record:\r" + rtrim(animals->errorText()),
                                    Icon::Information);
      return false;
    }
    try {
      setWindowTitle(ui::toQ(animalTitle(context(), decl_.titlePrefix, animals.rec().IDENNUMB.view(),
                                         animals.rec().NAME.view(), animals.rec().FAMILY)));
    } catch (const common::ProgramHalted&) {
      return false;
    }
  }
  try {
    if (decl_.gather && !decl_.gather(context(), animal_)) return false;
  } catch (const common::ProgramHalted&) {
    return false;
  }
  if (!Browse::opening()) {
    if (decl_.release) decl_.release(context());
    return false;
  }
  computeTotals();
  return true;
}

bool AnimalView::closing(int response) {
  if (!Browse::closing(response)) return false;
  if (decl_.release) decl_.release(context());
  return true;
}

void rangeOnAnimal(ui::Browse& browse, const std::uint32_t& animal) {
  const TableDef& table = browse.model().primary();
  browse.setRange(1, [&browse, &animal, &table](FileManager& fm) {
    const int key = browse.tab(std::max(0, browse.currentTab())).key;
    if (key < 0 || key >= table.keyCount) return;
    kvr::fieldio::fromInteger(table.fields[table.keys[key].parts[0].field], fm.buffer(), 0, animal);
  });
}

int runAnimalView(Context& context, const AnimalViewDecl& decl, const ProcedureCall& call) {
  const std::uint32_t animal = call.animal.value_or(0);
  if (animal == 0) return ui::RequestCancelled;
  AnimalView view(context, decl, animal);
  return view.run();
}

LibraryProcedure viewProcedure(const AnimalViewDecl& decl) {
  return common::modalProcedure(lib::kvr41(), decl.procedure,
                                [&decl](Context& c, const ProcedureCall& call) { runAnimalView(c, decl, call); });
}

}  // namespace kvr::animals
