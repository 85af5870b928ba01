#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "animals/master/masterwindows.h"
#include "animals/master/topics.h"
#include "animals/master/reading.h"
#include "common/errorhandler.h"
#include "core/library.h"
#include "core/text.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADBCMP99.h"
#include "tables/ADMAST01.h"
#include "tables/GDBCDE99.h"
#include "ui/qtext.h"

namespace kvr::animals {

using common::Use;

const std::array<const char*, 15> kBreedCompositionCaptions = {
    "Animal",          "Biological Sire",   "Biological Dam",   "Pat:- Grand Sire",
    "Pat:- Grand Dam", "Mat:-  Grand Sire", "Mat:-  Grand Dam", "Great-Grand Sire",
    "Great-Grand Dam", "Great-Grand Sire",  "Great-Grand Dam",  "Great-Grand Sire",
    "Great-Grand Dam", "Great-Grand Sire",  "Great-Grand Dam"};

bool breedComposition(Context& ctx, std::uint32_t animal, std::array<BreedCompositionSlot, 15>& positions) {
  const PedigreeSlots numbers = pedigreeSlots(ctx, animal);
  for (int k = 0; k < 15; ++k) {
    auto& slot = positions[k];
    slot = BreedCompositionSlot{numbers[k], {}, {}};
    if (numbers[k] == 0) continue;
    {
      Use<db::ADMAST01> master(ctx);
      master.rec().ANIMNUMB = numbers[k];
      if (master->tryFetch(db::ADMAST01::ANIMNUMBK) != Level::Benign) continue;
      slot.identity = rtrim(master.rec().IDENNUMB.str());
    }
    Use<db::ADBCMP99> shares(ctx);
    for (auto& s : range(fromStart(shares), db::ADBCMP99::ANIMNUMBBRDCODEK, numbers[k])) {
      Use<db::GDBCDE99> breeds(ctx);
      breeds.rec().BRDCODE = s.BRDCODE.str();
      if (breeds->tryFetch(db::GDBCDE99::BRDCODEK) != Level::Benign) {
        // A breed missing from the breed table is told, and the view does
        // not open; the program goes on.
        common::GLOBALERRORHANDLER(ctx, "ViewBreedComposition", static_cast<std::uint16_t>(13 + 3 * (k + 1)), 0,
                                   breeds->errorCode() ? breeds->errorCode() : -999, breeds->displayName(),
                                   breeds->errorText(),
                                   "Unable to Read Breed Code record (" + rtrim(s.BRDCODE.str()) + ")");
        return false;
      }
      slot.shares.push_back({rtrim(breeds.rec().BREEDNAME.str()), s.PERCENTAGE.toString(), rtrim(s.BRDCODE.str())});
    }
    std::stable_sort(slot.shares.begin(), slot.shares.end(),
                     [](const BreedShare& x, const BreedShare& y) { return x.breedCode < y.breedCode; });
  }
  return true;
}

ViewBreedComposition::ViewBreedComposition(Context& ctx, std::uint32_t animal)
    : View(ctx, "ViewBreedComposition"), animal_(animal) {
  setWindowTitle("View Breed Composition for: ");
  addTab("Composition");
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  for (int k = 0; k < 15; ++k) {
    auto* box = new QWidget(page);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(new QLabel(kBreedCompositionCaptions[k], box));
    identities_[k] = new QLineEdit(box);
    identities_[k]->setReadOnly(true);
    v->addWidget(identities_[k]);
    auto* list = new QTableWidget(0, 3, box);
    list->setHorizontalHeaderLabels({"Breed Name", "Comp. %", "Brd Code"});
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    lists_[k] = list;
    v->addWidget(list);
    // Column by generation: the animal, its parents, grandparents, great-grandparents.
    const int generation = k == 0 ? 0 : k < 3 ? 1 : k < 7 ? 2 : 3;
    const int first = generation == 0 ? 0 : generation == 1 ? 1 : generation == 2 ? 3 : 7;
    grid->addWidget(box, k - first, generation);
  }
  addWidget({}, page);
  closeButton()->setText("Cl&ose");
  closeButton()->setToolTip("Close the View Window");
}

bool ViewBreedComposition::load() {
  if (animal_ == 0) return false;
  db::ADATA01A::Record a{};
  if (!readAnimalOrTell(context(), animal_, a)) return false;
  setWindowTitle(ui::toQ(animalTitle("View Breed Composition for: ", a)));
  std::array<BreedCompositionSlot, 15> positions;
  if (!breedComposition(context(), animal_, positions)) return false;
  for (int k = 0; k < 15; ++k) {
    identities_[k]->setText(ui::toQ(positions[k].identity));
    auto* list = lists_[k];
    list->setRowCount(static_cast<int>(positions[k].shares.size()));
    for (int r = 0; r < list->rowCount(); ++r) {
      const auto& s = positions[k].shares[r];
      list->setItem(r, 0, new QTableWidgetItem(ui::toQ(s.breedName)));
      auto* pct = new QTableWidgetItem(ui::toQ(s.percentage));
      pct->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      list->setItem(r, 1, pct);
      list->setItem(r, 2, new QTableWidgetItem(ui::toQ(s.breedCode)));
    }
    if (list->rowCount() > 0) list->selectRow(0);
  }
  return true;
}

namespace {
QWidget* start(Context& ctx, const ProcedureCall& call) {
  return openWindow<ViewBreedComposition>(ctx, call.animal.value_or(0));
}
const LibraryProcedure procedure(lib::kvr41(), "ViewBreedComposition", "Access", start);
}  // namespace

}  // namespace kvr::animals
