// Reading for the windows of one animal: key ranges from their start, and
// look-ups whose missing record leaves the shown text blank (a view shows what
// it finds and tells nothing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/tableuse.h"
#include "core/text.h"
#include "tables/ADREP02A.h"

namespace kvr::animals {

// A borrowed table whose key components after the fixed ones are cleared, so
// that a value left in the buffer by an earlier read never moves the start of
// a range.
template <class T>
Access<T>& fromStart(common::Use<T>& table) {
  table->clearBuffer();
  return *table;
}

// The record of table T found by `key` after `fill` put the key values into
// its buffer: `take` reads it. False, and nothing taken, when it is missing.
template <class T, class Fill, class Take>
bool lookUp(Context& ctx, int key, Fill fill, Take take) {
  common::Use<T> t(ctx);
  t->clearBuffer();
  fill(t.rec());
  if (t->tryFetch(key) != Level::Benign) return false;
  take(t.rec());
  return true;
}

// The external code of a system code (its description into *description);
// blank for 0 or a missing code.
std::string systemCodeOf(Context& ctx, std::uint16_t number, std::string* description = nullptr);
// The same for a user code.
std::string userCodeOf(Context& ctx, std::uint16_t number, std::string* description = nullptr);

// The code of a production or feeding group (HDGRTP99, HDGRTF99), its
// description into *description; blank for 0 or a missing group.
template <class T>
std::string groupCodeOf(Context& ctx, std::uint32_t group, std::string* description) {
  description->clear();
  std::string code;
  if (group == 0) return code;
  lookUp<T>(
      ctx, T::GROUPNUMBK, [&](auto& r) { r.GROUPNUMB = group; },
      [&](auto& r) {
        code = rtrim(r.GROUPCODE.str());
        *description = rtrim(r.GROUPDESC.str());
      });
  return code;
}
// The name of a cow family; blank for 0 or a missing family.
std::string familyNameOf(Context& ctx, std::uint32_t family);

// The heats and matings of one lactation, newest mating first.
std::vector<db::ADREP02A::Record> matingsNewestFirst(Context& ctx, std::uint32_t animal, std::uint16_t lactation);

}  // namespace kvr::animals
