// The parameter records that every installation needs: added with their
// default values when their table is empty, then read into the frame's
// buffers, from which the serial-port settings of the run are taken.
#pragma once

#include <cstdint>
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

// Adds the system parameters (GDATA03A) with their defaults when the table
// holds no record; the record is then in the buffer. A failure goes to the
// error handler with `number` and `message` (procedure "Main", halt). The
// utility program fills the parameters of an older data set with it.
void addDefaultSystemParameters(Context& ctx, const std::string& programFolder, std::uint16_t number,
                                const char* message);

// Reads the first record of each of the four tables into its buffer (they
// stay loaded for the life of the frame).
void readParameters(Context& ctx, bool dataFolderOnly = false);

// The serial-port settings of the run from the loaded parameter buffers.
void setSerialGlobals(Context& ctx);

}  // namespace kvr::app
