// The backup and the restore on a temporary installation: the archive's
// names, volumes, a backup taken while another process moves an amount
// between a herd row and a reference row, and restores that are refused
// with the data set left as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/inifile.h"
#include "kvr01.h"
#include "maintenance/backup/archive.h"

namespace {

namespace fs = std::filesystem;
using namespace kvr::backup;

void sql(const fs::path& db, const std::string& text) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  sqlite3_busy_timeout(h, 10000);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

long long value(const fs::path& db, const std::string& query) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(h, query.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(h);
  return v;
}

std::string content(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The other process: moves one unit at a time from the herd row to the
// reference row, in one transaction over both files, until told to stop.
TEST(MoverProcess, Run) {
  const char* data = std::getenv("KVR_MOVER_DATA");
  if (!data) GTEST_SKIP() << "run by the backup test";
  const fs::path herd = fs::path(data) / "herd.db";
  const fs::path stop = fs::path(data) / "stop";
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(herd.c_str(), &h), SQLITE_OK);
  sqlite3_busy_timeout(h, 10000);
  sqlite3_exec(h,
               ("ATTACH '" + (fs::path(std::getenv("KVR_MOVER_REF")) / "reference.db").string() + "' AS ref").c_str(),
               nullptr, nullptr, nullptr);
  std::ofstream(fs::path(data) / "started") << "1";
  for (long n = 0; !fs::exists(stop); ++n) {
    sqlite3_exec(h,
                 "BEGIN IMMEDIATE; UPDATE main.amount SET v = v - 1 WHERE id = 1;"
                 "UPDATE ref.amount SET v = v + 1 WHERE id = 1; COMMIT;",
                 nullptr, nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sqlite3_close(h);
}

// A herd file whose designation marks (HDATA01D) are recorded `shift`
// versions away from the register; returns its content.
std::string newerHerd(const fs::path& f, int shift) {
  const kvr::TableDef* marks = kvr::db::dictionary().find("HDATA01D");
  sql(f,
      "CREATE TABLE \"HDATA01D\" (\"_rid\" INTEGER PRIMARY KEY, \"_ver\" INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE \"_schema\" (\"name\" TEXT PRIMARY KEY, \"version\" INTEGER NOT NULL, \"fingerprint\" TEXT "
      "NOT NULL, \"layout\" TEXT NOT NULL DEFAULT '');"
      "INSERT INTO \"_schema\" VALUES('HDATA01D', " +
          std::to_string(static_cast<int>(marks->version) + shift) + ", 'x', '')");
  return content(f);
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvr99test-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(data());
    fs::create_directories(program());
    fs::create_directories(dest());
    sql(data() / kHerdFile,
        "CREATE TABLE amount(id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO amount VALUES(1, 1000000);"
        "CREATE TABLE filler(x BLOB); INSERT INTO filler VALUES(randomblob(3000000));");
    sql(program() / kReferenceFile,
        "CREATE TABLE amount(id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO amount VALUES(1, 0);");
    kvr::IniFile ini;
    ini.set("SYSTEM", "Version", "V3.1a");
    ASSERT_TRUE(ini.saveAs(data() / kDataIniFile));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path data() const { return root_ / "DATA001"; }
  fs::path program() const { return root_ / "prog"; }
  fs::path dest() const { return root_ / "backups"; }
  BackupJob job(char method = 'S', char size = '1') const {
    BackupJob j;
    j.dataFolder = data().string();
    j.referenceFolder = program().string();
    j.destination = dest().string();
    j.programFolder = program().string();
    j.description = "Test Herd";
    j.method = method;
    j.size = size;
    j.day = kvr::dateFromYmd(2024, 3, 7);
    j.number = 1;
    return j;
  }
  std::vector<std::string> files(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

TEST_F(BackupTest, NamesTakeTheNextFreeNumberAndNeverOverwrite) {
  EXPECT_EQ(archiveName('S', lastComponent("/herds/DATA001/"), kvr::dateFromYmd(2024, 3, 7), 3),
            "SF-DATA001-2024-03-07-03.ZIP");
  EXPECT_EQ(archiveName('M', "DATA001", kvr::dateFromYmd(2024, 3, 7), 12), "MV-DATA001-2024-03-07-12.ZIP");
  std::ofstream(dest() / "SF-DATA001-2024-03-07-01.ZIP") << "someone else's";
  auto r = backupDataSet(job());
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.number, 2);
  EXPECT_EQ(fs::path(r.archive).filename(), "SF-DATA001-2024-03-07-02.ZIP");
  EXPECT_EQ(content(dest() / "SF-DATA001-2024-03-07-01.ZIP"), "someone else's");
  // The live data set is marked for the table upgrade, like its copy.
  EXPECT_EQ(kvr::IniFile(data() / kDataIniFile).getString("SYSTEM", "Version"), kBackupVersion);
  // Nothing but the archives in the backup folder.
  EXPECT_EQ(files(dest()), (std::vector<std::string>{"SF-DATA001-2024-03-07-01.ZIP", "SF-DATA001-2024-03-07-02.ZIP"}));
}

TEST_F(BackupTest, VolumesAreAtMostTheirSizeAndRejoinIdentical) {
  auto single = backupDataSet(job('S'));
  ASSERT_TRUE(single.ok) << single.problem;
  auto r = backupDataSet(job('M', '1'));
  ASSERT_TRUE(r.ok) << r.problem;
  ASSERT_GE(r.volumes.size(), 2u);
  std::string joined;
  for (std::size_t i = 0; i < r.volumes.size(); ++i) {
    EXPECT_LE(fs::file_size(r.volumes[i]), volumeBytes('1'));
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03zu", i + 1);
    EXPECT_EQ(r.volumes[i], r.archive + suffix);
    joined += content(r.volumes[i]);
  }
  EXPECT_EQ(joined.size(), fs::file_size(single.archive));
  // Restored from its volumes, the data set is as it was.
  sql(data() / kHerdFile, "UPDATE amount SET v = 7; DELETE FROM filler");
  auto plan = stageRestore(r.volumes.front(), data().string(), program().string());
  ASSERT_TRUE(plan.ok) << plan.problem;
  std::string why;
  ASSERT_TRUE(swapIn(plan, &why)) << why;
  EXPECT_EQ(value(data() / kHerdFile, "SELECT v FROM amount"), 1000000);
  EXPECT_EQ(value(data() / kHerdFile, "SELECT length(x) FROM filler"), 3000000);
}

TEST_F(BackupTest, AMissingFolderOrCancelLeavesNoArchive) {
  auto j = job();
  j.dataFolder = (root_ / "NOPE").string();
  auto r = backupDataSet(j);
  EXPECT_FALSE(r.ok);
  Progress cancel;
  cancel.cancelled = [] { return true; };
  for (char method : {'S', 'M'}) {
    r = backupDataSet(job(method), cancel);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
  }
  EXPECT_TRUE(files(dest()).empty());
  EXPECT_EQ(kvr::IniFile(data() / kDataIniFile).getString("SYSTEM", "Version"), "V3.1a");
}

TEST_F(BackupTest, EveryArchiveTakenWhileAnotherProcessWorksRestoresBalanced) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KVR_MOVER_DATA", QString::fromStdString(data().string()));
  env.insert("KVR_MOVER_REF", QString::fromStdString(program().string()));
  QProcess mover;
  mover.setProcessEnvironment(env);
  mover.start(QString::fromStdString(fs::canonical("/proc/self/exe").string()), {"--gtest_filter=MoverProcess.Run"});
  ASSERT_TRUE(mover.waitForStarted(10000));
  for (int i = 0; i < 200 && !fs::exists(data() / "started"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<std::string> archives;
  for (int i = 0; i < 5; ++i) {
    auto r = backupDataSet(job());
    ASSERT_TRUE(r.ok) << r.problem;
    archives.push_back(r.archive);
  }
  std::ofstream(data() / "stop") << "1";
  ASSERT_TRUE(mover.waitForFinished(30000));
  EXPECT_GT(value(program() / kReferenceFile, "SELECT v FROM amount"), 0);  // it did move
  for (const auto& a : archives) {
    SCOPED_TRACE(a);
    auto plan = stageRestore(a, data().string(), program().string());
    ASSERT_TRUE(plan.ok) << plan.problem;
    std::string why;
    ASSERT_TRUE(swapIn(plan, &why)) << why;
    EXPECT_EQ(
        value(data() / kHerdFile, "SELECT v FROM amount") + value(program() / kReferenceFile, "SELECT v FROM amount"),
        1000000);
  }
}

// Archives a restore refuses, each leaving the data set as it was.
TEST_F(BackupTest, RefusedRestoresLeaveTheDataSetAsItWas) {
  auto good = backupDataSet(job());
  ASSERT_TRUE(good.ok) << good.problem;
  auto volumes = backupDataSet(job('M', '1'));
  ASSERT_TRUE(volumes.ok) << volumes.problem;
  // Change the data set after the backup, so that a restore would show.
  sql(data() / kHerdFile, "UPDATE amount SET v = 7");
  const auto herdBefore = content(data() / kHerdFile);
  const auto iniBefore = content(data() / kDataIniFile);
  auto makeZip = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
    const fs::path p = root_ / name;
    int e = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &e);
    for (const auto& [member, text] : members) {
      auto* buf = static_cast<char*>(malloc(text.size() + 1));
      memcpy(buf, text.data(), text.size());
      zip_file_add(z, member.c_str(), zip_source_buffer(z, buf, text.size(), 1), 0);
    }
    zip_close(z);
    return p.string();
  };
  const std::string ini = "[SYSTEM]\r\nVersion=V3.1a\r\n";
  const std::string db = content(data() / kHerdFile);
  const std::string newer = newerHerd(root_ / "newer.db", 1);
  std::string corrupt = db;
  for (std::size_t i = 100; i < corrupt.size(); i += 97) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  // A missing middle volume.
  fs::rename(volumes.volumes[1], volumes.volumes[1] + ".away");
  struct Case {
    const char* what;
    std::string archive;
    const char* problem;
  };
  const Case cases[] = {
      {"a member outside the folder", makeZip("up.zip", {{"../herd.db", db}, {"herd.db", db}, {"KVR-DATA.INI", ini}}),
       "outside its folder"},
      {"a corrupt member", makeZip("bad.zip", {{"herd.db", corrupt}, {"KVR-DATA.INI", ini}}), "damaged"},
      {"no data set", makeZip("empty.zip", {{"other.txt", "x"}}), "holds no data set"},
      {"a newer table", makeZip("newer.zip", {{"herd.db", newer}, {"KVR-DATA.INI", ini}}),
       "written by a newer version of the program: HDATA01D"},
      {"a missing volume", volumes.volumes.front(), "is missing"},
      {"not a zip", makeZip("x", {}) + ".nothing", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto plan = stageRestore(c.archive, data().string(), program().string());
    EXPECT_FALSE(plan.ok);
    EXPECT_NE(plan.problem.find(c.problem), std::string::npos) << plan.problem;
    std::string why;
    EXPECT_FALSE(swapIn(plan, &why));
  }
  // A failure in the middle of the swap undoes the moves made.
  for (int at : {1, 2, 3, 4}) {
    SCOPED_TRACE(at);
    auto plan = stageRestore(good.archive, data().string(), program().string());
    ASSERT_TRUE(plan.ok) << plan.problem;
    failSwapAtMove(at);
    std::string why;
    EXPECT_FALSE(swapIn(plan, &why));
  }
  EXPECT_TRUE(content(data() / kHerdFile) == herdBefore);
  EXPECT_EQ(content(data() / kDataIniFile), iniBefore);
  for (const auto& f : files(data())) EXPECT_EQ(f.find(".restore"), std::string::npos) << f;
  for (const auto& f : files(program())) EXPECT_EQ(f.find(".restore"), std::string::npos) << f;
  // The round trip: the data set as it was at the backup; the old files aside.
  auto plan = stageRestore(good.archive, data().string(), program().string());
  ASSERT_TRUE(plan.ok) << plan.problem;
  std::string why;
  ASSERT_TRUE(swapIn(plan, &why)) << why;
  EXPECT_EQ(value(data() / kHerdFile, "SELECT v FROM amount"), 1000000);
  EXPECT_EQ(kvr::IniFile(data() / kDataIniFile).getString("SYSTEM", "Version"), kBackupVersion);
  bool aside = false;
  for (const auto& f : files(data()))
    if (f.rfind("pre-restore-", 0) == 0) aside = content(data() / f / kHerdFile) == herdBefore;
  EXPECT_TRUE(aside);
}

TEST(BackupVersions, AStagedFileIsNewerWhenATableOfItsSchemaIsNewerThanTheRegister) {
  char tmpl[] = "/tmp/kvr99ver-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  struct Case {
    const char* member;
    int shift;  // the recorded version of HDATA01D against the register
    bool newer;
  };
  for (const Case& c : {Case{kHerdFile, 1, true}, Case{kHerdFile, 0, false}, Case{kHerdFile, -1, false},
                        Case{kReferenceFile, 1, false}, Case{kDataIniFile, 1, false}}) {
    SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.shift));
    const fs::path f = dir / (std::string(c.member) + std::to_string(c.shift));
    newerHerd(f, c.shift);
    std::string why;
    EXPECT_EQ(newerThanProgram(StagedFile{c.member, {}, f.string()}, &why), c.newer);
    if (c.newer) EXPECT_NE(why.find("HDATA01D"), std::string::npos) << why;
  }
  // A file that kept no `_schema` (made before it existed) is not newer.
  const fs::path plain = dir / "plain.db";
  sql(plain, "CREATE TABLE amount(id INTEGER PRIMARY KEY, v INTEGER)");
  EXPECT_FALSE(newerThanProgram(StagedFile{kHerdFile, {}, plain.string()}));
  fs::remove_all(dir);
}

TEST(OldArchives, OnlyZipFilesBeforeTheDateNewestFirst) {
  char tmpl[] = "/tmp/kvr99old-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const auto now = fs::file_time_type::clock::now();
  auto make = [&](const char* name, int daysAgo) {
    std::ofstream(dir / name) << name;
    fs::last_write_time(dir / name, now - std::chrono::hours(24 * daysAgo));
  };
  make("SF-A-1.ZIP", 40);
  make("sf-a-2.zip", 31);
  make("SF-A-3.ZIP", 29);
  make("MV-A-1.ZIP.001", 60);
  make("notes.txt", 60);
  const auto list = oldArchives(dir.string(), kvr::today() - 30);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "sf-a-2.zip");
  EXPECT_EQ(list[1].name, "SF-A-1.ZIP");
  EXPECT_TRUE(oldArchives(dir.string(), kvr::today()).size() == 3u);
  fs::remove_all(dir);
}

}  // namespace
