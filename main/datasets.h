// Data sets: the table GDATA00A of the program folder lists the data sets of
// the installation (one herd's tables in one data folder each). The browse
// SelectHerdDataset switches the running program to another data set, adds
// one or renames one; EditDataSets is its form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "table/table.h"

class QWidget;

namespace kvr {
class IniFile;
}

namespace kvr::app {

// The access items of the browse.
std::string selectAccessItems();

// On the first start of an installation the data set in use becomes data set
// 1 of GDATA00A (when the table holds none and its folder fits the field).
void registerDefaultDataSet(Context& ctx, const std::string& description, const std::string& folder);

// The folder of a chosen data set, ready to use: on a run from a network
// share the folder is taken beside the program folder; a missing folder is
// offered for creation. False when the folder cannot be used (nothing
// changed then).
bool PrepareDataFolder(std::string& chosen);

// Brings a data folder to the program's table structures. When the folder's
// structure version (KVR-DATA.INI [SYSTEM] Version, in dataIni) differs from
// the program's and the folder holds tables, the table-upgrade program runs,
// then the data-upgrade program when this build has not run on the folder
// yet; a folder without tables gets them at the program's structures when
// they are first opened, so nothing needs to run. On success the folder's
// Date and Version are set in dataIni (the caller writes it); on failure
// dataIni is left as it was and `problem` tells why.
struct UpgradeResult {
  bool ok = true;
  bool changed = false;  // dataIni was given a new Date and Version
  std::string problem;   // "The Program (kvr00) ... ended with exit status 1"
  std::string excerpt;   // what the program wrote, for the message
};
UpgradeResult upgradeDataFolder(const std::string& folder, const std::string& description,
                                const std::string& referenceSwitch, kvr::IniFile& dataIni);

// Opens again, in the data set now set in the environment, the tables that
// were closed for the switch. False, with the reason, when they cannot be.
using DataSetOpener = std::function<bool(std::string* why)>;

// Switches the run to the data set: the table-upgrade programs when the
// folder's structure version differs, then the placements (data folder and
// reference tables) and the tables that `reopen` opens; only once the data
// set is open are KVR-DATA.INI, KVR_PRG.INI and the folders of the run
// changed. False when the data set cannot be used (the operator was told):
// the run keeps the data set it had, its settings untouched and `reopen`
// called again on it.
bool ApplyDataSet(std::uint16_t number, const std::string& description, const std::string& folder,
                  const DataSetOpener& reopen = {});

// The browse (modal). True when another data set was taken.
bool SelectHerdDataset(long app, QWidget* parent = nullptr, const DataSetOpener& reopen = {});

// The form, for the request (kvr::ui::InsertRecord, ChangeRecord,
// DeleteRecord, ViewRecord) in ctx.globalRequest, on the record in the
// buffer of GDATA00A (change, view). Returns the response.
int EditDataSets(Context& ctx, QWidget* parent = nullptr);

}  // namespace kvr::app
