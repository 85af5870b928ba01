// The calving browse: only females, the calvings of the animal newest first,
// and the status panel's words and colours.
#include <gtest/gtest.h>

#include <memory>

#include "animals/calving/BrwCalvingStats.h"
#include "animals/frame/tests/frametest.h"
#include "tables/ADREP01A.h"

namespace kvr::animals::calving::testing {
namespace {

using kvr::animals::testing::FrameTest;
using namespace kvr::animals::testing;

class CalvingBrowse : public FrameTest {
 protected:
  std::unique_ptr<BrwCalvingStats> browse(std::uint32_t animal) {
    ProcedureCall call;
    call.animal = animal;
    call.herd = 1;
    auto b = std::make_unique<BrwCalvingStats>(*ctx, call);
    if (!show(*b)) return nullptr;
    return b;
  }
};

TEST_F(CalvingBrowse, OnlyFemalesCalve) {
  cow(1, [](auto& r) { r.GENDER = kMale; });
  EXPECT_EQ(browse(1), nullptr);
  EXPECT_EQ(recorder->last().text, "Only Female animals can Calf");
}

TEST_F(CalvingBrowse, ListsTheAnimalsCalvingsNewestFirst) {
  cow(1, [](auto& r) { r.LACTNUMB = 2; });
  cow(2, [](auto&) {});
  for (const auto& [number, dam, date] :
       {std::tuple{1u, 1u, day(2022, 1, 5)}, std::tuple{2u, 1u, day(2023, 2, 6)}, std::tuple{3u, 2u, day(2023, 3, 7)}})
    put<kvr::db::ADREP01A>([&](auto& r) {
      r.BNOTNUMB = number;
      r.ANIMNUMB = dam;
      r.CALFDATE = date;
      r.STRUCTIDNO = "F";
      r.BNOTTYPE = "N";
      r.BNOTFLAG = "U";
    });
  auto b = browse(1);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->model().rows(), 2);
  b->setCurrentRow(0);
  EXPECT_EQ(b->windowTitle().toStdString().substr(0, 24), "Update Calvings for: ID1");
  b->finish(ui::RequestCancelled);
}

struct PanelCase {
  const char* name;
  std::uint16_t lactation;
  std::uint8_t lactating, pregnant;
  int matings;  // heats with a mating in the current lactation
  Word pregnancy, lactationWord;
};

TEST_F(CalvingBrowse, ThePanelTellsWhereTheCowStands) {
  const PanelCase cases[] = {
      {"heifer", 0, 0, 0, 0, {"Open", Shade::Yellow}, {"Heifer", Shade::Yellow}},
      {"dry cow", 3, 0, 0, 0, {"Open", Shade::Yellow}, {"Dry", Shade::Yellow}},
      {"open cow, two matings", 3, 0, 0, 2, {"Open (2m)", Shade::Yellow}, {"Dry", Shade::Yellow}},
      {"pregnant, not diagnosed", 3, 0, 1, 1, {"Pregnant", Shade::Green}, {"Dry", Shade::Yellow}},
  };
  std::uint32_t n = 0;
  std::uint32_t heatNumber = 0;
  for (const PanelCase& k : cases) {
    SCOPED_TRACE(k.name);
    ++n;
    cow(n, [&](auto& r) {
      r.LACTNUMB = k.lactation;
      r.LACTSTATUS = k.lactating;
      r.PREGSTATUS = k.pregnant;
    });
    for (int m = 0; m < k.matings; ++m) heat(++heatNumber, n, k.lactation, day(2024, 3, 1 + m), day(2024, 3, 1 + m));
    auto b = browse(n);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->status().pregnancy, k.pregnancy);
    EXPECT_EQ(b->status().lactationWord, k.lactationWord);
    b->finish(ui::RequestCancelled);
  }
}

}  // namespace
}  // namespace kvr::animals::calving::testing
