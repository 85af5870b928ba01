// The companion programs that the main program starts with command-line
// switches: backup and restore (kvr99), table upgrade (kvr00) and the
// utility program (kvru). Each reads its switches and answers through its
// exit status.
#include <cstdio>
#include <cstring>
#include <string>

#include "kvr01.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "/B" || a == "/N" || a == "/S" || a == "/M1" || a == "/M2" || a == "/FCXJUPBL" || a == "/RESTORE") continue;
    std::fprintf(stderr, "%s: unknown switch %s\n", KVR_PROGRAM_NAME, argv[i]);
    return 2;
  }
  std::printf("%s %s\n", KVR_PROGRAM_NAME, kvr::db::fcVersion().c_str());
  return 0;
}
