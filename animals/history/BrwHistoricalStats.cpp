#include "BrwHistoricalStats.h"

#include "core/library.h"
#include "kvr01.h"
#include "login/procedures.h"

namespace kvr::animals::history {

namespace {
std::string itemList() {
  // The nine items, followed by the empty items of the rights editor's list.
  std::string s = "Access|HisInsBtn|HisEdtBtn|HisDelBtn|BuyInsBtn|BuyEdtBtn|BuyDelBtn|SelInsBtn|SelEdtBtn|SelDelBtn";
  for (int i = 10; i < 251; ++i) s += '|';
  return s;
}
const LibraryProcedure registration(lib::kvr41(), std::string(kHistoryBrowse), itemList(),
                                    [](Context& ctx, const ProcedureCall& call) -> QWidget* {
                                      auto* w = new BrwHistoricalStats(ctx, call);
                                      if (!w->open()) {
                                        delete w;
                                        return nullptr;
                                      }
                                      return w;
                                    });
}  // namespace

}  // namespace kvr::animals::history
