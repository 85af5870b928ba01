#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/inifile.h"
#include "core/library.h"

using namespace kvr;

namespace {

// Four libraries: D imports nothing, C imports D, B imports C and D, A
// imports B and D. Every start and stop of a body (and of each routine) is
// written down.
struct Chain : ::testing::Test {
  Library d{"D", {}};
  Library c{"C", {&d}};
  Library b{"B", {&c, &d}};
  Library a{"A", {&b, &d}};
  std::vector<std::string> events;

  void SetUp() override {
    Library::setObserver(
        [this](const Library& l, std::string_view e) { events.push_back(l.name() + " " + std::string(e)); });
  }
  void TearDown() override { Library::setObserver({}); }
  // A routine that writes itself down and answers `ok`.
  void addRoutine(Library& l, const std::string& label, bool ok = true) {
    l.addRoutines(
        [this, label, ok](ErrorManager*, IniFile*, std::string* why) {
          events.push_back(label + " started");
          if (!ok) *why = "the " + label + " tables are missing";
          return ok;
        },
        [this, label] { events.push_back(label + " stopped"); });
  }
};

TEST_F(Chain, ImportsStartFirstOnceAndStopOnlyAfterTheirLastImporter) {
  ErrorManager errors;
  IniFile ini;
  addRoutine(b, "b1");
  addRoutine(b, "b2");
  ASSERT_TRUE(a.init(&errors, &ini));
  EXPECT_EQ(events, (std::vector<std::string>{"D init", "C init", "B init", "b1 started", "b2 started", "A init"}));
  EXPECT_EQ(d.errors(), &errors);
  EXPECT_EQ(d.ini(), &ini);

  // A later start with other managers changes nothing.
  events.clear();
  ErrorManager other;
  ASSERT_TRUE(d.init(&other, nullptr));
  ASSERT_TRUE(b.init(nullptr, nullptr));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(d.errors(), &errors);

  // The program stops in the reverse order of its starts (B, then D, then
  // A): each body stops once, and only when no started library needs it.
  b.kill();
  d.kill();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(b.running());
  a.kill();
  EXPECT_EQ(events, (std::vector<std::string>{"A kill", "B kill", "b2 stopped", "b1 stopped", "C kill", "D kill"}));
  EXPECT_FALSE(a.running());
  EXPECT_FALSE(d.running());

  // A stop more than the starts does nothing.
  events.clear();
  a.kill();
  d.kill();
  EXPECT_TRUE(events.empty());
}

TEST_F(Chain, ALibraryThatCannotStartIsToldAndWhatStartedStopsAgain) {
  addRoutine(c, "c1");
  addRoutine(b, "b1");
  addRoutine(b, "b2", false);
  std::string why;
  EXPECT_FALSE(a.init(nullptr, nullptr, &why));
  EXPECT_EQ(why, "Unable to Start the Library B:\nthe b2 tables are missing");
  EXPECT_EQ(events, (std::vector<std::string>{"D init", "C init", "c1 started", "B init", "b1 started", "b2 started",
                                              "B kill", "b1 stopped", "C kill", "c1 stopped", "D kill"}));
  for (Library* l : {&a, &b, &c, &d}) EXPECT_FALSE(l->running()) << l->name();
}

TEST_F(Chain, AFailingImportStopsTheImportsStartedBeforeIt) {
  addRoutine(d, "d1");
  int failing = 0;
  failing = b.addRoutines([](ErrorManager*, IniFile*, std::string* why) {
    *why = "no room";
    return false;
  });
  std::string why;
  EXPECT_FALSE(a.init(nullptr, nullptr, &why));
  EXPECT_EQ(why, "Unable to Start the Library B:\nno room");
  EXPECT_FALSE(d.running());
  EXPECT_EQ(events, (std::vector<std::string>{"D init", "d1 started", "C init", "B init", "B kill", "C kill", "D kill",
                                              "d1 stopped"}));

  // Without the failing routine the whole chain starts.
  b.removeRoutines(failing);
  events.clear();
  ASSERT_TRUE(a.init(nullptr, nullptr, &why));
  EXPECT_EQ(events, (std::vector<std::string>{"D init", "d1 started", "C init", "B init", "A init"}));
  a.kill();
  EXPECT_FALSE(d.running());
}

}  // namespace
