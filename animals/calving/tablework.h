// Table work shared by the calving's posting and its deletion.
#pragma once

#include <string_view>

#include "common/errorhandler.h"
#include "table/table.h"

namespace kvr::animals::calving {

// Deletes every record of `key` whose first `parts` components are those
// `fill` puts into the buffer, and that `take` accepts; a failing delete
// halts with `procedure`, `error` and `message`.
template <class T, class Fill, class Take>
void deleteRange(kvr::Context& ctx, std::string_view procedure, int key, int parts, Fill fill, Take take,
                 std::uint16_t error, std::string_view message) {
  auto& t = ctx.access<T>();
  t.clearBuffer();
  fill(t.rec);
  t.setRange(key, parts);
  while (t.next() == kvr::Level::Benign) {
    if (!take(t.rec)) continue;
    if (t.tryDeleteRecord() != kvr::Level::Benign) kvr::common::fatalTableError(ctx, procedure, error, t, message);
  }
}

inline constexpr auto kEveryRecord = [](const auto&) { return true; };

}  // namespace kvr::animals::calving
