#include "maintenance/startup/programstart.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/errors.h"
#include "core/inifile.h"
#include "maintenance/startup/placement.h"
#include "table/environment.h"
#include "ui/messagebox.h"

#include <QApplication>

namespace kvr::maintenance {

namespace fs = std::filesystem;

bool interactive() {
  const char* v = std::getenv("KVR_NO_MESSAGE_BOXES");
  return !(v && *v && std::string(v) != "0");
}

int stopProgram(const std::string& program, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
  std::fflush(stderr);
  if (interactive()) kvr::globalErrors().messageBox("Halt", text, kvr::Icon::Error);
  return 2;
}

bool startUp(const std::string& program, const std::vector<std::string>& args, Started& out, std::string* stop) {
  auto fail = [&](const std::string& text) {
    if (stop) *stop = text;
    return false;
  };
  out.line = parseCommandLine(program, args);
  // The installation.
  const fs::path folder = kvr::app::maintenanceProgramFolder();
  if (folder.empty())
    return fail(
        "No installation was found: start the program from the program folder, or name that folder in "
        "KVR_PROGRAM_FOLDER.");
  std::string why;
  if (!kvr::app::openInstallation(folder, false, out.settings, &why)) return fail(why);
  out.programFolder = folder.string();
  // The data set: the one the main program names, else the last one used.
  const std::string prgIni = kvr::app::programIniPath(folder, kvr::app::workstationFolder()).string();
  kvr::IniFile prg;
  std::error_code ec;
  if (fs::exists(prgIni, ec) && !prg.load(prgIni, &why))
    return fail("Unable to read the settings file " + prgIni + ":\n" + why);
  kvr::app::DataSetChoice chosen = kvr::app::dataSetChoice(prg, out.programFolder);
  if (const char* named = std::getenv("KVR_DATA_FOLDER"); named && *named) chosen.folder = named;
  out.dataFolder = chosen.folder;
  out.description = chosen.description;
  out.title = chosen.title();
  if (out.dataFolder.size() > kvr::app::kMaxStoredPath)
    return fail("The data folder\n" + out.dataFolder + "\nis longer than " + std::to_string(kvr::app::kMaxStoredPath) +
                " characters.");
  if (!fs::is_directory(out.dataFolder, ec)) {
    const int answer = interactive()
                           ? kvr::globalErrors().messageBox("Warning!",
                                                            "The Last Used Folder: \n" + out.dataFolder +
                                                                "\nDo not Exist... Do you wish to create the Folder?",
                                                            kvr::Icon::Question, {"Yes", "No"}, 1)
                           : 2;
    if (answer != 1) return fail("You must Create and Select a Data Folder");
    if (!kvr::app::createDataFolder(out.dataFolder, out.programFolder, out.description, nullptr, &why))
      return fail(why);
  }
  auto& env = Environment::instance();
  env.setDataFolder(out.dataFolder);
  kvr::app::setGeneralNames(out.programFolder);
  kvr::app::setReferenceNames(out.line.referenceInDataFolder ? out.dataFolder : out.programFolder);
  return true;
}

int startAndRefuse(const std::string& program, int argc, char** argv, const std::string& message) {
  QApplication app(argc, argv);
  if (interactive()) kvr::ui::installMessageBoxPresenter();
  const std::vector<std::string> args(argv + 1, argv + argc);
  Started started;
  std::string stop;
  if (!startUp(program, args, started, &stop)) return stopProgram(program, stop);
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
  return 1;
}

}  // namespace kvr::maintenance
