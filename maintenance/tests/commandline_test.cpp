// The command lines of the maintenance programs: every switch is read, none
// is refused.
#include <gtest/gtest.h>

#include "maintenance/startup/commandline.h"

namespace {

using kvr::maintenance::parseCommandLine;
using kvr::maintenance::Work;

struct Case {
  const char* program;
  std::vector<std::string> args;
  Work work;
  bool inDataFolder;
  char method;
  char size;
};

TEST(MaintenanceCommandLine, SwitchesAsEachProgramReadsThem) {
  const Case cases[] = {
      // kvr99: "/B", "/M", "/M1" anywhere in the first 20 characters.
      {"kvr99", {"/S", "/M1", "/FCXJUPBL"}, Work::Backup, false, 'M', '1'},
      {"kvr99", {"/B", "/FCXJUPBL"}, Work::Backup, true, 'S', '1'},
      {"kvr99", {"/B", "/S2", "/FCXJUPBL"}, Work::Backup, true, 'S', '1'},
      {"kvr99", {"/N", "/M2", "/FCXJUPBL"}, Work::Backup, false, 'M', '2'},
      {"kvr99", {"/S", "/M", "/RESTORE"}, Work::Restore, false, 'M', '2'},
      {"kvr99", {"/B", "/S", "/RESTORE"}, Work::Restore, true, 'S', '1'},
      {"kvr99", {"/RESTORE", "/FCXJUPBL"}, Work::Backup, false, 'S', '1'},
      {"kvr99", {"/fcxjupbl"}, Work::Backup, false, 'S', '1'},
      {"kvr99", {}, Work::None, false, 'S', '1'},
      {"kvr99", {"/X", "/Y"}, Work::None, false, 'S', '1'},
      {"kvr99", {"   /M1", "/FCXJUPBL  "}, Work::Backup, false, 'M', '1'},
      // Cut at 20 characters: a switch not wholly inside is not seen.
      {"kvr99", {"/S", "/M1", "/XXXXXX", "/FCXJUPBL"}, Work::None, false, 'M', '1'},
      {"kvr99", {"/S", "/XXXXXXXXXXXXXXX", "/B"}, Work::None, false, 'S', '1'},
      // kvr00 and kvru: only the first two characters count.
      {"kvr00", {"/B"}, Work::Upgrade, true, 'S', '1'},
      {"kvr00", {"/b"}, Work::Upgrade, true, 'S', '1'},
      {"kvr00", {"/BXYZ"}, Work::Upgrade, true, 'S', '1'},
      {"kvr00", {"/N", "/B"}, Work::Upgrade, false, 'S', '1'},
      {"kvr00", {}, Work::Upgrade, false, 'S', '1'},
      {"kvru", {"  /B"}, Work::DataUpgrade, true, 'S', '1'},
      {"kvru", {"/S"}, Work::DataUpgrade, false, 'S', '1'},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(std::string(c.program) + " " + line);
    auto r = parseCommandLine(c.program, c.args);
    EXPECT_EQ(r.work, c.work);
    EXPECT_EQ(r.referenceInDataFolder, c.inDataFolder);
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.size, c.size);
  }
}

TEST(MaintenanceCommandLine, TheStoredLineIsTrimmedUpperCaseAndCutForTheBackupProgram) {
  EXPECT_EQ(parseCommandLine("kvr99", {"  /s", "/m1 ", "/fcxjupbl"}).text, "/S /M1  /FCXJUPBL");
  EXPECT_EQ(parseCommandLine("kvr99", {"/S", "/M1", "/XXXXXX", "/FCXJUPBL"}).text, "/S /M1 /XXXXXX /FCXJ");
  EXPECT_EQ(parseCommandLine("kvr00", {"/n", "/B"}).text, "/N /B");
}

}  // namespace
