#include "common/errorhandler.h"

#include <fstream>
#include <mutex>
#include <utility>

#include "common/tableuse.h"
#include "core/datetime.h"
#include "core/text.h"
#include "kvr01.h"
#include "tables/GDERRLOG.h"

namespace kvr::common {

namespace {

std::mutex stateMutex;
HaltHook haltHook;
std::filesystem::path fallbackPath;

std::string cut(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, std::min(text.size(), n)));
}

// The row of the error log as the handler fills it.
struct LogRow {
  Date date = 0;
  Time time = 0;
  std::string login, version, procedure, table, error, message;
  std::uint16_t number = 0;
  std::int32_t code = 0;
};

LogRow makeRow(std::string_view procedure, std::uint16_t number, std::int32_t code, std::string_view table,
               std::string_view errorText, std::string_view message) {
  LogRow r;
  r.date = today();
  r.time = clockNow();
  const auto& run = db::runSettings();
  r.login = cut(run.currentLogin, 12);
  r.version = cut(run.version, 20);
  r.procedure = cut(procedure, 45);
  r.number = number;
  r.code = code;
  r.table = cut(table, 128);
  r.error = cut(errorText, 128);
  r.message = cut(message, 128);
  return r;
}

std::string two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// Appends the row to the fallback file; false when no file could take it.
bool writeFallback(const LogRow& r, std::string_view why) {
  Ymd d = ymdFromDate(r.date);
  Hms t = hmsFromTime(r.time);
  std::string line = two(d.day) + "/" + two(d.month) + "/" + std::to_string(d.year) + " " + two(t.hour) + ":" +
                     two(t.minute) + ":" + two(t.second);
  for (const std::string* s : {&r.login, &r.version, &r.procedure}) line += " | " + cp1252ToUtf8(rtrim(*s));
  line += " | " + std::to_string(r.number) + " | " + std::to_string(r.code);
  for (const std::string* s : {&r.table, &r.error, &r.message}) line += " | " + cp1252ToUtf8(rtrim(*s));
  line += " | error log not written: " + cp1252ToUtf8(rtrim(why)) + "\n";
  std::vector<std::filesystem::path> candidates{fallbackLogFile()};
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (!ec) candidates.push_back(temp / "kvr-error.log");
  for (const auto& p : candidates) {
    if (p.empty()) continue;
    std::ofstream out(p, std::ios::app | std::ios::binary);
    if (!out) continue;
    out << line;
    out.flush();
    if (out) return true;
  }
  return false;
}

// Adds the row to GDERRLOG; on failure the runtime's error text goes to *why.
bool addRow(Context& ctx, const LogRow& r, std::string* why) {
  Use<db::GDERRLOG> log(ctx);
  if (!log.opened()) {
    *why = log->errorText().empty() ? "The error log cannot be opened" : log->errorText();
    return false;
  }
  log->clearBuffer();
  auto& rec = log.rec();
  rec.LOGDATE = r.date;
  rec.LOGTIME = r.time;
  rec.SYSUSER = r.login;
  rec.VERSION = r.version;
  rec.MODULE = r.procedure;
  rec.POSITION = r.number;
  rec.ERRCODE = r.code;
  rec.TABLE = r.table;
  rec.ERROR = r.error;
  rec.MESSAGE = r.message;
  if (log->tryInsert() == Level::Benign) return true;
  *why = log->errorText();
  return false;
}

}  // namespace

// ---- halting ------------------------------------------------------------------

HaltHook setHaltHook(HaltHook hook) {
  std::lock_guard<std::mutex> lock(stateMutex);
  return std::exchange(haltHook, std::move(hook));
}

ProgramHalted::ProgramHalted(HaltRequest request) : request_(std::move(request)) {
  what_ = "program halted in " + request_.procedure + " (" + std::to_string(request_.number) + ", code " +
          std::to_string(request_.code) + ")";
}

const char* ProgramHalted::what() const noexcept {
  return what_.c_str();
}

namespace {
bool ordinaryCondition(std::int32_t code) {
  return code == errc::RecordNotFound || code == errc::RecordNotAvailable || code == errc::Locked || code == -999;
}
}  // namespace

void haltProgram(Context& ctx, HaltRequest request) {
  if (ctx.inTransaction()) ctx.rollback();
  HaltHook hook;
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    hook = haltHook;
  }
  if (hook)
    hook(request);
  else
    showHaltMessage(ctx.errors(), request);
  throw ProgramHalted(std::move(request));
}

void showHaltMessage(ErrorManager& errors, const HaltRequest& request) {
  if (request.operationOnly)
    errors.messageBox(kOperationEndedCaption, request.stopMessage, Icon::Exclamation);
  else
    errors.messageBox("Halt", request.stopMessage, Icon::Error);
}

std::string haltStopMessage() {
  return "The program will now be Terminated...\nPlease try again and if the problem persists\n\n"
         "........... Contact the Supplier ...........";
}

std::string operationEndedText() {
  return "The operation was Ended; the program goes on.\nPlease try again and if the problem persists\n\n"
         "........... Contact the Supplier ...........";
}

std::string programErrorText() {
  return "Terminated the program First...\nTry again and if the problem persists\n\n"
         "....... Contact the Supplier ........";
}

void setFallbackLogFile(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(stateMutex);
  fallbackPath = path;
}

std::filesystem::path fallbackLogFile() {
  {
    std::lock_guard<std::mutex> lock(stateMutex);
    if (!fallbackPath.empty()) return fallbackPath;
  }
  std::string prog = Environment::instance().programFolder();
  return prog.empty() ? std::filesystem::path("kvr-error.log") : std::filesystem::path(prog) / "kvr-error.log";
}

// ---- the handler --------------------------------------------------------------

std::int32_t GLOBALERRORHANDLER(Context& ctx, std::string_view procedure, std::uint16_t number, std::uint8_t halt,
                                std::int32_t code, std::string_view table, std::string_view errorText,
                                std::string_view message) {
  // Nearly every call passes 0: nothing is opened, built or shown for it.
  if (code == 0) return 0;

  // Work the failed procedure had begun under a transaction is undone first,
  // so the row written below survives while the half-done changes do not. The
  // log is opened only now: a database cannot be attached inside a
  // transaction.
  if (ctx.inTransaction()) ctx.rollback();

  LogRow row = makeRow(procedure, number, code, table, errorText, message);
  std::string why;
  if (!addRow(ctx, row, &why)) {
    // The error must not be lost: it goes to the fallback file, and the program
    // ends whatever the halt flag, since the tables themselves are failing.
    writeFallback(row, why);
    HaltRequest r;
    r.procedure = row.procedure;
    r.number = number;
    r.code = code;
    r.stopMessage = "Unable to Add Error Log Record:\n" + rtrim(why);
    haltProgram(ctx, std::move(r));
  }

  ctx.errors().messageBox(
      kFatalCaption, "Table: " + rtrim(row.table) + "\nError: " + rtrim(row.error) + "\nMessage: " + rtrim(message),
      Icon::Exclamation);
  if (halt != 0) {
    HaltRequest r;
    r.procedure = row.procedure;
    r.number = number;
    r.code = code;
    r.operationOnly = ordinaryCondition(code);
    r.stopMessage = r.operationOnly ? operationEndedText() : haltStopMessage();
    haltProgram(ctx, std::move(r));
  }
  ctx.errors().messageBox(kProgramErrorCaption, programErrorText(), Icon::Exclamation);
  return code;
}

void fatalTableError(Context& ctx, std::string_view procedure, std::uint16_t number, const FileManager& fm,
                     std::string_view message) {
  std::int32_t code = fm.errorCode() != 0 ? fm.errorCode() : -999;
  GLOBALERRORHANDLER(ctx, procedure, number, 1, code, fm.displayName(), fm.errorText(), message);
  // Not reached: a halt throws.
  throw ProgramHalted(HaltRequest{std::string(procedure), number, code, haltStopMessage()});
}

void lockNotGranted(Context& ctx, std::string_view procedure, std::uint16_t number, std::string_view table,
                    std::string_view errorText, std::string_view message, std::string_view notDone) {
  if (ctx.inTransaction()) ctx.rollback();
  LogRow row = makeRow(procedure, number, errc::Locked, table, errorText, message);
  std::string why;
  if (!addRow(ctx, row, &why)) writeFallback(row, why);
  ctx.errors().messageBox("Warning...",
                          std::string(rtrim(message)) + "\nThe table " + rtrim(table) +
                              " is in use by another station and was not released in time.\n" + std::string(notDone) +
                              " Please try again.",
                          Icon::Exclamation);
}

}  // namespace kvr::common
