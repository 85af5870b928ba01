#pragma once
// Which database the tables of an installation lie in: the [DATABASE] section
// of the program folder's installation.ini.
//
//   [DATABASE]
//   Backend=postgres          ; sqlite (the default) or postgres
//   Host=/run/postgresql      ; a host name, or the folder of the Unix socket
//   Port=5432
//   Database=veldra
//   User=veldra
//   PassFile=/etc/veldra/pgpass   ; optional; else PGPASSWORD or ~/.pgpass
//   Schema=veldra             ; the prefix of the installation's schemas
//   OwnerRole=veldra_owner    ; the role of the owner tables
//
// The password of the user is never kept in the INI file; the owner role's
// password is the installation's owner password.

#include <memory>
#include <string>

#include "table/connection.h"

namespace kvr {

struct BackendSettings {
  enum class Kind { Sqlite, Postgres };
  Kind kind = Kind::Sqlite;
  std::string host, port, database, user, passFile;
  std::string schema = "veldra";  // the prefix of every schema of the installation
  std::string ownerRole;          // empty: the prefix and "_owner"
  std::string problem;            // why the settings cannot be used
};

// The settings of the installation whose program folder the environment
// names (SQLite when it has none).
BackendSettings backendSettings();

// A connection of the given back-end; openConnection() opens the one of the
// installation.
std::unique_ptr<Connection> openConnection(const BackendSettings& settings);
std::unique_ptr<Connection> openSqliteConnection();
std::unique_ptr<Connection> openPostgresConnection(const BackendSettings& settings);

}  // namespace kvr
