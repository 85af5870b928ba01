#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "animals/master/masterwindows.h"
#include "animals/master/topics.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/worktables.h"
#include "core/library.h"
#include "core/text.h"
#include "login/procedures.h"
#include "tables/ADMAST99.h"
#include "tables/WRKTAB09.h"
#include "ui/qtext.h"

namespace kvr::animals {

ViewAnimalPedigree::ViewAnimalPedigree(Context& ctx, std::uint32_t animal)
    : View(ctx, "ViewAnimalPedigree"), animal_(animal) {
  setWindowTitle("View an Animal's Pedigree");
  auto* grid = new QWidget(this);
  auto* g = new QGridLayout(grid);
  auto box = [&](int position, int lines) {
    auto* t = new QPlainTextEdit(grid);
    t->setReadOnly(true);
    t->setLineWrapMode(QPlainTextEdit::NoWrap);
    t->setMinimumHeight(lines * 12);
    t->setObjectName(QString("card%1").arg(position + 1));
    cards_[position] = t;
    return t;
  };
  const char* left[] = {"Animal", "Sire", "Dam"};
  for (int i = 0; i < 3; ++i) {
    g->addWidget(new QLabel(left[i], grid), i * 4, 0);
    g->addWidget(box(i, 8), i * 4 + 1, 0, 3, 1);
  }
  const char* middle[] = {"Paternal Sire", "Paternal Dam", "Maternal Sire", "Maternal Dam"};
  for (int i = 0; i < 4; ++i) {
    g->addWidget(new QLabel(middle[i], grid), i * 3, 1);
    g->addWidget(new QLabel("Great-grandparents ->", grid), i * 3, 2);
    g->addWidget(box(3 + i, 6), i * 3 + 1, 1, 2, 1);
    g->addWidget(box(7 + 2 * i, 3), i * 3 + 1, 2);
    g->addWidget(box(8 + 2 * i, 3), i * 3 + 2, 2);
  }
  main_->insertWidget(0, grid);
  print_ = addButton(
      "Print", "Print 3-Generation Pedigree of Displayed Animal", [this] { print(); }, "Print.Ico");
  closeButton()->setText("Cl&ose");
  closeButton()->setToolTip("Close the View Window");
}

bool ViewAnimalPedigree::load() {
  if (animal_ == 0) return false;
  db::ADATA01A::Record a{};
  if (!readAnimalOrTell(context(), animal_, a)) return false;
  setWindowTitle(ui::toQ(animalTitle("View Pedigree for: ", a)));
  const PedigreeSlots positions = pedigreeSlots(context(), animal_);
  for (int k = 0; k < 15; ++k) cards_[k]->setPlainText(ui::toQ(pedigreeCard(context(), positions[k], today())));
  // The report is another subsystem's: without it there is nothing to print.
  print_->setEnabled(procedureAvailable("Print3GenPedigreeReport"));
  return true;
}

void ViewAnimalPedigree::print() {
  Context& ctx = context();
  if (!common::EMPTYWORKTABLE09(ctx, procedure())) return;
  db::ADATA01A::Record a{};
  {
    common::Use<db::ADMAST99> master(ctx);
    master.rec().ANIMNUMB = animal_;
    if (master->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      common::GLOBALERRORHANDLER(ctx, procedure(), 1, 0, master->errorCode() ? master->errorCode() : -999,
                                 master->displayName(), master->errorText(), "Unable to Read Master Animal record");
      return;
    }
    a = master.rec();
  }
  {
    common::Use<db::WRKTAB09> work(ctx);
    work->clearBuffer();
    work.rec().INTNUMB = a.ANIMNUMB;
    work.rec().STRSORT = a.IDENNUMB.str();
    work.rec().IDENNUMB = a.IDENNUMB.str();
    work.rec().GROUPDESC = a.NAME.str();
    if (work->tryInsert() != Level::Benign) {
      common::GLOBALERRORHANDLER(ctx, procedure(), 2, 0, work->errorCode() ? work->errorCode() : -999,
                                 work->displayName(), work->errorText(), "Unable to Add Work Table record");
      return;
    }
  }
  runForAnimal(ctx, "Print3GenPedigreeReport", 0, a.ANIMNUMB, a.HRDNUMB);
  common::EMPTYWORKTABLE09(ctx, procedure());
}

namespace {
QWidget* start(Context& ctx, const ProcedureCall& call) {
  return openWindow<ViewAnimalPedigree>(ctx, call.animal.value_or(0));
}
const LibraryProcedure procedure(lib::kvr41(), "ViewAnimalPedigree", "Access", start);
}  // namespace

}  // namespace kvr::animals
