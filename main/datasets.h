// Data sets: the table GDATA00A of the program folder lists the data sets of
// the installation (one herd's tables in one data folder each). The browse
// SelectHerdDataset switches the running program to another data set, adds
// one or renames one; EditDataSets is its form.
#pragma once

#include <cstdint>
#include <string>

#include "table/table.h"

class QWidget;

namespace kvr::app {

// The access items of the browse.
std::string selectAccessItems();

// The reference tables' folder and the names of the 38 reference tables.
void setReferenceNames(const std::string& folder);

// On the first start of an installation the data set in use becomes data set
// 1 of GDATA00A (when the table holds none and its folder fits the field).
void registerDefaultDataSet(Context& ctx, const std::string& description, const std::string& folder);

// The folder of a chosen data set, ready to use: on a run from a network
// share the folder is taken beside the program folder; a missing folder is
// offered for creation. False when the folder cannot be used (nothing
// changed then).
bool PrepareDataFolder(std::string& chosen);

// Switches the run to the data set: KVR_PRG.INI and KVR-DATA.INI, the
// table-upgrade programs when the folder's structure version differs, the
// folders and the reference-table names. False when the upgrade failed: the
// run keeps the data set it had.
bool ApplyDataSet(std::uint16_t number, const std::string& description, const std::string& folder);

// The browse (modal). True when another data set was taken.
bool SelectHerdDataset(long app, QWidget* parent = nullptr);

// The form, for the request (kvr::ui::InsertRecord, ChangeRecord,
// DeleteRecord, ViewRecord) in ctx.globalRequest, on the record in the
// buffer of GDATA00A (change, view). Returns the response.
int EditDataSets(Context& ctx, QWidget* parent = nullptr);

}  // namespace kvr::app
