#include "common/transaction.h"

#include "common/errorhandler.h"

namespace kvr::common {

WriteTransaction::WriteTransaction(Context& ctx, std::string_view procedure, std::string_view tables)
    : ctx_(ctx), procedure_(procedure), tables_(tables) {}

WriteTransaction::~WriteTransaction() {
  rollback();
}

bool WriteTransaction::begin(std::uint16_t number, std::string_view notDone, int seconds) {
  const int rc = ctx_.beginTransaction(seconds);
  if (rc == errc::None) {
    active_ = true;
    return true;
  }
  if (rc == errc::Locked && !notDone.empty()) {
    lockNotGranted(ctx_, procedure_, number, tables_, "Locked", kLogoutFailed, notDone);
    return false;
  }
  GLOBALERRORHANDLER(ctx_, procedure_, number, 1, rc, tables_,
                     rc == errc::Locked ? "Lock not granted" : "The transaction was not begun", kLogoutFailed);
  return false;
}

void WriteTransaction::commit(std::uint16_t number, std::string_view message) {
  if (!active_) return;
  active_ = false;
  const int rc = ctx_.commit();
  if (rc != errc::None)
    GLOBALERRORHANDLER(ctx_, procedure_, number, 1, rc, tables_, "The transaction could not be committed", message);
}

void WriteTransaction::rollback() {
  if (active_ && ctx_.inTransaction()) ctx_.rollback();
  active_ = false;
}

void mustFetch(FileManager& files, int key, std::string_view procedure, std::uint16_t number,
               std::string_view message) {
  if (files.tryFetch(key) != Level::Benign) fatalTableError(files.context(), procedure, number, files, message);
}

}  // namespace kvr::common
