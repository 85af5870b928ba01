// What the utility program's tests compare before and after a run: every
// record of a table, each as the text of its fields and memos, in file order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/table.h"

namespace kvr::utility::testing {

template <class T>
std::vector<std::string> rowsOf(Context& ctx) {
  auto& fm = ctx.access<T>();
  EXPECT_EQ(fm.open(), Level::Benign);
  std::vector<std::string> out;
  fm.clearBuffer();
  fm.set(-1);
  while (fm.next() == Level::Benign) {
    std::string row;
    for (int f = 0; f < static_cast<int>(fm.base().fieldCount); ++f) row += fm.fieldText(f) + "|";
    for (int m = 0; m < fm.base().memoCount; ++m) row += fm.memo(m) + "|";
    out.push_back(row);
  }
  fm.close();
  return out;
}

}  // namespace kvr::utility::testing
