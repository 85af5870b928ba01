// The program starts every library in its order, stops them once each after
// the libraries that import them, and a library that cannot start ends the
// start cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/library.h"
#include "fixture.h"
#include "login/login.h"

namespace kvrtest {
namespace {

class LibrariesTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    kvr::Library::setObserver([this](const kvr::Library& l, std::string_view e) {
      (e == "init" ? started : stopped).push_back(&l);
    });
  }
  void TearDown() override {
    kvr::Library::setObserver({});
    MainTest::TearDown();
  }
  static std::vector<std::string> names(const std::vector<const kvr::Library*>& ls) {
    std::vector<std::string> n;
    for (const auto* l : ls) n.push_back(l->name());
    return n;
  }
  std::vector<const kvr::Library*> started, stopped;
};

TEST_F(LibrariesTest, StartedInTheProgramsOrderAndStoppedOnceAfterTheirImporters) {
  EXPECT_EQ(kvr::app::libraryOrder(),
            (std::vector<std::string>{"KVR53", "KVR52", "KVR51", "KVR42", "KVR41", "KVR32", "KVR31", "KVR21",
                                      "KVR16", "KVR12", "KVR02", "KVR01", "KVR43", "KVR44", "KVR18"}));
  auto p = startProgram(false);
  // Each library starts once, after the libraries it imports: KVR53 brings
  // KVR02 and KVR01, KVR52 the libraries under it, and so on; the libraries
  // the program does not call itself (KVR03, KVR11) start through theirs.
  EXPECT_EQ(names(started), (std::vector<std::string>{"KVR01", "KVR02", "KVR53", "KVR11", "KVR12", "KVR18", "KVR03",
                                                      "KVR16", "KVR41", "KVR42", "KVR51", "KVR52", "KVR32", "KVR31",
                                                      "KVR21", "KVR43", "KVR44"}));
  for (const auto* l : started) {
    EXPECT_TRUE(l->running()) << l->name();
    EXPECT_EQ(l->errors(), &kvr::globalErrors()) << l->name();
  }
  EXPECT_TRUE(stopped.empty());

  p->stop();
  // Each stops once, and only after every library that imports it.
  ASSERT_EQ(stopped.size(), started.size());
  std::map<const kvr::Library*, std::size_t> at;
  for (std::size_t i = 0; i < stopped.size(); ++i) at[stopped[i]] = i;
  ASSERT_EQ(at.size(), started.size());
  for (const auto* l : started) {
    EXPECT_FALSE(l->running()) << l->name();
    for (const auto* import : l->imports())
      EXPECT_LT(at[l], at[import]) << import->name() << " stopped before " << l->name();
  }
  EXPECT_EQ(stopped.back()->name(), "KVR01");

  // The next start of the process starts them all again.
  started.clear();
  auto again = startProgram(false);
  EXPECT_EQ(started.size(), 17u);
  again->stop();
}

TEST_F(LibrariesTest, ALibraryThatCannotStartIsToldAndStopsTheStartCleanly) {
  const int id = kvr::lib::kvr41().addRoutines([](kvr::ErrorManager*, kvr::IniFile*, std::string* why) {
    *why = "The animal procedures could not be registered.";
    return false;
  });
  auto p = newProgram();
  std::string error;
  EXPECT_FALSE(p->start(&error));
  kvr::lib::kvr41().removeRoutines(id);
  EXPECT_EQ(error, "Unable to Start the Library KVR41:\nThe animal procedures could not be registered.");
  // What had started (KVR41's start up to its failing routine) stopped again,
  // in reverse, and nothing after KVR41 started.
  EXPECT_FALSE(started.empty());
  auto reversed = stopped;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(names(reversed), names(started));
  for (const auto* l : started) EXPECT_FALSE(l->running()) << l->name();
  EXPECT_EQ(std::count(started.begin(), started.end(), &kvr::lib::kvr42()), 0);
  // The login's tables are closed again; stopping the program does nothing more.
  EXPECT_FALSE(kvr::login::isOpen());
  p->stop();
  EXPECT_EQ(stopped.size(), started.size());
}

}  // namespace
}  // namespace kvrtest
