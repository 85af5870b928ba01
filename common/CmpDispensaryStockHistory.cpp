// CmpDispensaryStockHistory: today's dispensary stock snapshot, started by
// name (the frame's menu, or its timer with "AutoComp"). The compilation and
// its progress window are in select/dispensarystock.cpp, beside the stock
// history browse that calls it from its Compile button.
#include "common/select/dispensarystock.h"
#include "core/library.h"
#include "login/procedures.h"

namespace kvr::common {
namespace {

const LibraryProcedure procedure(lib::kvr02(), "CmpDispensaryStockHistory", "Access", &startCmpDispensaryStockHistory);

}  // namespace
}  // namespace kvr::common
