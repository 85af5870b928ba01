// The mechanics of a procedure's table work that tell their failures through
// the error handler with the procedure's name and failure number.
//
// A write transaction over the context's tables, rolled back when the scope
// is left without commit() (a return, a halt's ProgramHalted):
//
//   WriteTransaction tx(ctx, "CalcRationPrices", "GUSER17CZ");
//   if (!tx.begin(1, "The ration prices were not worked out.")) return false;
//   ... writes ...
//   tx.commit(2, "Unable to Update Ration Price record");
//
// A record that must exist:
//
//   codes.rec().SCNUMBER = number;
//   mustFetch(*codes, GDSCDE99::SCNUMBERK, "GetExtSystemCodeData", 1, "Unable to Read System Code Record");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/table.h"

namespace kvr::common {

class WriteTransaction {
 public:
  // `tables` names the tables written, for the error log.
  WriteTransaction(Context& ctx, std::string_view procedure, std::string_view tables);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Begins, waiting at most `seconds` for another station's lock. When the
  // lock is not granted in time and `notDone` says what work is not done,
  // the failure is logged, the operator is told, and the answer is false
  // (nothing was written); without `notDone` it halts. Any other failure
  // halts. Both with `number` and "Unable to Logout Relevant Table(s)".
  bool begin(std::uint16_t number, std::string_view notDone = {}, int seconds = 5);
  // Commits; a failure (the work is rolled back) halts with `number` and
  // `message`.
  void commit(std::uint16_t number, std::string_view message = kLogoutFailed);
  // Rolls the work back now.
  void rollback();
  bool active() const { return active_; }

  static constexpr std::string_view kLogoutFailed = "Unable to Logout Relevant Table(s)";

 private:
  Context& ctx_;
  std::string procedure_;
  std::string tables_;
  bool active_ = false;
};

// Fetches the record by `key` from the buffer's key values. A record that is
// not there (or cannot be read) is told through the error handler with
// `procedure`, `number` and `message`; a missing record ends only the
// operation (ProgramHalted is thrown either way), so after the call the
// record is in the buffer.
void mustFetch(FileManager& files, int key, std::string_view procedure, std::uint16_t number, std::string_view message);

}  // namespace kvr::common
