// The companion programs that the main program starts with command-line
// switches: backup and restore (kvr99), table upgrade (kvr00) and the
// utility program (kvru). Each reads its switches; the work itself is not
// part of this installation yet, so each then refuses it with a message on
// its standard error and a failing exit status, and the main program tells
// the operator.
#include <cstdio>
#include <string>
#include <vector>

#include "maintenance/commandline.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string program = KVR_PROGRAM_NAME;
  kvr::maintenance::CommandLine c = kvr::maintenance::parseCommandLine(program, args);
  if (!c.valid()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), c.error.c_str());
    return 2;
  }
  std::fprintf(stderr, "%s: %s\n", program.c_str(), kvr::maintenance::notInstalledMessage(program).c_str());
  return 1;
}
