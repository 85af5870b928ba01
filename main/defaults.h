// The parameter records that every installation needs: added with their
// default values when their table is empty, then read into the frame's
// buffers, from which the serial-port settings of the run are taken.
#pragma once

#include <string>

#include "table/table.h"

namespace kvr::app {

// Adds the default system parameters (GDATA03A), folder paths of the data
// folder (SDATA02A), milk-machine parameters (GUSER12A) and communication
// parameters (GDATA03B) to the tables that hold no record. With
// `dataFolderOnly` only the folder paths (after a change of data set).
// Failures go to the error handler (procedure "Main", halt).
void addDefaultRecords(Context& ctx, const std::string& programFolder, const std::string& dataFolder,
                       bool dataFolderOnly = false);

// Reads the first record of each of the four tables into its buffer (they
// stay loaded for the life of the frame).
void readParameters(Context& ctx, bool dataFolderOnly = false);

// The serial-port settings of the run from the loaded parameter buffers.
void setSerialGlobals(Context& ctx);

}  // namespace kvr::app
