#pragma once
// The data library: the dictionary of every table, the life cycle of the
// table objects of each procedure context, and the run's shared settings.

#include <memory>
#include <string>

#include "core/errors.h"
#include "table/environment.h"
#include "table/table.h"

namespace kvr {
class IniFile;
}

namespace kvr::db {

// Every table and alias of the system, in module order.
const kvr::DictionaryDef& dictionary();

// The version of the system: "V3.1a".
std::string fcVersion();

// Settings of the run that every procedure reads: the version text and the
// login of the run's operator.
struct RunSettings {
  std::string version;       // at most 20 characters
  std::string currentLogin;  // at most 12 characters
};
RunSettings& runSettings();

// The error manager and settings file that the tables report through and
// read. Until kvr01Init adopts the program's, the library's own are used.
kvr::ErrorManager& dataErrorManager();
kvr::IniFile* dataIniManager();

// Adopts the caller's error manager and settings file once for the whole
// process (later calls change nothing; a null argument keeps the one in
// place) and binds the calling context's tables to the error manager.
void kvr01Init(kvr::ErrorManager* errors, kvr::IniFile* ini, kvr::Context* caller = nullptr);
// Releases nothing; may be called any number of times.
void kvr01Kill();
bool kvr01Initialized();

// A new procedure context: its own table objects (created on first use),
// request and response, bound to the adopted error manager.
std::unique_ptr<kvr::Context> newContext(const std::string& procedure = {});

// Clears the adopted managers (tests).
void resetForTests();

}  // namespace kvr::db
