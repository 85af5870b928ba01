#include "maintenance/startup/placement.h"

#include <filesystem>

#include "common/utilities.h"
#include "core/inifile.h"
#include "core/text.h"
#include "maintenance/startup/folders.h"
#include "table/environment.h"

namespace kvr::app {

namespace fs = std::filesystem;

namespace {

const char* kGeneralLabels[23] = {"GDATA00A", "GDATA00B", "GDATA00C", "GDATA00D", "GDATA01A", "GDATA02A",
                                  "GDATA03A", "GDATA03B", "GDATA04A", "GDATA04B", "GDATA04C", "GDATA05A",
                                  "GDATA06A", "GDATA07A", "GDATA07B", "GDATA07C", "GDATA07D", "GDATA07E",
                                  "GDATA07F", "GDATA08A", "GDATA08B", "GDATA08C", "GDERRLOG"};

const char* kReferenceLabels[38] = {"GUSER01A", "GUSER02A", "GUSER02B", "GUSER02C", "GUSER02L", "GUSER02S", "GUSER02T",
                                    "GUSER03A", "GUSER04A", "GUSER05A", "GUSER06A", "GUSER06B", "GUSER07A", "GUSER07B",
                                    "GUSER08A", "GUSER08B", "GUSER09A", "GUSER10A", "GUSER11A", "GUSER12A", "GUSER12B",
                                    "GUSER13A", "GUSER14A", "GUSER14B", "GUSER15A", "GUSER15B", "GUSER16A", "GUSER16B",
                                    "GUSER16C", "GUSER16D", "GUSER16E", "GUSER17A", "GUSER17B", "GUSER17C", "GUSER18A",
                                    "GUSER19A", "GUSER19B", "GUSER20A"};

}  // namespace

void setGeneralNames(const std::string& programFolder) {
  auto& env = Environment::instance();
  for (int i = 0; i < 23; ++i) env.setFileName(Placement::General, i + 1, joinPath(programFolder, kGeneralLabels[i]));
}

void setReferenceNames(const std::string& folder) {
  auto& env = Environment::instance();
  env.setReferenceFolder(folder);
  for (int i = 0; i < 38; ++i) env.setFileName(Placement::Reference, i + 1, joinPath(folder, kReferenceLabels[i]));
}

DataSetChoice dataSetChoice(const kvr::IniFile& programIni, const std::string& defaultFolder) {
  DataSetChoice c;
  c.folder = kvr::rtrim(programIni.getString("DATASET", "DataPath", defaultFolder));
  c.description = kvr::rtrim(programIni.getString("DATASET", "Herd", ""));
  return c;
}

bool createDataFolder(const std::string& folder, const std::string& programFolder, const std::string& description,
                      const std::string* version, std::string* why) {
  if (kvr::common::CREATENEWFOLDER(folder) != 1) {
    if (why) *why = "An Accessible Data Folder is not Available!";
    return false;
  }
  kvr::IniFile dataIni;
  dataIni.set("PROGRAM", "ProgPath", programFolder);
  dataIni.set("PROGRAM", "Herd", description);
  if (version) dataIni.set("SYSTEM", "Version", *version);
  std::string reason;
  if (dataIni.saveAs(dataIniPath(folder), &reason)) return true;
  if (why) *why = "Unable to write the settings file " + dataIniPath(folder) + ":\n" + reason;
  return false;
}

}  // namespace kvr::app
