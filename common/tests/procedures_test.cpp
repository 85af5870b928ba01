// The common library registers the procedures it offers by name when it
// starts and takes them out again when it stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/library.h"
#include "login/procedures.h"

namespace kvrtest {
namespace {

TEST(CommonProcedures, RegisteredWhileTheLibraryRunsAndGoneWhenItStops) {
  ASSERT_FALSE(kvr::procedures().has("CmpDispensaryStockHistory"));
  ASSERT_TRUE(kvr::lib::kvr02().init(nullptr, nullptr));
  auto entry = kvr::procedures().find("CmpDispensaryStockHistory");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->library, "KVR02");
  EXPECT_EQ(entry->accessItems, "Access");
  EXPECT_TRUE(entry->start);
  // A second start (another library that imports it) is counted: the
  // procedures stay until the last stop.
  ASSERT_TRUE(kvr::lib::kvr02().init(nullptr, nullptr));
  kvr::lib::kvr02().kill();
  EXPECT_TRUE(kvr::procedures().has("CmpDispensaryStockHistory"));
  kvr::lib::kvr02().kill();
  EXPECT_FALSE(kvr::procedures().has("CmpDispensaryStockHistory"));
  EXPECT_TRUE(kvr::procedures().names().empty());
}

TEST(CommonProcedures, EveryProcedureOfTheLibraryIsRegisteredUnderItWithItsAccessItemsAndAStarter) {
  ASSERT_TRUE(kvr::lib::kvr02().init(nullptr, nullptr));
  std::set<std::string> names;
  for (const auto& e : kvr::procedures().entries()) {
    names.insert(e.name);
    EXPECT_EQ(e.library, "KVR02") << e.name;
    EXPECT_EQ(e.accessItems, "Access") << e.name;
    EXPECT_TRUE(e.start) << e.name;
  }
  // The lists register through their declarations, the windows and the
  // compilation beside their code (the frame's test holds the whole table).
  for (const char* name : {"SelBreedCode", "SelHerd", "SelMultipleHerdNumbers", "SelAnimals", "SelMortalityReason",
                           "ViewSelectedFinancialGroups", "CmpDispensaryStockHistory"})
    EXPECT_EQ(names.count(name), 1u) << name;
  kvr::lib::kvr02().kill();
  EXPECT_TRUE(kvr::procedures().names().empty());
}

TEST(ProcedureCall, ArgumentsMissingOrNotANumberAreEmptyAndZero) {
  kvr::ProcedureCall call;
  call.args = {"12", " 7 ", "x1", "", "4294967296", "-3"};
  EXPECT_EQ(call.arg(0), "12");
  EXPECT_EQ(call.arg(6), "");
  const std::vector<std::uint32_t> numbers = {12, 7, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(call.number(i), numbers[i]) << i;
}

TEST(LibraryProcedure, AddedByItsLibrarysStartUnderItsNameAndRemovedByItsStop) {
  kvr::Library library("KVR77", {});
  kvr::procedures().add({"KeptByAnother", "KVR78", "Access", {}});
  const kvr::LibraryProcedure one(library, "BrwOne", "Access|InsertBtn",
                                  [](kvr::Context&, const kvr::ProcedureCall&) { return nullptr; });
  const kvr::LibraryProcedure two(library, "BrwTwo", "Access", {});
  EXPECT_FALSE(kvr::procedures().has("BrwOne"));
  ASSERT_TRUE(library.init(nullptr, nullptr));
  auto entry = kvr::procedures().find("BrwOne");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->library, "KVR77");
  EXPECT_EQ(entry->accessItems, "Access|InsertBtn");
  EXPECT_TRUE(kvr::procedures().has("BrwTwo"));
  library.kill();
  EXPECT_FALSE(kvr::procedures().has("BrwOne"));
  EXPECT_FALSE(kvr::procedures().has("BrwTwo"));
  EXPECT_TRUE(kvr::procedures().has("KeptByAnother"));
  kvr::procedures().removeLibrary("KVR78");
  EXPECT_FALSE(kvr::procedures().has("KeptByAnother"));
}

}  // namespace
}  // namespace kvrtest
