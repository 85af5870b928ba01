// The program's own procedures in the directory, under the program's name
// ("KVR"): the data-set browse and its form, the backup and restore
// launchers and the login's operator browse. The program's start adds them
// after the libraries' and its stop takes them out first.
#pragma once

namespace kvr::app {

void registerMainProcedures();

}  // namespace kvr::app
