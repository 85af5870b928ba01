#include "table/backend.h"

#include <filesystem>
#include <mutex>

#include "core/inifile.h"
#include "table/environment.h"

namespace kvr {

BackendSettings backendSettings() {
  // Read once per change of the environment's folders.
  static std::mutex mutex;
  static std::uint64_t generation = 0;
  static BackendSettings cached;
  auto& env = Environment::instance();
  std::lock_guard<std::mutex> lock(mutex);
  std::uint64_t g = env.generation();
  if (g == generation) return cached;
  BackendSettings s;
  const std::string folder = env.programFolder();
  const std::filesystem::path file = std::filesystem::path(folder) / Environment::kInstallationFile;
  std::error_code ec;
  IniFile ini;
  if (!folder.empty() && std::filesystem::exists(file, ec) && ini.load(file)) {
    const std::string kind = ini.getString("DATABASE", "Backend", "sqlite");
    if (kind == "postgres" || kind == "postgresql") {
      s.kind = BackendSettings::Kind::Postgres;
      s.host = ini.getString("DATABASE", "Host");
      s.port = ini.getString("DATABASE", "Port");
      s.database = ini.getString("DATABASE", "Database");
      s.user = ini.getString("DATABASE", "User");
      s.passFile = ini.getString("DATABASE", "PassFile");
      s.schema = ini.getString("DATABASE", "Schema", "veldra");
      s.ownerRole = ini.getString("DATABASE", "OwnerRole");
      if (!ini.getString("DATABASE", "Password").empty())
        s.problem = "The database password is not kept in " + file.string() +
                    ": give it in PGPASSWORD or a password file (PassFile=)";
    } else if (kind != "sqlite") {
      s.problem = "Unknown database back-end \"" + kind + "\" in " + file.string();
      s.kind = BackendSettings::Kind::Postgres;  // refused on use, never silently another database
    }
  }
  cached = s;
  generation = g;
  return s;
}

std::unique_ptr<Connection> openConnection(const BackendSettings& settings) {
  if (settings.kind == BackendSettings::Kind::Postgres) return openPostgresConnection(settings);
  return openSqliteConnection();
}

std::unique_ptr<Connection> openConnection() {
  return openConnection(backendSettings());
}

}  // namespace kvr
