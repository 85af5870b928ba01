// A temporary installation for the window tests (program and data folders,
// a settings file, messages recorded instead of shown) and a few windows of
// a small herd built on the framework.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UANIMAL.h"
#include "UCODE.h"
#include "UCODE2.h"
#include "UTICK.h"
#include "core/errors.h"
#include "core/inifile.h"
#include "dictionary.h"
#include "table/table.h"
#include "ui/access.h"
#include "ui/browse.h"
#include "ui/dialog.h"
#include "ui/form.h"
#include "ui/multiselect.h"
#include "ui/selectlist.h"

namespace kvr::uitest {

// Rights given by the test: one string for every procedure.
struct TestRights : kvr::ui::AccessRights {
  std::string answer = "1111";
  std::vector<std::string> asked;
  std::vector<std::string> edited;
  std::string allowed(const std::string& procedure, const std::string& items) override {
    asked.push_back(procedure + ":" + items);
    return answer;
  }
  void editRights(const std::string& procedure, const std::string& items, QWidget*) override {
    edited.push_back(procedure + ":" + items);
  }
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<kvr::Context> context(const std::string& procedure = {});
  // Animals numbered from 1: identity "ZA" + number in 6 digits, the name
  // given, herd 1 unless said.
  void addAnimal(kvr::Context& c, const std::string& iden, const std::string& name, int herd = 1, int gender = 0,
                 int active = 0);
  int addCode(kvr::Context& c, const std::string& category, const std::string& code, const std::string& desc);
  std::vector<std::string> messages() const;
  std::string lastText() const { return recorder->last().text; }

  // Runs `action` on the first open window of type W, once it shows (for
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
      if (tries > 0) whenOpen<W>(action, tries - 1);
    });
  }

  // Opens the window and waits until it is the active window (so that it
  // has the focus, as a window the user opened has).
  static bool openActive(kvr::ui::Window& w);
  // The texts of the messages shown so far, for failure output.
  std::string shown() const;

  std::filesystem::path root;
  std::shared_ptr<kvr::RecordingPresenter> recorder;
  std::shared_ptr<TestRights> rights;
  kvr::IniFile ini;
};

// ---- windows of the tests ----------------------------------------------------

class SelCode : public kvr::ui::SelectList {
 public:
  SelCode(kvr::Context& c, std::string category);
  std::string category;
};

class UpdAnimal : public kvr::ui::Form {
 public:
  explicit UpdAnimal(kvr::Context& c);
  kvr::String<3> gender;
  kvr::ui::Field* genderField = nullptr;
  kvr::ui::Field* lactField = nullptr;
  kvr::ui::Field* idenField = nullptr;
  kvr::ui::Field* nameField = nullptr;
  kvr::ui::Field* birthField = nullptr;
  std::function<bool(int)> related;  // writeRelated
  int completions = 0;

 protected:
  void primeRecord() override { rec().STRUCTIDNO = "F"; }
  bool writeRelated(int request) override { return related ? related(request) : true; }
  UANIMAL::Record& rec() { return static_cast<kvr::Access<UANIMAL>&>(file()).rec; }
  void completed(int) override { ++completions; }
};

class BrwAnimals : public kvr::ui::Browse {
 public:
  explicit BrwAnimals(kvr::Context& c);
  int formCalls = 0;
  std::function<void(UpdAnimal&)> drive;  // drives the form when it opens
};

class SelTicks : public kvr::ui::MultiSelect {
 public:
  SelTicks(kvr::Context& c, bool priorities, std::string category = "ATTC");
  std::string category;
  std::vector<std::int64_t> accepted;

 protected:
  bool buildRows() override;
  void acceptRow(kvr::FileManager& row) override;
};

}  // namespace kvr::uitest
