// The utility program as the main program runs it: a real process on an
// installation with a data set. It ends with status 0 once every step is
// done, removes only its own run record, a second run changes nothing, and a
// step that fails ends it with a failing status, the steps before it kept.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "kvr01.h"
#include "maintenance/startup/folders.h"
#include "maintenance/tests/kvru_rows.h"
#include "maintenance/startup/placement.h"
#include "table/environment.h"
#include "tables/ADATA01A.h"
#include "tables/GDATA00B.h"
#include "tables/GDATA01A.h"
#include "tables/GDATA02A.h"
#include "tables/GDATA03A.h"
#include "tables/GUSER01A.h"
#include "tables/HDATA01A.h"
#include "testing/installation.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::db;

class UtilityProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = kvr::testing::freshInstallation("kvru-program");
    std::string why;
    ASSERT_TRUE(kvr::app::loadInstallation(program(), true, settings_, &why)) << why;
    auto& env = kvr::Environment::instance();
    env.setOwnerPassword(settings_.ownerPassword);
    kvr::app::setGeneralNames(program().string());
    kvr::app::setReferenceNames(program().string());
    fs::create_directories(root_ / "station");
    ctx_ = kvr::db::newContext("UtilityProgram");
    put<GDATA01A>([](GDATA01A::Record& r) {
      r.BRDCODE = "000";
      r.ICARBRDCODE = "000";
      r.BREEDNAME = "Any breed";
      r.SPECIECODE = "001";
    });
    put<HDATA01A>([](HDATA01A::Record& r) { r.HRDNUMB = 1; });
  }
  void TearDown() override {
    ctx_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path program() const { return root_ / "prog"; }
  fs::path data() const { return root_ / "data"; }

  template <class T, class F>
  void put(F fill) {
    auto& fm = ctx_->access<T>();
    ASSERT_EQ(fm.open(), kvr::Level::Benign) << fm.errorText();
    fm.clearBuffer();
    fill(fm.rec);
    ASSERT_EQ(fm.tryInsert(), kvr::Level::Benign) << T::label << ": " << fm.errorText();
    fm.close();
  }
  // The mortality categories, which every data set has.
  void categories() {
    std::uint16_t n = 900;
    for (const char* c : {"CIR", "DIG", "EAE", "GEN", "ITG", "MET", "MUS", "NER", "REP", "RES", "URN"})
      code(n++, "MOCC", c, c);
  }
  void code(std::uint16_t n, const char* category, const char* c, const char* description) {
    put<GDATA02A>([&](GDATA02A::Record& r) {
      r.SCNUMBER = n;
      r.CATEGORY = category;
      r.BRDCODE = "000";
      r.SYSCODE = c;
      r.SCDESCRIP = description;
    });
  }
  template <class T>
  std::vector<std::string> rows() {
    return kvr::utility::testing::rowsOf<T>(*ctx_);
  }
  void cow(std::uint16_t gender, std::uint16_t progeny) {
    put<ADATA01A>([&](ADATA01A::Record& r) {
      r.ANIMNUMB = 1;
      r.HRDNUMB = 1;
      r.IDENNUMB = "COW1";
      r.STRUCTIDNO = "F";
      r.RFQSTATUS = r.RHQSTATUS = r.LFQSTATUS = r.LHQSTATUS = "A";
      r.GENDER = gender;
      r.NUMBPROG = progeny;
    });
  }
  struct Ended {
    int status = -1;
    std::string error;
  };
  Ended runKvru(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVR_PROGRAM_FOLDER", QString::fromStdString(program().string()));
    env.insert("KVR_WORKSTATION_FOLDER", QString::fromStdString((root_ / "station").string()));
    env.insert("KVR_DATA_FOLDER", QString::fromStdString(data().string()));
    env.insert("KVR_NO_MESSAGE_BOXES", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(std::string(KVR_COMPANIONS) + "/kvru"), args);
    Ended e;
    if (!p.waitForFinished(120000)) return e;
    e.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    e.error = p.readAllStandardError().toStdString();
    return e;
  }

  fs::path root_;
  kvr::app::InstallationSettings settings_;
  std::unique_ptr<kvr::Context> ctx_;
};

TEST_F(UtilityProgram, AllStepsRunOnceAndASecondRunChangesNothing) {
  categories();
  code(101, "MORC", "010", "Respiratory - Pneumonia");
  code(1, "GNDC", "001", "Female");
  // Another program's run stays registered.
  put<GDATA00B>([](GDATA00B::Record& r) {
    r.WFNUMB = 500;
    r.WFUSER = "KVR V3.1a";
  });
  cow(1, 4);
  std::ofstream(data() / "KVR_DATA.INI") << "[PROGRAM]\r\nDate=01/01/2010\r\n";
  std::ofstream(program() / "c60run.dll") << "x";
  for (const QStringList& args : {QStringList{"/N"}, QStringList{"/S"}}) {
    const Ended e = runKvru(args);
    ASSERT_EQ(e.status, 0) << e.error;
    EXPECT_EQ(rows<GUSER01A>().size(), 1u);
    EXPECT_EQ(rows<GDATA03A>().size(), 1u);
    EXPECT_EQ(rows<GDATA00B>().size(), 1u);  // only the other program's run
    EXPECT_FALSE(fs::exists(data() / "KVR_DATA.INI"));
    EXPECT_FALSE(fs::exists(program() / "c60run.dll"));
  }
  auto& cows = ctx_->access<ADATA01A>();
  ASSERT_EQ(cows.open(), kvr::Level::Benign);
  cows.rec.ANIMNUMB = 1;
  ASSERT_EQ(cows.tryFetch(ADATA01A::ANIMNUMBK), kvr::Level::Benign);
  EXPECT_EQ(cows.rec.NUMBPROG, 0);  // recounted
  cows.close();
  const auto animals = rows<ADATA01A>();
  const auto codes = rows<GUSER01A>();
  const auto parameters = rows<GDATA03A>();
  ASSERT_EQ(runKvru({"/N"}).status, 0);
  EXPECT_EQ(rows<ADATA01A>(), animals);
  EXPECT_EQ(rows<GUSER01A>(), codes);
  EXPECT_EQ(rows<GDATA03A>(), parameters);
}

TEST_F(UtilityProgram, AFailingStepEndsWithAFailingStatusAndTheStepsBeforeItKept) {
  categories();
  code(101, "MORC", "010", "Respiratory - Pneumonia");
  // The progeny count (after the mortality codes) cannot read this animal's
  // gender.
  cow(5, 0);
  const Ended e = runKvru({"/N"});
  EXPECT_EQ(e.status, 1) << e.error;
  EXPECT_NE(e.error.find("failure 77 of Main"), std::string::npos) << e.error;
  EXPECT_EQ(rows<GUSER01A>().size(), 1u);  // the mortality codes were made
  EXPECT_TRUE(rows<GDATA03A>().empty());   // later steps did not run
  EXPECT_TRUE(rows<GDATA00B>().empty());   // its own run record went
  // Mended, the next run goes through without making the codes twice.
  code(5, "GNDC", "002", "Male");
  ASSERT_EQ(runKvru({"/N"}).status, 0);
  EXPECT_EQ(rows<GUSER01A>().size(), 1u);
  EXPECT_EQ(rows<GDATA03A>().size(), 1u);
}

}  // namespace
