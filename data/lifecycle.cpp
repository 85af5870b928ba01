#include <atomic>
#include <mutex>

#include "core/library.h"
#include "kvr01.h"

namespace kvr::db {

namespace {
std::mutex mutex;
kvr::IniFile* adoptedIni = nullptr;
std::atomic<bool> initialized{false};
}  // namespace

std::string fcVersion() {
  return "V3.1a";
}

RunSettings& runSettings() {
  static RunSettings s;
  return s;
}

kvr::ErrorManager& dataErrorManager() {
  return kvr::defaultErrors();
}

kvr::IniFile* dataIniManager() {
  std::lock_guard<std::mutex> lock(mutex);
  return adoptedIni;
}

void kvr01Init(kvr::ErrorManager* errors, kvr::IniFile* ini, kvr::Context* caller) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (initialized.exchange(true)) return;
    if (errors) kvr::setDefaultErrors(errors);
    if (ini) adoptedIni = ini;
  }
#if !defined(KVR_UTILITY_BUILD)
  kvr::setExclusiveWorkTables(true);
#else
  kvr::setExclusiveWorkTables(false);
#endif
  if (caller) caller->setErrors(nullptr);
}

void kvr01Kill() {}

bool kvr01Initialized() {
  return initialized;
}

std::unique_ptr<kvr::Context> newContext(const std::string& procedure) {
  auto ctx = std::make_unique<kvr::Context>(dictionary());
  ctx->procedure = procedure;
  return ctx;
}

void resetForTests() {
  std::lock_guard<std::mutex> lock(mutex);
  adoptedIni = nullptr;
  kvr::setDefaultErrors(nullptr);
  initialized = false;
}

}  // namespace kvr::db

namespace kvr::lib {

// The data library imports none; its start adopts the program's error
// manager and settings file.
Library& kvr01() {
  static Library library("KVR01", {});
  static const bool withRoutines = [] {
    library.addRoutines(
        [](ErrorManager* errors, IniFile* ini, std::string*) {
          db::kvr01Init(errors, ini);
          return true;
        },
        [] { db::kvr01Kill(); });
    return true;
  }();
  (void)withRoutines;
  return library;
}

}  // namespace kvr::lib
