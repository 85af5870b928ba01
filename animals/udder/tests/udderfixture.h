#pragma once
// A small udder data set over the frame's test installation: a cow that
// calved 45 days ago with a dead right hind quarter (1), a bull (2), a heifer
// that never calved (3), a sold cow (4); the quarter sample and teat canal
// codes, the hoof care diagnoses, the teat canal and hoof trim
// responsibilities held by operator 5 and not by 6.

#include <QApplication>
#include <QTimer>

#include "animals/frame/tests/frametest.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"
#include "ui/access.h"

namespace kvr::animals::udder::testing {

using namespace kvr::animals::testing;

// The operator's rights: one character per access item ("1" allowed).
class FixedRights : public ui::AccessRights {
 public:
  explicit FixedRights(std::string r) : rights(std::move(r)) {}
  std::string allowed(const std::string&, const std::string&) override { return rights; }
  void editRights(const std::string&, const std::string&, QWidget*) override {}
  std::string rights;
};

class UdderTest : public FrameTest {
 protected:
  // Code numbers: appearance "007" 200, organisms "001" 201, evaluation
  // "001" 202; teat canal "000" 300, "001" 301, "999" 399.
  static constexpr std::uint16_t kAppearance = 200, kOrganisms = 201, kEvaluation = 202, kCanal0 = 300, kCanal1 = 301,
                                 kCanalDead = 399;
  // Hoof care diagnoses: "012" 400, "001" 401.
  static constexpr std::uint16_t kSoleUlcer = 400, kWhiteLine = 401;
  void SetUp() override {
    FrameTest::SetUp();
    herdBreed(1, 1, "XXX", [](kvr::db::HDATA01B::Record& r) { r.TCHOPRNUMB = 5; });
    systemCode(kAppearance, "MATC", "000", "007", "Watery");
    systemCode(kOrganisms, "MSOC", "000", "001", "Staph");
    systemCode(kEvaluation, "MCEC", "000", "001", "Swollen");
    systemCode(kCanal0, "TCSC", "000", "000", "Normal");
    systemCode(kCanal1, "TCSC", "000", "001", "Rough");
    systemCode(kCanalDead, "TCSC", "000", "999", "Dead quarter");
    systemCode(150, "RSPC", "000", "015", "Teat canal evaluation");
    systemCode(151, "RSPC", "000", "020", "Hoof trimming");
    systemCode(kSoleUlcer, "HCDC", "000", "012", "Sole ulcer");
    systemCode(kWhiteLine, "HCDC", "000", "001", "White line");
    cow(1, [&](kvr::db::ADATA01A::Record& r) {
      r.BRTDATE = day(2020, 1, 1);
      r.LASTCALFDATE = day(2024, 4, 5);  // 45 days before today
      r.LACTNUMB = 2;
      r.RHQSTATUS = "D";
    });
    animal(2, [&](kvr::db::ADATA01A::Record& r) {
      r.BRDCODE = "XXX";
      r.GENDER = kMale;
      r.INHRDSTATUS = kInHerd;
    });
    cow(3, [&](kvr::db::ADATA01A::Record& r) { r.BRTDATE = day(2023, 6, 1); });
    cow(4, [&](kvr::db::ADATA01A::Record& r) {
      r.BRTDATE = day(2020, 1, 1);
      r.INHRDSTATUS = kSold;
    });
    for (std::uint16_t op : {5, 6})
      put<kvr::db::GUSER06A>([&](kvr::db::GUSER06A::Record& r) {
        r.HOPRNUMB = op;
        r.HOPRIDEN = op == 5 ? "JAN" : "PIET";
        r.HOPRNAME = op == 5 ? "Jan" : "Piet";
      });
    for (std::uint16_t code : {150, 151})
      put<kvr::db::GUSER06B>([&](kvr::db::GUSER06B::Record& r) {
        r.HOPRNUMB = 5;
        r.RESPCODE = code;
      });
  }
  void TearDown() override {
    kvr::ui::setAccessRights(nullptr);
    FrameTest::TearDown();
  }
  std::string lastText() const { return shown().empty() ? std::string() : shown().back().text; }
  template <class T>
  std::int64_t count() {
    auto& t = ctx->access<T>();
    t.open();
    const auto n = t.records();
    t.close();
    return n;
  }
  // Runs `fill` on the first open window of type W once the event loop runs
  // (a form a browse opens modally).
  template <class W, class F>
  static void whenOpen(F fill) {
    QTimer::singleShot(20, [fill] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<W*>(w); f && f->isOpen()) {
          fill(*f);
          return;
        }
    });
  }
};

}  // namespace kvr::animals::udder::testing
