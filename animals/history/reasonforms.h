// The culling and mortality reason forms: one reason row of a historical
// transaction, written at once. A row without its culling reason or
// mortality category is refused at OK.
#pragma once

#include <cstdint>

#include "table/table.h"

class QWidget;

namespace kvr::animals::history {

// With the request in ctx.globalRequest and, for change and delete, the row
// in the ADHIS01B buffer; a transaction of 0 closes at once.
int UpdCullingReasons(Context& ctx, std::uint32_t transaction, QWidget* parent = nullptr);
int UpdMortalityReasons(Context& ctx, std::uint32_t transaction, QWidget* parent = nullptr);

}  // namespace kvr::animals::history
