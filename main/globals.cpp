#include "main/globals.h"

namespace kvr::app {

RunGlobals& run() {
  static RunGlobals g;
  return g;
}

void resetRun() {
  run() = RunGlobals{};
}

}  // namespace kvr::app
