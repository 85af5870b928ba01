// Borrowing a table for the length of a look-up: a counted open of the
// context's file manager, its record buffer saved on entry and put back on
// return, so that a caller that holds the same table (or alias) finds its
// buffer as it left it. The reading position cannot be kept: look-ups read
// through the aliases of their own (GDSCDE99, ADMAST99, ...) for that.
//
//   kvr::common::Use<kvr::db::GDSCDE99> codes(ctx);
//   codes->rec.SCNUMBER = number;
//   if (codes->tryFetch(kvr::db::GDSCDE99::SCNUMBERK) == kvr::Level::Benign) ...
#pragma once

#include "table/table.h"

namespace kvr::common {

template <class T>
class Use {
 public:
  explicit Use(Context& ctx) : fm_(ctx.access<T>()), saved_(fm_.save()) { opened_ = fm_.open() == Level::Benign; }
  ~Use() {
    fm_.restore(saved_);
    if (opened_) fm_.close();
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Access<T>* operator->() { return &fm_; }
  Access<T>& operator*() { return fm_; }
  typename T::Record& rec() { return fm_.rec; }
  bool opened() const { return opened_; }

 private:
  Access<T>& fm_;
  FileManager::Saved saved_;
  bool opened_ = false;
};

}  // namespace kvr::common
