#include "fixture.h"

#include "table/environment.h"
#include "testing/installation.h"

namespace kvr::common::testing {

void CommonTest::SetUp() {
  root = kvr::testing::freshInstallation("kvr-common", "TEST-OWNER-PASSWORD");
  recorder = std::make_shared<kvr::RecordingPresenter>();
  kvr::globalErrors().setPresenter(recorder);
  kvr::common::setHaltHook([this](const kvr::common::HaltRequest& r) { halts.push_back(r); });
  kvr::common::setFallbackLogFile(root / "fallback.log");
  kvr::db::runSettings().version = "V3.1a";
  kvr::db::runSettings().currentLogin = "TESTER";
  kvr::setFixedClock(now, kvr::timeFromHms(10, 0));
  ctx = kvr::db::newContext("CommonTest");
}

void CommonTest::TearDown() {
  ctx.reset();
  kvr::common::setHaltHook({});
  kvr::common::setFallbackLogFile({});
  kvr::clearFixedClock();
  kvr::globalErrors().setPresenter(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

std::vector<std::string> CommonTest::captions() const {
  std::vector<std::string> c;
  for (const auto& m : recorder->messages()) c.push_back(m.title);
  return c;
}

void CommonTest::breed(const char* code, const char* species, const char* icar) {
  put<kvr::db::GDATA01A>([&](kvr::db::GDATA01A::Record& r) {
    r.BRDCODE = code;
    r.ICARBRDCODE = icar ? icar : code;
    r.BREEDNAME = std::string("Breed ") + code;
    r.SPECIECODE = species;
  });
}

void CommonTest::systemCode(std::uint16_t number, const char* category, const char* breedCode, const char* code,
                            const char* description) {
  put<kvr::db::GDATA02A>([&](kvr::db::GDATA02A::Record& r) {
    r.SCNUMBER = number;
    r.CATEGORY = category;
    r.BRDCODE = breedCode;
    r.SYSCODE = code;
    r.SCDESCRIP = description;
  });
}

void CommonTest::herd(std::uint16_t number) {
  put<kvr::db::HDATA01A>([&](kvr::db::HDATA01A::Record& r) { r.HRDNUMB = number; });
}

}  // namespace kvr::common::testing
