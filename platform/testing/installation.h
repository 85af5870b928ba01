#pragma once
// What the test programs share: a fresh temporary installation and the Qt
// application that widget tests run under.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "table/environment.h"

namespace kvr::testing {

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
  auto& env = kvr::Environment::instance();
  env.reset();
  env.setProgramFolder((root / "prog").string());
  env.setDataFolder((root / "data").string());
  env.setOwnerPassword(ownerPassword);
  return root;
}

}  // namespace kvr::testing
