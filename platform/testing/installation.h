#pragma once
// What the test programs share: a fresh temporary installation and the Qt
// application that widget tests run under.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "table/backend.h"
#include "table/connection.h"
#include "table/environment.h"
#include "table/storedshape.h"

namespace kvr::testing {

// The back-end the tests run on: KVR_TEST_BACKEND=postgres puts every fresh
// installation's tables in schemas of its own on the test server named by
// KVR_TEST_PGHOST (the folder of its socket), KVR_TEST_PGPORT,
// KVR_TEST_PGDATABASE and KVR_TEST_PGUSER (password: PGPASSWORD).
inline bool onPostgres() {
  const char* b = std::getenv("KVR_TEST_BACKEND");
  return b && std::string(b) == "postgres";
}
// Why the tests cannot run on their back-end (empty when they can).
inline std::string backendMissing() {
  if (onPostgres() && !std::getenv("KVR_TEST_PGHOST"))
    return "no PostgreSQL test server (run the tests through scripts/with-postgres.sh)";
  return {};
}
inline void writeBackend(const std::filesystem::path& program, const std::string& schema) {
  if (!onPostgres()) return;
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  std::ofstream ini(program / "installation.ini", std::ios::binary);
  ini << "[DATABASE]\nBackend=postgres\nHost=" << env("KVR_TEST_PGHOST") << "\nPort=" << env("KVR_TEST_PGPORT")
      << "\nDatabase=" << env("KVR_TEST_PGDATABASE") << "\nUser=" << env("KVR_TEST_PGUSER") << "\nSchema=" << schema
      << "\n";
}

// A fresh, empty temporary installation: a new folder (named after `prefix`,
// the process and a counter) with its program and data folders, the
// environment pointed at them and the owner password set. Returns the folder.
inline std::filesystem::path freshInstallation(const std::string& prefix,
                                               const std::string& ownerPassword = "AB12-CD34-EF56-GH78") {
  static int counter = 0;
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "prog");
  std::filesystem::create_directories(root / "data");
  writeBackend(root / "prog", "t" + std::to_string(::getpid()) + "_" + std::to_string(counter - 1) + "_" +
                                  std::to_string(std::random_device()() % 100000));
  auto& env = kvr::Environment::instance();
  env.reset();
  env.setProgramFolder((root / "prog").string());
  env.setDataFolder((root / "data").string());
  env.setOwnerPassword(ownerPassword);
  return root;
}

// Every stored value of a table's rows as another program reading the
// database would see them, one after the other.
inline std::string storedBytes(const kvr::TableDef& def) {
  auto conn = kvr::openConnection();
  const kvr::StoredTable& t = kvr::shapeOf(def).table;
  std::string out, problem;
  if (conn->prepareTable(t, false, &problem) != 0) return out;
  kvr::Statement* st = conn->matching(t, {}, false, &problem);
  if (!st) return out;
  kvr::Finish done(st);
  st->bindOwner(0);
  while (st->step() == kvr::Step::Row)
    for (std::size_t c = 0; c < t.columns.size(); ++c) out += st->columnBlob(static_cast<int>(c) + 2);
  return out;
}

}  // namespace kvr::testing
