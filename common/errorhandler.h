// The single failure path of the system: GLOBALERRORHANDLER writes one row of
// the error log GDERRLOG, tells the operator what failed and either halts the
// program in order or returns the code so that the caller gives up its work.
//
//   if (fm.tryFetch(key) != kvr::Level::Benign)
//     GLOBALERRORHANDLER(ctx, "GetCowFamilyName", 1, 1, fm.errorCode(), fm.displayName(),
//                        fm.errorText(), "Unable to Read Cow Family Record: (12)");
//
// A halt rolls back the caller's open transaction, hands the stop message to
// the program's halt hook (which rolls back every other open transaction,
// closes the tables and ends the program) and then throws ProgramHalted, so
// that no line of the failed operation runs after the halt. The program
// catches ProgramHalted where a procedure is started; tests set a hook that
// records the request. An ordinary condition (a missing record, a lock not
// granted) ends only the operation: the operator is told that the operation
// was ended, never that the program ends.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "table/table.h"

namespace kvr::common {

// What a halt hands to the program's hook.
struct HaltRequest {
  std::string procedure;  // the procedure that met the failure
  int number = 0;         // its error number
  std::int32_t code = 0;  // the error code
  // The text shown as the program ends, or (operationOnly) as the operation
  // ends ("\n" line breaks).
  std::string stopMessage;
  // An ordinary condition rather than a failing table: a record that must
  // exist is missing, a lock was not granted in time, or the caller detected
  // the condition itself (-999). The program may end only the operation that
  // met it (catching ProgramHalted where the procedure was started) instead of
  // the whole program; the caller's transaction is rolled back either way.
  // The hook must not end the program for it.
  bool operationOnly = false;
};

using HaltHook = std::function<void(const HaltRequest&)>;

// Sets the hook that ends the program in order (or, for a request that ends
// only the operation, tells the operator so); returns the previous one. An
// empty hook restores the default, which shows the stop message only.
HaltHook setHaltHook(HaltHook hook);

// Shows a halt's stop message: "Halt" with the termination text when the
// program ends; "Operation Ended..." when only the operation ends.
void showHaltMessage(ErrorManager& errors, const HaltRequest& request);

// Thrown by a halt once the hook has returned: the failed operation goes no
// further. The program catches it where a procedure is started.
class ProgramHalted : public std::exception {
 public:
  explicit ProgramHalted(HaltRequest request);
  const char* what() const noexcept override;
  const HaltRequest& request() const noexcept { return request_; }

 private:
  HaltRequest request_;
  std::string what_;
};

// Rolls back the context's open transaction, runs the halt hook and throws
// ProgramHalted.
[[noreturn]] void haltProgram(Context& ctx, HaltRequest request);

// The handler. `halt` 1 ends the program after the message; 0 returns the code
// (shown in two message boxes). Code 0 returns 0 at once. Texts are
// Windows-1252; longer texts are cut to their fields in the log.
std::int32_t GLOBALERRORHANDLER(Context& ctx, std::string_view procedure, std::uint16_t number, std::uint8_t halt,
                                std::int32_t code, std::string_view table, std::string_view errorText,
                                std::string_view message);

// A failure of a file manager's last operation, reported with halt 1: the
// handler gets the table's error code (-999 when it holds none), its display
// name and error text.
[[noreturn]] void fatalTableError(Context& ctx, std::string_view procedure, std::uint16_t number, const FileManager& fm,
                                  std::string_view message);

// A transaction that could not begin because another station held the lock
// past the time-out: the failure is written to the error log, the operator is
// told which work was not done, and the operation ends (the caller returns).
// Nothing was written, since the transaction never began.
void lockNotGranted(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view table,
                    std::string_view errorText, std::string_view message, std::string_view notDone);

// The file that takes the rows that GDERRLOG itself cannot take: "kvr-error.log"
// in the program folder (or, when that cannot be written, in the system's
// temporary folder). Tests may point it elsewhere; an empty path restores the
// default.
void setFallbackLogFile(const std::filesystem::path& path);
std::filesystem::path fallbackLogFile();

// The stop messages and the captions, as the operator sees them.
inline constexpr std::string_view kFatalCaption = "Fatal Data Access Error...";
inline constexpr std::string_view kProgramErrorCaption = "Program Error...";
inline constexpr std::string_view kOperationEndedCaption = "Operation Ended...";
std::string haltStopMessage();
// What the operator is told when a halt ends only the operation.
std::string operationEndedText();
std::string programErrorText();

}  // namespace kvr::common
