// A data set copied table by table from one back-end to another (the restore
// of a backup made on SQLite into the installation's PostgreSQL server) reads
// back identical: every table in the order of insertion and of every key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "TANIMAL.h"
#include "TCALF.h"
#include "TCALVING.h"
#include "TCODE.h"
#include "TPEDIG.h"
#include "table/backend.h"
#include "table/copy.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

const char* const kTables[] = {"TANIMAL", "TPEDIG", "TPEDNOTE", "TSEMEN", "TCALVING", "TCALF", "TLIST", "TCODE"};

// Every record of every table with its memos, in the order of insertion and
// of each key.
std::map<std::string, std::string> everything() {
  Context ctx(kvr::fixture::dictionary());
  std::map<std::string, std::string> out;
  for (const char* label : kTables) {
    FileManager& f = ctx.file(label);
    if (f.open() != Level::Benign) {
      out[label] = "cannot open: " + f.errorText();
      continue;
    }
    const TableDef& def = *kvr::fixture::dictionary().find(label);
    std::string& all = out[label];
    for (int key = -1; key < def.keyCount; ++key) {
      f.set(key);
      while (f.next() == Level::Benign) {
        all.append(static_cast<const char*>(f.buffer()), def.recordSize);
        for (int m = 0; m < def.memoCount; ++m) all += "|" + f.memo(m);
        all += "\n";
      }
      all += "--\n";
    }
  }
  return out;
}

void fill() {
  Context ctx(kvr::fixture::dictionary());
  auto& a = ctx.access<TANIMAL>();
  auto& p = ctx.access<TPEDIG>();
  auto& cv = ctx.access<TCALVING>();
  auto& cf = ctx.access<TCALF>();
  auto& code = ctx.access<TCODE>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(p.open(), Level::Benign);
  ASSERT_EQ(cv.open(), Level::Benign);
  ASSERT_EQ(cf.open(), Level::Benign);
  ASSERT_EQ(code.open(), Level::Benign);
  ASSERT_EQ(ctx.beginTransaction(), errc::None);
  for (int n = 1; n <= 2500; ++n) {
    a.primeRecord();
    a.rec.ANIMNUMB = static_cast<std::uint32_t>(3000 - n);  // insertion order differs from key order
    a.rec.HRDNUMB = static_cast<std::uint16_t>(n % 3);
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = ("ZA" + std::to_string(n * 7919 % 10007)).c_str();
    a.rec.BRTDATE = kvr::Date(72687 + n % 400);
    a.rec.NAME = n % 5 ? "Bella" : "\xC9milie";  // a text beyond ASCII
    a.rec.SCORES[1] = static_cast<std::uint16_t>(n);
    a.setMemo(0, n % 50 ? std::string() : std::string("Line\0two\xFF", 9));
    ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
    if (n % 10 == 0) {
      p.primeRecord();
      p.rec.ANIMNUMB = a.rec.ANIMNUMB;
      p.rec.SIRENUMB = static_cast<std::uint32_t>(n);
      ASSERT_EQ(p.insert(), Level::Benign);
      cv.primeRecord();
      cv.rec.CALVNUMB = static_cast<std::uint32_t>(n);
      cv.rec.DAMNUMB = a.rec.ANIMNUMB;
      cv.rec.CALFDATE = kvr::Date(80000 + n);
      ASSERT_EQ(cv.insert(), Level::Benign);
      cf.primeRecord();
      cf.rec.CALVNUMB = cv.rec.CALVNUMB;
      cf.rec.SEQ = 1;
      ASSERT_EQ(cf.insert(), Level::Benign);
    }
  }
  ASSERT_EQ(ctx.commit(), errc::None);
  // Gaps in the row identities, as a data set in use has them.
  for (std::uint32_t n : {2999u, 2001u, 1501u}) {
    a.rec.ANIMNUMB = n;
    ASSERT_EQ(a.fetch(TANIMAL::ANIMNUMBK), Level::Benign);
    ASSERT_EQ(ctx.relate(TANIMAL::def()).deleteRecord(), Level::Benign) << a.errorText();
  }
  for (auto [c, d] : {std::pair{"HOL", "Holstein"}, {"JER", "Jersey"}}) {
    code.primeRecord();
    code.rec.CODE = c;
    code.rec.DESC = d;
    ASSERT_EQ(code.insert(), Level::Benign);
  }
}

}  // namespace

TEST_F(TableTest, ADataSetCopiedFromSqliteReadsBackIdenticalTableByTable) {
  if (!kvr::testing::onPostgres()) GTEST_SKIP() << "copies into the PostgreSQL test server";
  auto& env = Environment::instance();
  ASSERT_EQ(env.ownerSalt().size(), 16u);  // written now, kept by both back-ends
  const auto ini = root / "prog" / Environment::kInstallationFile;
  std::stringstream server;
  server << std::ifstream(ini).rdbuf();
  auto use = [&](const std::string& settings) {
    std::ofstream(ini, std::ios::trunc) << settings;
    env.setDataFolder(env.dataFolder());  // read the settings again
  };
  std::string onSqlite = server.str();
  onSqlite.replace(onSqlite.find("Backend=postgres"), 16, "Backend=sqlite");

  // Made by the table layer on SQLite, as a backup holds it.
  use(onSqlite);
  ASSERT_EQ(backendSettings().kind, BackendSettings::Kind::Sqlite);
  fill();
  if (HasFatalFailure()) return;
  const auto before = everything();
  ASSERT_EQ(before.at("TANIMAL").find("cannot open"), std::string::npos);

  // Restored into the installation's server.
  auto backup = openSqliteConnection();
  use(server.str());
  ASSERT_EQ(backendSettings().kind, BackendSettings::Kind::Postgres);
  auto target = openConnection();
  auto tables = storedTables(kvr::fixture::dictionary(), Placement::Data);
  for (const StoredTable* t : storedTables(kvr::fixture::dictionary(), Placement::General, true)) tables.push_back(t);
  std::string problem;
  std::int64_t rows = 0;
  ASSERT_TRUE(copyTables(*backup, *target, tables, &problem, &rows)) << problem;
  EXPECT_EQ(rows, 2497 + 3 * 250 + 2);

  const auto after = everything();
  for (const char* label : kTables) EXPECT_TRUE(before.at(label) == after.at(label)) << label << " differs";

  // Restoring again replaces what is there.
  ASSERT_TRUE(copyTables(*backup, *target, tables, &problem)) << problem;
  EXPECT_TRUE(before.at("TANIMAL") == everything().at("TANIMAL"));
}

TEST_F(TableTest, ADatabasePasswordInTheInstallationSettingsIsRefused) {
  auto& env = Environment::instance();
  std::ofstream(root / "prog" / Environment::kInstallationFile, std::ios::trunc)
      << "[DATABASE]\nBackend=postgres\nHost=/nowhere\nUser=veldra\nPassword=secret\n";
  env.setDataFolder(env.dataFolder());
  auto ctx = context();
  auto& a = ctx->access<TANIMAL>();
  EXPECT_NE(a.open(), Level::Benign);
  EXPECT_NE(a.errorText().find("PGPASSWORD"), std::string::npos) << a.errorText();
  EXPECT_EQ(a.errorText().find("secret"), std::string::npos);
}
