// The small window of the daily milk posting and the busy cursor, shown only
// when the program has windows (a QApplication exists).
#pragma once

#include <memory>
#include <string>

#include "common/posting/milkposting.h"

namespace kvr::common {

// The window that shows the step being worked on and a progress bar; its
// position is kept in the settings file under the procedure name. Null when
// the program has no windows.
std::unique_ptr<PostingProgress> makePostingWindow(const std::string& procedure);

// The busy cursor for the life of the object (nothing without windows).
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool shown_ = false;
};

}  // namespace kvr::common
