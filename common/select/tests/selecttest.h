// A temporary installation for the tests of the selection lists and filters:
// the common library's fixture (folders, recorded messages and halts, a fixed
// clock) with a settings file for the windows and the window helpers.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../../tests/fixture.h"
#include "core/inifile.h"
#include "ui/window.h"

namespace kvr::common::testing {

class SelectTest : public CommonTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `action` on the first open window of type W once it shows (for the
  // modal windows that a call opens).
  template <class W>
  static void whenOpen(std::function<void(W&)> action, int tries = 200) {
    QTimer::singleShot(5, [action, tries] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = dynamic_cast<W*>(w); x && x->isOpen() && x->isVisible() && (x->isActiveWindow() || tries < 150)) {
          action(*x);
          // A window the action left open would keep its caller waiting.
          if (x->isOpen()) {
            ADD_FAILURE() << "the window is still open";
            x->finish(kvr::ui::RequestCancelled);
          }
          return;
        }
      if (tries > 0)
        whenOpen<W>(action, tries - 1);
      else
        ADD_FAILURE() << "the window did not open";
    });
  }
  // Opens a window without a modal loop and lets it show.
  static bool show(kvr::ui::Window& w);

  // Reference rows most tests use: breeds HST and JSE, the gender codes
  // ("GENC", "000": 001 Female = 1, 002 Male = 2, 003 Heifer = 3, and
  // "GENC", "HST": 009 = 9), a system code 0 (category "NONE") that stands for
  // "no code", herds 1 "North" and 2 "South".
  void seedReference();
  void userCode(std::uint16_t number, const char* category, const char* code, const char* description);
  void productionGroup(std::uint32_t number, const char* code, const char* description, int milkings);
  void feedingGroup(std::uint32_t number, const char* code, const char* description);
  void herdNamed(std::uint16_t number, const char* name);

  kvr::IniFile ini;

 private:
  // Closes (and fails) a window that stays open unanswered, so that a test
  // whose window nobody drives ends instead of waiting for ever.
  QTimer* watchdog_ = nullptr;
  std::vector<QPointer<QWidget>> seen_;
};

}  // namespace kvr::common::testing
