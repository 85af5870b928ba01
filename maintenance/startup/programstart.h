// The start-up shared by the maintenance programs (kvr99, kvr00, kvru): the
// installation of the program folder, the data set the workstation last used
// (KVR_PRG.INI, or the folder the main program names while it upgrades
// another data set), a missing data folder offered for creation, the general
// and reference tables placed, and the command line read. The current folder
// is never changed: the tables are placed through the table layer.
#pragma once

#include <string>
#include <vector>

#include "maintenance/startup/commandline.h"
#include "maintenance/startup/folders.h"

namespace kvr::maintenance {

struct Started {
  CommandLine line;
  std::string programFolder;
  std::string dataFolder;
  std::string description;
  std::string title;  // description " - " data folder
  kvr::app::InstallationSettings settings;
};

// Runs the start-up. False with *stop set to the text the program stops with
// (nothing has been written then, except a data folder the operator asked
// for).
bool startUp(const std::string& program, const std::vector<std::string>& args, Started& out, std::string* stop);

// Whether the program may ask the operator questions in message boxes: not
// when KVR_NO_MESSAGE_BOXES is set (tests, and runs without a screen).
bool interactive();

// Ends a program that cannot go on: the text on its standard error and, when
// interactive, in a message box. Returns the exit status to end with (2).
int stopProgram(const std::string& program, const std::string& text);

// The main of a maintenance program whose work is not part of this
// installation: the start-up, then the refusal `message` on its standard
// error and exit status 1 (2 when the start-up fails).
int startAndRefuse(const std::string& program, int argc, char** argv, const std::string& message);

}  // namespace kvr::maintenance
