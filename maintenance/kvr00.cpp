// The table upgrade (kvr00): the shared start-up of the maintenance programs; the
// work itself is not part of this installation yet, so the program then
// refuses it with a message on its standard error and a failing exit status,
// and the main program tells the operator.
#include "maintenance/startup/programstart.h"

int main(int argc, char** argv) {
  return kvr::maintenance::startAndRefuse(
      "kvr00", argc, argv, "The table-upgrade program is not part of this installation: the tables were not upgraded.");
}
