#include "login/login.h"

#include <sodium.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "core/datetime.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/environment.h"
#include "table/table.h"
#include "tables/GDSEC01A.h"
#include "tables/GDSEC01B.h"
#include "tables/GDSEC01C.h"
#include "tables/GDSEC01D.h"
#include "tables/GDSEC01E.h"

namespace kvr::login {

namespace {

using kvr::Level;
using Operators = kvr::db::GDSEC01A;
using ItemLists = kvr::db::GDSEC01B;
using Rights = kvr::db::GDSEC01C;
using Present = kvr::db::GDSEC01D;
using Counters = kvr::db::GDSEC01E;

// How long a write of the login waits for the lock of the tables.
constexpr int kWaitSeconds = 10;

std::recursive_mutex mutex;
// The login's own procedure context: its handles on the login tables.
std::unique_ptr<kvr::Context> ctx;
Setup current;
// The sessions of this process: application number -> login, run number and
// start. Kept here so that a session stays valid even when its presence entry
// was dropped (a program that could not renew its lease in time); the entry
// is written again on the next renewal.
struct Session {
  std::string login;
  std::uint32_t run = 0;
  std::int64_t started = 0;
};
std::map<long, Session> ownSessions;

std::int64_t now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string hostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void setErr(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

kvr::Access<Operators>& operatorTable() {
  return ctx->access<Operators>();
}
kvr::Access<ItemLists>& itemTable() {
  return ctx->access<ItemLists>();
}
kvr::Access<Rights>& rightsTable() {
  return ctx->access<Rights>();
}
kvr::Access<Present>& presenceTable() {
  return ctx->access<Present>();
}
kvr::Access<Counters>& counterTable() {
  return ctx->access<Counters>();
}

// Why the last operation on a table failed.
std::string lastError(const kvr::FileManager& table) {
  return table.errorText().empty() ? "error " + std::to_string(table.errorCode()) : table.errorText();
}
std::string notOpen() {
  return "the login tables are not open";
}

// One write transaction over the login tables, waiting for the lock; rolled
// back unless committed.
class Transaction {
 public:
  Transaction() : code_(ctx ? ctx->beginTransaction(kWaitSeconds) : kvr::errc::FileNotOpen) {}
  ~Transaction() {
    if (ok() && !done_) ctx->rollback();
  }
  bool ok() const { return code_ == kvr::errc::None; }
  // Why it could not begin.
  std::string problem() const {
    if (!ctx) return notOpen();
    return code_ == kvr::errc::Locked ? kvr::kLockedText : "error " + std::to_string(code_);
  }
  bool commit() {
    done_ = true;
    return ctx->commit() == kvr::errc::None;
  }

 private:
  int code_;
  bool done_ = false;
};
std::string commitFailed() {
  return "the changes could not be written to the login tables";
}

Operator readOperator(const Operators::Record& r) {
  Operator op;
  op.login = r.LOGIN.str();
  op.name = r.NAME.utf8();
  op.level = r.LEVEL;
  op.privileged = r.PRIVILEGED != 0;
  op.active = r.ACTIVE != 0;
  return op;
}

// Reads the operator into the table's buffer. A text that no login can be
// (too long, blanks) finds nobody, so that it never matches a login cut to
// the key's width.
bool fetchOperator(std::string_view login) {
  if (!ctx || !checkLogin(login).empty()) return false;
  auto& t = operatorTable();
  t.rec.UPLOGIN = upper(login);
  return t.tryFetch(Operators::UPLOGINK) == Level::Benign;
}

std::optional<Operator> findLocked(std::string_view login) {
  if (!fetchOperator(login)) return std::nullopt;
  return readOperator(operatorTable().rec);
}

// Active privileged supervisors other than `except`.
int otherAdministrators(std::string_view except) {
  auto& t = operatorTable();
  const std::string skip = upper(except);
  int n = 0;
  t.set(Operators::UPLOGINK);
  while (t.next() == Level::Benign)
    if (t.rec.PRIVILEGED && t.rec.ACTIVE && t.rec.LEVEL == kSupervisorLevel && t.rec.UPLOGIN != skip) ++n;
  return n;
}

void stampChange(Operators::Record& r) {
  r.CHGDATE = kvr::today();
  r.CHGTIME = kvr::clockNow();
}

std::string hashPassword(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return out;
}

bool hashMatches(const std::string& hash, std::string_view password) {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// A hash to check against when the login is unknown, so that an unknown login
// takes as long as a wrong password.
const std::string& dummyHash() {
  static const std::string h = hashPassword("not a password of anybody");
  return h;
}

bool processAlive(std::int64_t pid) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno == EPERM;
}

// Deletes the presence entry of an application number; true when there is
// none left.
bool deletePresence(long app) {
  auto& t = presenceTable();
  t.rec.APPNUMB = static_cast<std::uint32_t>(app);
  if (t.tryFetch(Present::APPNUMBK) != Level::Benign) return true;
  return t.tryDeleteRecord() == Level::Benign;
}

// Removes the entries whose lease ran out and those of this machine whose
// process is gone.
void pruneLocked() {
  auto& t = presenceTable();
  const std::string host = utf8ToCp1252(current.host);
  const std::int64_t pid = static_cast<std::int64_t>(getpid());
  const double time = static_cast<double>(now());
  std::vector<long> dead;
  t.set(Present::APPNUMBK);
  while (t.next() == Level::Benign) {
    bool lapsed = t.rec.LEASEUNTIL < time;
    bool gone = t.rec.HOST == host && t.rec.PID != pid && !processAlive(t.rec.PID);
    if (lapsed || gone) dead.push_back(static_cast<long>(t.rec.APPNUMB));
  }
  for (long app : dead) deletePresence(app);
}

}  // namespace

// ---- opening ----

bool open(const Setup& setup, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (ctx) closeTables();
  if (sodium_init() < 0) {
    setErr(error, "The password library cannot be started");
    return false;
  }
  auto& env = kvr::Environment::instance();
  std::filesystem::path folder = setup.folder.empty() ? std::filesystem::path(env.programFolder()) : setup.folder;
  std::error_code ec;
  if (folder.empty()) {
    setErr(error, "The login tables cannot be opened: no program folder is set");
    return false;
  }
  if (!std::filesystem::is_directory(folder, ec)) {
    setErr(error, "The folder " + folder.string() + " does not exist");
    return false;
  }
  if (env.programFolder() != folder.string()) env.setProgramFolder(folder.string());
  ctx = std::make_unique<kvr::Context>(kvr::db::dictionary());
  ctx->procedure = "Login";
  for (kvr::FileManager* t : std::initializer_list<kvr::FileManager*>{&operatorTable(), &itemTable(), &rightsTable(),
                                                                      &presenceTable(), &counterTable()}) {
    if (t->tryOpen() != Level::Benign) {
      setErr(error, "The login tables " + env.databasePath(kvr::Placement::General, false) +
                        " cannot be opened: " + lastError(*t));
      ctx.reset();
      return false;
    }
  }
  current = setup;
  current.folder = folder;
  if (current.host.empty()) current.host = hostName();
  {
    // The host as the presence entries hold it, so that this machine's
    // entries are recognised.
    Present::Record r;
    r.HOST.setUtf8(current.host);
    current.host = r.HOST.utf8();
  }
  if (current.leaseSeconds < 2) current.leaseSeconds = 2;
  return true;
}

bool isOpen() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return ctx != nullptr;
}

const Setup& setup() {
  return current;
}

void closeTables() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<long> apps;
  for (const auto& [app, session] : ownSessions) apps.push_back(app);
  for (long app : apps) logout(app);
  ownSessions.clear();
  ctx.reset();
}

// ---- checks ----

std::string checkLogin(std::string_view login) {
  if (login.empty()) return "The login name is empty.";
  if (login.size() > kMaxLoginLength)
    return "The login name is longer than " + std::to_string(kMaxLoginLength) + " characters.";
  for (char c : login) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_'))
      return "The login name may hold only letters, digits, '.', '-' and '_'.";
  }
  return {};
}

std::string checkName(std::string_view name) {
  if (name.size() > kMaxNameLength) return "The name is longer than " + std::to_string(kMaxNameLength) + " characters.";
  for (char c : name)
    if (c == '\n' || c == '\r' || c == '\t') return "The name may not hold line breaks or tabs.";
  return {};
}

std::string checkPassword(std::string_view password) {
  if (password.size() < kMinPasswordLength)
    return "The password must have at least " + std::to_string(kMinPasswordLength) + " characters.";
  if (password.size() > kMaxPasswordLength)
    return "The password may have at most " + std::to_string(kMaxPasswordLength) + " characters.";
  return {};
}

// ---- operators ----

bool hasOperators() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return false;
  auto& t = operatorTable();
  t.set(Operators::UPLOGINK);
  return t.next() == Level::Benign;
}

std::vector<Operator> operators() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Operator> out;
  if (!ctx) return out;
  auto& t = operatorTable();
  t.set(Operators::UPLOGINK);
  while (t.next() == Level::Benign) out.push_back(readOperator(t.rec));
  return out;
}

std::optional<Operator> findOperator(std::string_view login) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return findLocked(login);
}

bool addOperator(const Operator& op, std::string_view password, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return setErr(error, notOpen()), false;
  std::string login = trim(op.login);
  for (const std::string& problem : {checkLogin(login), checkName(op.name), checkPassword(password)})
    if (!problem.empty()) return setErr(error, problem), false;
  if (op.level < kLowestLevel || op.level > kSupervisorLevel)
    return setErr(error, "The level must lie between 1 and 3."), false;
  std::string hash = hashPassword(password);
  if (hash.empty()) return setErr(error, "The password could not be protected (out of memory)."), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + t.problem()), false;
  if (findLocked(login)) return setErr(error, "The login name " + login + " is in use already."), false;
  auto& ops = operatorTable();
  ops.primeRecord();
  ops.rec.UPLOGIN = upper(login);
  ops.rec.LOGIN = login;
  ops.rec.NAME.setUtf8(trim(op.name));
  ops.rec.LEVEL = static_cast<std::uint8_t>(op.level);
  ops.rec.PRIVILEGED = op.privileged ? 1 : 0;
  ops.rec.ACTIVE = op.active ? 1 : 0;
  ops.rec.HASH = hash;
  stampChange(ops.rec);
  if (ops.tryInsert() != Level::Benign)
    return setErr(error, "The operator could not be added: " + lastError(ops)), false;
  return t.commit() || (setErr(error, "The operator could not be added: " + commitFailed()), false);
}

bool changeOperator(const Operator& op, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return setErr(error, notOpen()), false;
  if (auto p = checkName(op.name); !p.empty()) return setErr(error, p), false;
  if (op.level < kLowestLevel || op.level > kSupervisorLevel)
    return setErr(error, "The level must lie between 1 and 3."), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + t.problem()), false;
  auto old = findLocked(op.login);
  if (!old) return setErr(error, "There is no operator " + op.login + "."), false;
  bool staysAdmin = op.privileged && op.active && op.level == kSupervisorLevel;
  if (!staysAdmin && otherAdministrators(op.login) == 0)
    return setErr(error, "The installation needs at least one active supervisor with the administrator flag."), false;
  auto& ops = operatorTable();
  if (!fetchOperator(op.login)) return setErr(error, "The operator could not be changed: " + lastError(ops)), false;
  ops.rec.NAME.setUtf8(trim(op.name));
  ops.rec.LEVEL = static_cast<std::uint8_t>(op.level);
  ops.rec.PRIVILEGED = op.privileged ? 1 : 0;
  ops.rec.ACTIVE = op.active ? 1 : 0;
  stampChange(ops.rec);
  if (ops.tryUpdate() != Level::Benign)
    return setErr(error, "The operator could not be changed: " + lastError(ops)), false;
  return t.commit() || (setErr(error, "The operator could not be changed: " + commitFailed()), false);
}

bool setPassword(std::string_view login, std::string_view password, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return setErr(error, notOpen()), false;
  if (auto p = checkPassword(password); !p.empty()) return setErr(error, p), false;
  std::string hash = hashPassword(password);
  if (hash.empty()) return setErr(error, "The password could not be protected (out of memory)."), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The password could not be stored: " + t.problem()), false;
  if (!fetchOperator(login)) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  auto& ops = operatorTable();
  ops.rec.HASH = hash;
  stampChange(ops.rec);
  if (ops.tryUpdate() != Level::Benign)
    return setErr(error, "The password could not be stored: " + lastError(ops)), false;
  return t.commit() || (setErr(error, "The password could not be stored: " + commitFailed()), false);
}

bool removeOperator(std::string_view login, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return setErr(error, notOpen()), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + t.problem()), false;
  auto op = findLocked(login);
  if (!op) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  if (op->privileged && op->active && op->level == kSupervisorLevel && otherAdministrators(login) == 0)
    return setErr(error, "The last active supervisor with the administrator flag cannot be deleted."), false;
  pruneLocked();
  {
    auto& p = presenceTable();
    p.rec.LOGIN = op->login;
    p.setRange(Present::LOGINK, 1);
    if (p.next() == Level::Benign)
      return setErr(error, "The operator " + op->login + " is logged on and cannot be deleted now."), false;
  }
  // The operator's rights go with the operator (the dictionary's cascade).
  auto& ops = operatorTable();
  if (!fetchOperator(login) || ops.tryDeleteRecord() != Level::Benign)
    return setErr(error, "The operator could not be deleted: " + lastError(ops)), false;
  return t.commit() || (setErr(error, "The operator could not be deleted: " + commitFailed()), false);
}

namespace {
// The stored hash of an operator, empty when there is none.
std::string hashOf(std::string_view login) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return fetchOperator(login) ? operatorTable().rec.HASH.str() : std::string();
}
}  // namespace

bool verifyPassword(std::string_view login, std::string_view password) {
  std::string hash = hashOf(login);
  if (hash.empty()) {
    hashMatches(dummyHash(), password);
    return false;
  }
  return hashMatches(hash, password);
}

std::string storedHash(std::string_view login) {
  return hashOf(login);
}

// ---- sessions ----

namespace {
// Fills the presence record of a session.
void fillPresence(Present::Record& r, const Session& session, std::int64_t leaseUntil) {
  r.LOGIN = session.login;
  r.RUNNUMB = session.run;
  r.LEASEUNTIL = static_cast<double>(leaseUntil);
}

// Adds the presence entry of a session of this program.
int insertPresence(long app, const Session& session) {
  auto& p = presenceTable();
  p.primeRecord();
  p.rec.APPNUMB = static_cast<std::uint32_t>(app);
  p.rec.HOST.setUtf8(current.host);
  p.rec.PID = static_cast<std::int32_t>(getpid());
  p.rec.STARTED = static_cast<double>(session.started);
  fillPresence(p.rec, session, now() + current.leaseSeconds);
  return p.tryInsert();
}

// Renews the session's presence entry, adding it again when it was dropped.
bool writePresence(long app, const Session& session) {
  if (!ctx) return false;
  Transaction t;
  if (!t.ok()) return false;
  auto& p = presenceTable();
  p.rec.APPNUMB = static_cast<std::uint32_t>(app);
  if (p.tryFetch(Present::APPNUMBK) == Level::Benign) {
    fillPresence(p.rec, session, now() + current.leaseSeconds);
    if (p.tryUpdate() != Level::Benign) return false;
  } else {
    if (insertPresence(app, session) != Level::Benign) return false;
  }
  return t.commit();
}

// The next application number: above every number given before, even when
// its entry is gone, so that a session whose entry was dropped never finds
// its number taken by another program.
long nextAppNumber() {
  auto& c = counterTable();
  if (c.firstOrDefault([](kvr::FileManager&) {}) != Level::Benign) return 0;
  std::uint32_t last = c.rec.LASTAPP;
  auto& p = presenceTable();
  p.set(Present::APPNUMBK);
  if (p.previous() == Level::Benign) last = std::max(last, p.rec.APPNUMB);
  c.rec.LASTAPP = last + 1;
  if (c.tryUpdate() != Level::Benign) return 0;
  return static_cast<long>(last + 1);
}

// Checks login and password; the operator when they are right and the operator
// may log in.
std::optional<Operator> authenticate(std::string_view login, std::string_view password, std::string* error) {
  std::string name = trim(login);
  if (name.empty()) return setErr(error, "Enter your login name."), std::nullopt;
  if (!verifyPassword(name, password))
    return setErr(error, "The login name or the password is not right."), std::nullopt;
  auto op = findOperator(name);
  if (!op) return setErr(error, "The login name or the password is not right."), std::nullopt;
  if (!op->active) return setErr(error, "The operator " + op->login + " may not log in (inactive)."), std::nullopt;
  return op;
}
}  // namespace

long login(std::string_view loginName, std::string_view password, std::string* error) {
  auto op = authenticate(loginName, password, error);
  if (!op) return 0;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + t.problem()), 0;
  pruneLocked();
  long app = nextAppNumber();
  if (app == 0) return setErr(error, "The login could not be registered: " + lastError(counterTable())), 0;
  Session session{op->login, 0, now()};
  if (insertPresence(app, session) != Level::Benign)
    return setErr(error, "The login could not be registered: " + lastError(presenceTable())), 0;
  if (!t.commit()) return setErr(error, "The login could not be registered: " + commitFailed()), 0;
  ownSessions[app] = session;
  return app;
}

bool relogin(long app, std::string_view loginName, std::string_view password, std::string* error) {
  auto op = authenticate(loginName, password, error);
  if (!op) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = ownSessions.find(app);
  if (it == ownSessions.end()) return setErr(error, "The session is not open."), false;
  it->second.login = op->login;
  if (!writePresence(app, it->second))
    return setErr(error, "The login could not be registered: " + lastError(presenceTable())), false;
  return true;
}

void logout(long app) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (ownSessions.erase(app) == 0 || !ctx) return;
  deletePresence(app);
}

std::vector<long> sessions() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<long> out;
  for (const auto& [app, session] : ownSessions) out.push_back(app);
  return out;
}

std::string currentLogin(long app) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = ownSessions.find(app);
  return it == ownSessions.end() ? std::string() : it->second.login;
}

int currentLevel(long app) {
  auto op = findOperator(currentLogin(app));
  return op ? op->level : 0;
}

bool isPrivileged(long app) {
  auto op = findOperator(currentLogin(app));
  return op && op->privileged && op->active;
}

void setRunNumber(long app, std::uint32_t run) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = ownSessions.find(app);
  if (it == ownSessions.end()) return;
  it->second.run = run;
  writePresence(app, it->second);
}

// ---- presence ----

std::vector<Presence> loggedOn() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Presence> out;
  if (!ctx) return out;
  {
    Transaction t;
    if (t.ok()) {
      pruneLocked();
      t.commit();
    }
  }
  auto& p = presenceTable();
  const double time = static_cast<double>(now());
  p.set(Present::STARTEDK);
  while (p.next() == Level::Benign) {
    if (p.rec.LEASEUNTIL < time) continue;
    Presence e;
    e.appNumber = static_cast<long>(p.rec.APPNUMB);
    e.login = p.rec.LOGIN.str();
    e.host = p.rec.HOST.utf8();
    e.pid = p.rec.PID;
    e.runNumber = p.rec.RUNNUMB;
    e.started = static_cast<std::int64_t>(p.rec.STARTED);
    e.leaseUntil = static_cast<std::int64_t>(p.rec.LEASEUNTIL);
    out.push_back(std::move(e));
  }
  for (auto& e : out)
    if (auto op = findLocked(e.login)) e.name = op->name;
  return out;
}

bool runAlive(std::uint32_t run) {
  if (run == 0) return false;
  for (const auto& p : loggedOn())
    if (p.runNumber == run) return true;
  return false;
}

bool renewLeases() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx || ownSessions.empty()) return true;
  bool ok = true;
  for (const auto& [app, session] : ownSessions) ok = writePresence(app, session) && ok;
  return ok;
}

int leaseSeconds() {
  return current.leaseSeconds;
}

// ---- rights ----

namespace {
// Reads the stored item list of a window into the table's buffer.
bool fetchItems(std::string_view procedure) {
  if (!ctx) return false;
  auto& t = itemTable();
  t.rec.PROCNAME = procedure;
  return t.tryFetch(ItemLists::PROCNAMEK) == Level::Benign;
}
}  // namespace

void registerAccessItems(std::string_view procedure, std::string_view items) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Transaction t;
  if (!t.ok()) return;
  auto& list = itemTable();
  if (fetchItems(procedure)) {
    if (list.memo(0) == items) return;
    list.setMemo(0, items);
    if (list.tryUpdate() != Level::Benign) return;
  } else {
    list.primeRecord();
    list.rec.PROCNAME = procedure;
    list.setMemo(0, items);
    if (list.tryInsert() != Level::Benign) return;
  }
  t.commit();
}

namespace {
// The registered items of a window as written ("Access|BrowseOpr||...").
std::string registeredItems(std::string_view procedure) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return fetchItems(procedure) ? itemTable().memo(0) : std::string();
}

// Reads an operator's stored rights for a window into the table's buffer.
bool fetchRights(std::string_view login, std::string_view procedure) {
  if (!ctx || !checkLogin(login).empty()) return false;
  auto& t = rightsTable();
  t.rec.UPLOGIN = upper(login);
  t.rec.PROCNAME = procedure;
  return t.tryFetch(Rights::LOGINPROCK) == Level::Benign;
}
}  // namespace

std::vector<AccessItem> accessItemPositions(std::string_view procedure) {
  const std::string items = registeredItems(procedure);
  std::vector<AccessItem> out;
  std::size_t start = 0;
  for (std::size_t position = 0; start <= items.size() && position < kRightsLength; ++position) {
    std::size_t bar = items.find('|', start);
    std::string item = trim(items.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (!item.empty()) out.push_back({position, item});
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::vector<std::string> accessItems(std::string_view procedure) {
  std::vector<std::string> out;
  for (auto& i : accessItemPositions(procedure)) out.push_back(std::move(i.name));
  return out;
}

std::string rightsOf(std::string_view login, std::string_view procedure) {
  std::string stored;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (fetchRights(login, procedure)) stored = rightsTable().rec.ALLOWED.str();
  }
  std::string out(kRightsLength, '1');
  for (std::size_t i = 0; i < stored.size() && i < kRightsLength; ++i) out[i] = stored[i] == '0' ? '0' : '1';
  return out;
}

namespace {
// The level each item needs, by window and item.
std::map<std::string, std::map<std::string, int>, std::less<>>& itemLevels() {
  static std::map<std::string, std::map<std::string, int>, std::less<>> levels;
  return levels;
}
}  // namespace

void setItemLevel(std::string_view procedure, std::string_view item, int level) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  itemLevels()[std::string(procedure)][std::string(item)] = level;
}

int itemLevel(std::string_view procedure, std::string_view item) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto& levels = itemLevels();
  auto p = levels.find(procedure);
  if (p == levels.end()) return kLowestLevel;
  auto i = p->second.find(std::string(item));
  return i == p->second.end() ? kLowestLevel : i->second;
}

std::string effectiveRights(std::string_view login, std::string_view procedure) {
  auto op = findOperator(login);
  if (!op || !op->active) return std::string(kRightsLength, '0');
  std::string r = op->privileged ? std::string(kRightsLength, '1') : rightsOf(login, procedure);
  for (const auto& item : accessItemPositions(procedure))
    if (op->level < itemLevel(procedure, item.name)) r[item.position] = '0';
  return r;
}

std::string userAllowed(long app, std::string_view procedure) {
  std::string login = currentLogin(app);
  if (login.empty()) return std::string(kRightsLength, '0');
  return effectiveRights(login, procedure);
}

bool allowed(long app, std::string_view procedure, int item) {
  if (item < 1 || static_cast<std::size_t>(item) > kRightsLength) return false;
  return userAllowed(app, procedure)[static_cast<std::size_t>(item - 1)] == '1';
}

bool setRights(std::string_view login, std::string_view procedure, std::string_view rights, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!ctx) return setErr(error, notOpen()), false;
  if (!findLocked(login)) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  std::string r(rights.substr(0, kRightsLength));
  for (char& c : r) c = c == '0' ? '0' : '1';
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + t.problem()), false;
  auto& table = rightsTable();
  int done;
  if (fetchRights(login, procedure)) {
    table.rec.ALLOWED = r;
    done = table.tryUpdate();
  } else {
    table.primeRecord();
    table.rec.UPLOGIN = upper(login);
    table.rec.PROCNAME = procedure;
    table.rec.ALLOWED = r;
    done = table.tryInsert();
  }
  if (done != Level::Benign) return setErr(error, "The rights could not be stored: " + lastError(table)), false;
  return t.commit() || (setErr(error, "The rights could not be stored: " + commitFailed()), false);
}

// ---- messages ----

std::string messageText(std::string_view key) {
  if (key == "AccessRestricted")
    return "Access to this function is restricted.\nAsk your supervisor for the right to use it.";
  if (key == "SupervisorOnly") return "Only a supervisor may use this function.";
  return {};
}

void secwinMessage(std::string_view key) {
  std::string text = messageText(key);
  if (text.empty()) text = std::string(key);
  std::string title = key == "AccessRestricted" ? "Access Restricted" : "Login";
  kvr::globalErrors().messageBox(title, text, kvr::Icon::Exclamation);
}

}  // namespace kvr::login
