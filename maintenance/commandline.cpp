#include "maintenance/commandline.h"

namespace kvr::maintenance {

namespace {

bool referenceSwitch(const std::string& a) {
  return a == "/N" || a == "/S" || a == "/B";
}

}  // namespace

CommandLine parseCommandLine(const std::string& program, const std::vector<std::string>& args) {
  CommandLine c;
  auto refuse = [&](const std::string& why) {
    c.work = Work::None;
    c.error = why;
    return c;
  };
  if (args.empty() || !referenceSwitch(args[0]))
    return refuse(args.empty() ? "the switch /N, /S or /B is missing"
                               : "unknown switch " + args[0] + " (expected /N, /S or /B first)");
  c.referenceInDataFolder = args[0] == "/B";
  if (program == "kvr00" || program == "kvru") {
    if (args.size() > 1) return refuse("unknown switch " + args[1]);
    c.work = program == "kvr00" ? Work::Upgrade : Work::DataUpgrade;
    return c;
  }
  if (program != "kvr99") return refuse("unknown program " + program);
  if (args.size() < 2) return refuse("the switch /FCXJUPBL or /RESTORE is missing");
  const std::string& last = args.back();
  if (last == "/FCXJUPBL") {
    c.work = Work::Backup;
    if (args.size() == 2) return c;  // one file
    if (args.size() > 3) return refuse("unknown switch " + args[2]);
    const std::string& m = args[1];
    if (m.size() != 3 || m[0] != '/' || (m[1] != 'S' && m[1] != 'M') || (m[2] != '1' && m[2] != '2'))
      return refuse("unknown switch " + m);
    c.method = m[1];
    c.size = m[2];
    return c;
  }
  if (last == "/RESTORE") {
    c.work = Work::Restore;
    if (args.size() != 3)
      return refuse(args.size() == 2 ? "the backup method /S or /M is missing" : "unknown switch " + args[2]);
    if (args[1] != "/S" && args[1] != "/M") return refuse("unknown switch " + args[1]);
    c.method = args[1][1];
    return c;
  }
  return refuse("unknown switch " + last);
}

std::string notInstalledMessage(const std::string& program) {
  if (program == "kvr00")
    return "The table-upgrade program is not part of this installation: the tables were not upgraded.";
  if (program == "kvru")
    return "The data-upgrade program is not part of this installation: the data were not upgraded.";
  return "The backup and restore program is not part of this installation: nothing was backed up or restored.";
}

}  // namespace kvr::maintenance
