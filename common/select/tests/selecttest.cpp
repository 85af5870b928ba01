#include "selecttest.h"

#include <QTest>

#include <algorithm>

#include "tables/GUSER01A.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "ui/settings.h"

namespace kvr::common::testing {

void SelectTest::SetUp() {
  CommonTest::SetUp();
  ensureQtApp();
  ini = kvr::IniFile();
  ini.setPath(root / "ZNB_KVR_001.INI");
  kvr::ui::setSettingsFile(&ini);
  watchdog_ = new QTimer;
  watchdog_->setInterval(5000);
  QObject::connect(watchdog_, &QTimer::timeout, [this] {
    std::vector<QPointer<QWidget>> now;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* win = dynamic_cast<kvr::ui::Window*>(w); win && win->isOpen() && win->isModal()) {
        if (std::find(seen_.begin(), seen_.end(), QPointer<QWidget>(w)) != seen_.end()) {
          ADD_FAILURE() << "the window " << win->procedure() << " was left open";
          win->finish(kvr::ui::RequestCancelled);
        } else {
          now.push_back(w);
        }
      }
    seen_ = now;
  });
  watchdog_->start();
}

void SelectTest::TearDown() {
  delete watchdog_;
  watchdog_ = nullptr;
  seen_.clear();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* win = dynamic_cast<kvr::ui::Window*>(w); win && win->isOpen()) win->finish(kvr::ui::RequestCancelled);
  QApplication::processEvents();
  kvr::ui::setSettingsFile(nullptr);
  CommonTest::TearDown();
}

bool SelectTest::show(kvr::ui::Window& w) {
  if (!w.open()) return false;
  QApplication::processEvents();
  if (!QTest::qWaitForWindowExposed(&w, 2000)) ADD_FAILURE() << "the window was not shown";
  QApplication::processEvents();
  return true;
}

void SelectTest::seedReference() {
  breed("000");
  breed("HST");
  breed("JSE");
  systemCode(0, "NONE", "HST", "", "No code");
  systemCode(1, "GENC", "000", "001", "Female");
  systemCode(2, "GENC", "000", "002", "Male");
  systemCode(3, "GENC", "000", "003", "Heifer");
  systemCode(9, "GENC", "HST", "009", "Breed gender");
  herdNamed(1, "North");
  herdNamed(2, "South");
}

void SelectTest::userCode(std::uint16_t number, const char* category, const char* code, const char* description) {
  put<kvr::db::GUSER01A>([&](kvr::db::GUSER01A::Record& r) {
    r.UCNUMBER = number;
    r.CATEGORY = category;
    r.USERCODE = code;
    r.UCDESCRIP = description;
  });
}

void SelectTest::productionGroup(std::uint32_t number, const char* code, const char* description, int milkings) {
  put<kvr::db::HDATA06A>([&](kvr::db::HDATA06A::Record& r) {
    r.GROUPNUMB = number;
    r.GROUPCODE = code;
    r.GROUPDESC = description;
    r.MILKINGS = static_cast<std::uint8_t>(milkings);
    r.AGEUNIT = "N";
  });
}

void SelectTest::feedingGroup(std::uint32_t number, const char* code, const char* description) {
  put<kvr::db::HDATA07A>([&](kvr::db::HDATA07A::Record& r) {
    r.GROUPNUMB = number;
    r.GROUPCODE = code;
    r.GROUPDESC = description;
    r.AGEUNIT = "N";
  });
}

void SelectTest::herdNamed(std::uint16_t number, const char* name) {
  put<kvr::db::HDATA01A>([&](kvr::db::HDATA01A::Record& r) {
    r.HRDNUMB = number;
    r.HERDNAME = name;
  });
}

}  // namespace kvr::common::testing
