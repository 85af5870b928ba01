#include "animals/master/topics.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

#include "kvr01.h"
#include "login/login.h"
#include "login/procedures.h"
#include "table/table.h"
#include "ui/window.h"

namespace kvr::animals {

namespace {

// Keeps a started procedure's context as long as its window lives.
class HeldContext : public QObject {
 public:
  HeldContext(std::unique_ptr<Context> ctx, QObject* window) : QObject(window), ctx_(std::move(ctx)) {}

 private:
  std::unique_ptr<Context> ctx_;
};

// The procedure's entry; its access items are made known to the login first,
// as the frame does for the procedures it starts.
std::optional<ProcedureEntry> entryOf(std::string_view name) {
  auto entry = procedures().find(name);
  if (!entry || !entry->start) return std::nullopt;
  if (!entry->accessItems.empty()) login::registerAccessItems(entry->name, entry->accessItems);
  return entry;
}

ProcedureCall callFor(std::uint32_t animal, std::uint16_t herd) {
  ProcedureCall call;
  call.animal = animal;
  call.herd = herd;
  return call;
}

}  // namespace

bool procedureAvailable(std::string_view name) {
  auto entry = procedures().find(name);
  return entry && entry->start;
}

QWidget* startForAnimal(std::string_view name, std::uint32_t animal, std::uint16_t herd) {
  auto entry = entryOf(name);
  if (!entry) return nullptr;
  auto ctx = db::newContext(std::string(name));
  QWidget* w = entry->start(*ctx, callFor(animal, herd));
  if (!w) return nullptr;
  new HeldContext(std::move(ctx), w);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
    sub->setAttribute(Qt::WA_DeleteOnClose);
  else
    w->setAttribute(Qt::WA_DeleteOnClose);
  return w;
}

int runForAnimal(Context& ctx, std::string_view name, int request, std::uint32_t animal, std::uint16_t herd) {
  auto entry = entryOf(name);
  if (!entry) {
    ctx.globalResponse = ui::RequestCancelled;
    return ctx.globalResponse;
  }
  ctx.globalRequest = request;
  ctx.globalResponse = ui::NoResponse;
  QWidget* w = entry->start(ctx, callFor(animal, herd));
  // A procedure that left a window behind runs on its own; the caller's
  // answer is then that of a window still open.
  if (w) w->setAttribute(Qt::WA_DeleteOnClose);
  return ctx.globalResponse;
}

}  // namespace kvr::animals

// ---- reading the animal a window is opened for ------------------------------------------------

#include "animals/master/masterwindows.h"
#include "common/tableuse.h"
#include "core/errors.h"
#include "core/text.h"
#include "tables/ADMAST99.h"

namespace kvr::animals {

bool readAnimalOrTell(Context& ctx, std::uint32_t animal, db::ADATA01A::Record& out) {
  common::Use<db::ADMAST99> master(ctx);
  master.rec().ANIMNUMB = animal;
  if (master->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
    globalErrors().messageBox("Warning", "Unable to read Animal record:\r" + rtrim(master->errorText()),
                              Icon::Information);
    return false;
  }
  out = master.rec();
  return true;
}

std::string animalTitle(std::string_view prefix, const db::ADATA01A::Record& animal) {
  std::string t = std::string(prefix) + rtrim(animal.IDENNUMB.str());
  if (!animal.NAME.blank()) t += " - " + rtrim(animal.NAME.str());
  return t;
}

}  // namespace kvr::animals

// ---- look-ups ----------------------------------------------------------------------------------

#include <algorithm>

#include "animals/master/reading.h"
#include "table/range.h"
#include "tables/ADCFAM99.h"
#include "tables/ADOEST99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE99.h"

namespace kvr::animals {

std::string systemCodeOf(Context& ctx, std::uint16_t number, std::string* description) {
  if (description) description->clear();
  std::string code;
  if (number == 0) return code;
  lookUp<db::GDSCDE99>(
      ctx, db::GDSCDE99::SCNUMBERK, [&](auto& r) { r.SCNUMBER = number; },
      [&](auto& r) {
        code = rtrim(r.SYSCODE.str());
        if (description) *description = rtrim(r.SCDESCRIP.str());
      });
  return code;
}

std::string userCodeOf(Context& ctx, std::uint16_t number, std::string* description) {
  if (description) description->clear();
  std::string code;
  if (number == 0) return code;
  lookUp<db::GUSCDE99>(
      ctx, db::GUSCDE99::UCNUMBERK, [&](auto& r) { r.UCNUMBER = number; },
      [&](auto& r) {
        code = rtrim(r.USERCODE.str());
        if (description) *description = rtrim(r.UCDESCRIP.str());
      });
  return code;
}

std::string familyNameOf(Context& ctx, std::uint32_t family) {
  std::string name;
  if (family != 0)
    lookUp<db::ADCFAM99>(
        ctx, db::ADCFAM99::CFAMNUMBK, [&](auto& r) { r.CFAMNUMB = family; },
        [&](auto& r) { name = rtrim(r.FAMILY.str()); });
  return name;
}

std::vector<db::ADREP02A::Record> matingsNewestFirst(Context& ctx, std::uint32_t animal, std::uint16_t lactation) {
  std::vector<db::ADREP02A::Record> rows;
  {
    common::Use<db::ADOEST99> oes(ctx);
    for (auto& r : range(fromStart(oes), db::ADOEST99::ANIMLACTNUMBMATDATEK, animal, lactation)) rows.push_back(r);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    return x.MATDATE != y.MATDATE ? x.MATDATE > y.MATDATE : x.MATTIME > y.MATTIME;
  });
  return rows;
}

}  // namespace kvr::animals
