// The read-only per-animal view frame: the family of "View..." windows that
// the topic browses' popups start for one animal. A view is a declaration:
// its procedure name, the title prefix, the list (one tab whose key starts
// with the animal number, the columns, group headings and joins) and the
// totals shown under the list with the function that computes them. The
// animal comes with the call (ProcedureCall::animal); the view reads it,
// names it in the title and ranges the list on it.
//
//   const kvr::animals::AnimalViewDecl kView{
//       .procedure = "ViewOffCompletedLactations",
//       .titlePrefix = "View Official Completed Lactations for: ",
//       .list = {.table = &ADPRD01A::def(), .tabs = {{"Lactations", ADPRD01A::ANIMNUMBLACTNUMBDK}},
//                .columns = {...}, .tip = "Browsing Official Completed Records"},
//       .totalsCaption = "Life Time Totals and Averages",
//       .totals = {{"Total Milk .:", "@n7"}, ...},
//       .computeTotals = [](kvr::Context& c, std::uint32_t animal) { return std::vector<kvr::Dec>{...}; },
//   };
//   static const kvr::LibraryProcedure registration = kvr::animals::viewProcedure(kView);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "login/procedures.h"
#include "ui/declare.h"

class QLineEdit;

namespace kvr::animals {

// A value under the list: its prompt and picture.
struct ViewTotal {
  QString prompt{};
  std::string picture{};
};

struct AnimalViewDecl {
  std::string procedure{};
  std::string titlePrefix{};
  // The list: its table, tab(s) whose key starts with the animal number,
  // columns, groups, joins, tip. The procedure and title come from above.
  ui::ListDecl list{};
  QString totalsCaption{};
  std::vector<ViewTotal> totals{};
  // The values of the totals, in their order, for the animal (read over
  // every row of the animal, not only those shown).
  std::function<std::vector<Dec>(Context&, std::uint32_t animal)> computeTotals{};
  // A view whose rows are gathered first (into a work table of the view's
  // context, which holds only this animal's rows): `gather` fills the table
  // before the list is read, `release` empties it when the view closes, and
  // the list is not ranged on the animal.
  std::function<bool(Context&, std::uint32_t animal)> gather{};
  std::function<void(Context&)> release{};
};

class AnimalView : public ui::Browse {
  Q_OBJECT
 public:
  AnimalView(Context& context, const AnimalViewDecl& decl, std::uint32_t animal, QWidget* parent = nullptr);

  std::uint32_t animal() const { return animal_; }
  const AnimalViewDecl& declaration() const { return decl_; }
  // A total's field (by its index in the declaration).
  QLineEdit* total(int index) const;
  // Computes the totals again.
  void computeTotals();

 protected:
  bool opening() override;
  bool closing(int response) override;

 private:
  const AnimalViewDecl& decl_;
  std::uint32_t animal_;
  std::vector<QLineEdit*> totalFields_;
};

// Ranges the browse's list on the animal held in `animal` (read at each
// reading): the first component of the showing tab's key takes it.
void rangeOnAnimal(ui::Browse& browse, const std::uint32_t& animal);

// Runs the view modally in the context for the call's animal (no window and
// no message when the call has none).
int runAnimalView(Context& context, const AnimalViewDecl& decl, const ProcedureCall& call);
// The view's registration in the animal records library.
LibraryProcedure viewProcedure(const AnimalViewDecl& decl);

}  // namespace kvr::animals
