#include "login/login.h"

#include <sodium.h>
#include <sqlite3.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <map>

#include "core/errors.h"

namespace kvr::login {

namespace {

std::recursive_mutex mutex;
sqlite3* db = nullptr;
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

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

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

void setErr(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// A prepared statement that finalizes itself.
class Stmt {
 public:
  explicit Stmt(const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
  }
  ~Stmt() { sqlite3_finalize(st_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return st_ != nullptr; }
  Stmt& bind(int i, std::string_view v) {
    if (st_) sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, std::int64_t v) {
    if (st_) sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
  bool run() { return step() == SQLITE_DONE; }
  std::string text(int col) const {
    const unsigned char* t = sqlite3_column_text(st_, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
  }
  std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }

 private:
  sqlite3_stmt* st_ = nullptr;
};

bool exec(const char* sql) { return db && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string lastError() { return db ? sqlite3_errmsg(db) : "the login tables are not open"; }

// One write transaction; rolled back unless committed.
class Transaction {
 public:
  Transaction() { ok_ = exec("BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (ok_ && !done_) exec("ROLLBACK");
  }
  bool ok() const { return ok_; }
  bool commit() {
    done_ = true;
    return exec("COMMIT");
  }

 private:
  bool ok_ = false, done_ = false;
};

Operator readOperator(const Stmt& s) {
  Operator op;
  op.login = s.text(0);
  op.name = s.text(1);
  op.level = static_cast<int>(s.integer(2));
  op.privileged = s.integer(3) != 0;
  op.active = s.integer(4) != 0;
  return op;
}

std::optional<Operator> findLocked(std::string_view login) {
  Stmt s("SELECT login, name, level, privileged, active FROM operators WHERE login = ?1 COLLATE NOCASE");
  s.bind(1, login);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return readOperator(s);
}

// Active privileged supervisors other than `except`.
int otherAdministrators(std::string_view except) {
  Stmt s("SELECT count(*) FROM operators WHERE privileged = 1 AND active = 1 AND level = 3 "
         "AND login <> ?1 COLLATE NOCASE");
  s.bind(1, except);
  return s.step() == SQLITE_ROW ? static_cast<int>(s.integer(0)) : 0;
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

// Removes the entries whose lease ran out and those of this machine whose
// process is gone.
void pruneLocked() {
  {
    Stmt s("DELETE FROM presence WHERE lease_until < ?1");
    s.bind(1, now());
    s.run();
  }
  std::vector<std::int64_t> dead;
  {
    Stmt s("SELECT app, pid FROM presence WHERE host = ?1");
    s.bind(1, current.host);
    while (s.step() == SQLITE_ROW) {
      std::int64_t pid = s.integer(1);
      if (pid != static_cast<std::int64_t>(getpid()) && !processAlive(pid)) dead.push_back(s.integer(0));
    }
  }
  for (auto app : dead) {
    Stmt s("DELETE FROM presence WHERE app = ?1");
    s.bind(1, app);
    s.run();
  }
}

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS operators("
    " login TEXT PRIMARY KEY COLLATE NOCASE,"
    " name TEXT NOT NULL DEFAULT '',"
    " level INTEGER NOT NULL,"
    " privileged INTEGER NOT NULL DEFAULT 0,"
    " active INTEGER NOT NULL DEFAULT 1,"
    " hash TEXT NOT NULL,"
    " changed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS access_items("
    " procedure TEXT PRIMARY KEY,"
    " items TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS rights("
    " login TEXT NOT NULL COLLATE NOCASE,"
    " procedure TEXT NOT NULL,"
    " allowed TEXT NOT NULL,"
    " PRIMARY KEY(login, procedure));"
    "CREATE TABLE IF NOT EXISTS presence("
    " app INTEGER PRIMARY KEY AUTOINCREMENT,"
    " login TEXT NOT NULL,"
    " host TEXT NOT NULL,"
    " pid INTEGER NOT NULL,"
    " run INTEGER NOT NULL DEFAULT 0,"
    " started INTEGER NOT NULL,"
    " lease_until INTEGER NOT NULL);";

}  // namespace

// ---- opening ----

bool open(const Setup& setup, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (db) closeTables();
  if (sodium_init() < 0) {
    setErr(error, "The password library cannot be started");
    return false;
  }
  std::error_code ec;
  auto parent = setup.database.parent_path();
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    setErr(error, "The folder " + parent.string() + " does not exist");
    return false;
  }
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(setup.database.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    setErr(error, "The login tables " + setup.database.string() + " cannot be opened: " +
                      (handle ? sqlite3_errmsg(handle) : "out of memory"));
    sqlite3_close_v2(handle);
    return false;
  }
  db = handle;
  sqlite3_busy_timeout(db, 10000);
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  if (!exec(kSchema)) {
    setErr(error, "The login tables " + setup.database.string() + " cannot be set up: " + lastError());
    sqlite3_close_v2(db);
    db = nullptr;
    return false;
  }
  current = setup;
  if (current.host.empty()) current.host = hostName();
  if (current.leaseSeconds < 2) current.leaseSeconds = 2;
  return true;
}

bool isOpen() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return db != nullptr;
}

const Setup& setup() { return current; }

void closeTables() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<long> apps;
  for (const auto& [app, session] : ownSessions) apps.push_back(app);
  for (long app : apps) logout(app);
  ownSessions.clear();
  if (db) sqlite3_close_v2(db);
  db = nullptr;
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
  if (name.size() > kMaxNameLength)
    return "The name is longer than " + std::to_string(kMaxNameLength) + " characters.";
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
  Stmt s("SELECT count(*) FROM operators");
  return s.step() == SQLITE_ROW && s.integer(0) > 0;
}

std::vector<Operator> operators() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::vector<Operator> out;
  Stmt s("SELECT login, name, level, privileged, active FROM operators ORDER BY login COLLATE NOCASE");
  while (s.step() == SQLITE_ROW) out.push_back(readOperator(s));
  return out;
}

std::optional<Operator> findOperator(std::string_view login) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return findLocked(login);
}

bool addOperator(const Operator& op, std::string_view password, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!db) return setErr(error, lastError()), false;
  std::string login = trim(op.login);
  for (const std::string& problem : {checkLogin(login), checkName(op.name), checkPassword(password)})
    if (!problem.empty()) return setErr(error, problem), false;
  if (op.level < kLowestLevel || op.level > kSupervisorLevel)
    return setErr(error, "The level must lie between 1 and 3."), false;
  std::string hash = hashPassword(password);
  if (hash.empty()) return setErr(error, "The password could not be protected (out of memory)."), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + lastError()), false;
  if (findLocked(login)) return setErr(error, "The login name " + login + " is in use already."), false;
  Stmt s("INSERT INTO operators(login, name, level, privileged, active, hash, changed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s.bind(1, login).bind(2, trim(op.name)).bind(3, op.level).bind(4, op.privileged ? 1 : 0).bind(5, op.active ? 1 : 0);
  s.bind(6, hash).bind(7, now());
  if (!s.run()) return setErr(error, "The operator could not be added: " + lastError()), false;
  return t.commit() || (setErr(error, "The operator could not be added: " + lastError()), false);
}

bool changeOperator(const Operator& op, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!db) return setErr(error, lastError()), false;
  if (auto p = checkName(op.name); !p.empty()) return setErr(error, p), false;
  if (op.level < kLowestLevel || op.level > kSupervisorLevel)
    return setErr(error, "The level must lie between 1 and 3."), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + lastError()), false;
  auto old = findLocked(op.login);
  if (!old) return setErr(error, "There is no operator " + op.login + "."), false;
  bool staysAdmin = op.privileged && op.active && op.level == kSupervisorLevel;
  if (!staysAdmin && otherAdministrators(op.login) == 0)
    return setErr(error, "The installation needs at least one active supervisor with the administrator flag."), false;
  Stmt s("UPDATE operators SET name = ?2, level = ?3, privileged = ?4, active = ?5, changed = ?6 "
         "WHERE login = ?1 COLLATE NOCASE");
  s.bind(1, op.login).bind(2, trim(op.name)).bind(3, op.level).bind(4, op.privileged ? 1 : 0);
  s.bind(5, op.active ? 1 : 0).bind(6, now());
  if (!s.run()) return setErr(error, "The operator could not be changed: " + lastError()), false;
  return t.commit() || (setErr(error, "The operator could not be changed: " + lastError()), false);
}

bool setPassword(std::string_view login, std::string_view password, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!db) return setErr(error, lastError()), false;
  if (auto p = checkPassword(password); !p.empty()) return setErr(error, p), false;
  std::string hash = hashPassword(password);
  if (hash.empty()) return setErr(error, "The password could not be protected (out of memory)."), false;
  Stmt s("UPDATE operators SET hash = ?2, changed = ?3 WHERE login = ?1 COLLATE NOCASE");
  s.bind(1, login).bind(2, hash).bind(3, now());
  if (!s.run()) return setErr(error, "The password could not be stored: " + lastError()), false;
  if (sqlite3_changes(db) == 0) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  return true;
}

bool removeOperator(std::string_view login, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!db) return setErr(error, lastError()), false;
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + lastError()), false;
  auto op = findLocked(login);
  if (!op) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  if (op->privileged && op->active && op->level == kSupervisorLevel && otherAdministrators(login) == 0)
    return setErr(error, "The last active supervisor with the administrator flag cannot be deleted."), false;
  pruneLocked();
  {
    Stmt s("SELECT count(*) FROM presence WHERE login = ?1 COLLATE NOCASE");
    s.bind(1, login);
    if (s.step() == SQLITE_ROW && s.integer(0) > 0)
      return setErr(error, "The operator " + op->login + " is logged on and cannot be deleted now."), false;
  }
  Stmt r("DELETE FROM rights WHERE login = ?1 COLLATE NOCASE");
  r.bind(1, login);
  Stmt s("DELETE FROM operators WHERE login = ?1 COLLATE NOCASE");
  s.bind(1, login);
  if (!r.run() || !s.run()) return setErr(error, "The operator could not be deleted: " + lastError()), false;
  return t.commit() || (setErr(error, "The operator could not be deleted: " + lastError()), false);
}

bool verifyPassword(std::string_view login, std::string_view password) {
  std::string hash;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    Stmt s("SELECT hash FROM operators WHERE login = ?1 COLLATE NOCASE");
    s.bind(1, login);
    if (s.step() == SQLITE_ROW) hash = s.text(0);
  }
  if (hash.empty()) {
    hashMatches(dummyHash(), password);
    return false;
  }
  return hashMatches(hash, password);
}

std::string storedHash(std::string_view login) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Stmt s("SELECT hash FROM operators WHERE login = ?1 COLLATE NOCASE");
  s.bind(1, login);
  return s.step() == SQLITE_ROW ? s.text(0) : std::string();
}

// ---- sessions ----

namespace {
// Renews the session's presence entry, adding it again when it was dropped.
bool writePresence(long app, const Session& session) {
  Stmt s("UPDATE presence SET login = ?2, run = ?3, lease_until = ?4 WHERE app = ?1");
  s.bind(1, app).bind(2, session.login).bind(3, static_cast<std::int64_t>(session.run));
  s.bind(4, now() + current.leaseSeconds);
  if (!s.run()) return false;
  if (sqlite3_changes(db) > 0) return true;
  Stmt a("INSERT INTO presence(app, login, host, pid, run, started, lease_until) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  a.bind(1, app).bind(2, session.login).bind(3, current.host).bind(4, static_cast<std::int64_t>(getpid()));
  a.bind(5, static_cast<std::int64_t>(session.run)).bind(6, session.started).bind(7, now() + current.leaseSeconds);
  return a.run();
}

// Checks login and password; the operator when they are right and the operator
// may log in.
std::optional<Operator> authenticate(std::string_view login, std::string_view password, std::string* error) {
  std::string name = trim(login);
  if (name.empty()) return setErr(error, "Enter your login name."), std::nullopt;
  if (!verifyPassword(name, password)) return setErr(error, "The login name or the password is not right."), std::nullopt;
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
  if (!t.ok()) return setErr(error, "The login tables are busy: " + lastError()), 0;
  pruneLocked();
  Stmt s("INSERT INTO presence(login, host, pid, run, started, lease_until) VALUES(?1, ?2, ?3, 0, ?4, ?5)");
  s.bind(1, op->login).bind(2, current.host).bind(3, static_cast<std::int64_t>(getpid())).bind(4, now());
  s.bind(5, now() + current.leaseSeconds);
  if (!s.run()) return setErr(error, "The login could not be registered: " + lastError()), 0;
  long app = static_cast<long>(sqlite3_last_insert_rowid(db));
  if (!t.commit()) return setErr(error, "The login could not be registered: " + lastError()), 0;
  ownSessions[app] = Session{op->login, 0, now()};
  return app;
}

bool relogin(long app, std::string_view loginName, std::string_view password, std::string* error) {
  auto op = authenticate(loginName, password, error);
  if (!op) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = ownSessions.find(app);
  if (it == ownSessions.end()) return setErr(error, "The session is not open."), false;
  it->second.login = op->login;
  if (!writePresence(app, it->second)) return setErr(error, "The login could not be registered: " + lastError()), false;
  return true;
}

void logout(long app) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (ownSessions.erase(app) == 0) return;
  Stmt s("DELETE FROM presence WHERE app = ?1");
  s.bind(1, app);
  s.run();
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
  if (!db) return out;
  {
    Transaction t;
    if (t.ok()) {
      pruneLocked();
      t.commit();
    }
  }
  Stmt s("SELECT p.app, p.login, coalesce(o.name, ''), p.host, p.pid, p.run, p.started, p.lease_until "
         "FROM presence p LEFT JOIN operators o ON o.login = p.login COLLATE NOCASE "
         "WHERE p.lease_until >= ?1 ORDER BY p.started, p.app");
  s.bind(1, now());
  while (s.step() == SQLITE_ROW) {
    Presence p;
    p.appNumber = static_cast<long>(s.integer(0));
    p.login = s.text(1);
    p.name = s.text(2);
    p.host = s.text(3);
    p.pid = s.integer(4);
    p.runNumber = static_cast<std::uint32_t>(s.integer(5));
    p.started = s.integer(6);
    p.leaseUntil = s.integer(7);
    out.push_back(std::move(p));
  }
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
  if (!db || ownSessions.empty()) return true;
  bool ok = true;
  for (const auto& [app, session] : ownSessions) ok = writePresence(app, session) && ok;
  return ok;
}

int leaseSeconds() { return current.leaseSeconds; }

// ---- rights ----

void registerAccessItems(std::string_view procedure, std::string_view items) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Stmt s("INSERT INTO access_items(procedure, items) VALUES(?1, ?2) "
         "ON CONFLICT(procedure) DO UPDATE SET items = excluded.items");
  s.bind(1, procedure).bind(2, items);
  if (!s.run()) {
    // Older SQLite without upsert.
    Stmt d("DELETE FROM access_items WHERE procedure = ?1");
    d.bind(1, procedure);
    d.run();
    Stmt i("INSERT INTO access_items(procedure, items) VALUES(?1, ?2)");
    i.bind(1, procedure).bind(2, items);
    i.run();
  }
}

namespace {
// The registered items of a window as written ("Access|BrowseOpr||...").
std::string registeredItems(std::string_view procedure) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  Stmt s("SELECT items FROM access_items WHERE procedure = ?1");
  s.bind(1, procedure);
  return s.step() == SQLITE_ROW ? s.text(0) : std::string();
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
    Stmt s("SELECT allowed FROM rights WHERE login = ?1 COLLATE NOCASE AND procedure = ?2");
    s.bind(1, login).bind(2, procedure);
    if (s.step() == SQLITE_ROW) stored = s.text(0);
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
  if (!db) return setErr(error, lastError()), false;
  if (!findLocked(login)) return setErr(error, "There is no operator " + std::string(login) + "."), false;
  std::string r(rights.substr(0, kRightsLength));
  for (char& c : r) c = c == '0' ? '0' : '1';
  Transaction t;
  if (!t.ok()) return setErr(error, "The login tables are busy: " + lastError()), false;
  Stmt d("DELETE FROM rights WHERE login = ?1 COLLATE NOCASE AND procedure = ?2");
  d.bind(1, login).bind(2, procedure);
  Stmt i("INSERT INTO rights(login, procedure, allowed) VALUES(?1, ?2, ?3)");
  i.bind(1, login).bind(2, procedure).bind(3, r);
  if (!d.run() || !i.run()) return setErr(error, "The rights could not be stored: " + lastError()), false;
  return t.commit() || (setErr(error, "The rights could not be stored: " + lastError()), false);
}

// ---- messages ----

std::string messageText(std::string_view key) {
  if (key == "AccessRestricted") return "Access to this function is restricted.\nAsk your supervisor for the right to use it.";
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
