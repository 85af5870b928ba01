// The operator login: operators with their levels and passwords, the access
// rights of each operator to the items of each window, the sessions of this
// process (one application number per login) and the presence of every
// running program of the installation.
//
// The login's tables are general tables of the data dictionary, in the
// installation's program folder, shared by every program and workstation
// that runs on it, and read and written through the table layer:
//   GDSEC01A  operators, keyed by the login in capitals; the password only as
//             an Argon2id hash
//   GDSEC01B  the access items of each window ("Access|InsertBtn|...")
//   GDSEC01C  per operator and window, one character per access item
//   GDSEC01D  one entry per logged-on program, with a lease that the program
//             renews; a program that crashed stops renewing and drops out of
//             the list when its lease runs out
//   GDSEC01E  the last application number given
//
// No login name or password is built in: on an empty installation the first
// start asks for the first supervisor (see dialogs.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr::login {

inline constexpr int kSupervisorLevel = 3;
inline constexpr int kLowestLevel = 1;
inline constexpr std::size_t kMaxLoginLength = 12;
inline constexpr std::size_t kMaxNameLength = 40;
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 128;
// A rights string has one character per access item, '1' = allowed.
inline constexpr std::size_t kRightsLength = 252;
inline constexpr int kDefaultLeaseSeconds = 30;

struct Operator {
  std::string login;         // 1..12 characters: letters, digits, '.', '-', '_'
  std::string name;          // the operator's full name
  int level = kLowestLevel;  // 1..3; 3 is the supervisor level
  // The installation's administrator flag: sees the System menu, may set this
  // flag on other operators, and holds every access right.
  bool privileged = false;
  bool active = true;  // an inactive operator cannot log in
};

struct Presence {
  long appNumber = 0;  // the session's application number
  std::string login, name, host;
  std::int64_t pid = 0;
  std::uint32_t runNumber = 0;  // the program's run number, 0 until registered
  std::int64_t started = 0;     // seconds since 1970
  std::int64_t leaseUntil = 0;  // seconds since 1970
};

struct Setup {
  // The installation's program folder, whose general tables hold the login's
  // tables; it becomes the table layer's program folder. Empty: the program
  // folder the table layer has already.
  std::filesystem::path folder;
  std::string appName;  // the application description, e.g. "VELDRA KVR"
  int leaseSeconds = kDefaultLeaseSeconds;
  std::string host;  // empty: this machine's name
};

// Opens (and creates) the login's tables. False with *error set when they
// cannot be opened. Opening again closes the first tables.
bool open(const Setup& setup, std::string* error = nullptr);
bool isOpen();
const Setup& setup();
// Logs out every session of this process and closes the tables.
void closeTables();

// ---- operators ----

// An empty text when the value is acceptable, else what is wrong with it.
std::string checkLogin(std::string_view login);
std::string checkName(std::string_view name);
std::string checkPassword(std::string_view password);

bool hasOperators();
std::vector<Operator> operators();  // ordered by login
std::optional<Operator> findOperator(std::string_view login);
bool addOperator(const Operator& op, std::string_view password, std::string* error = nullptr);
// Changes name, level, privileged and active of the operator with op.login.
// Refused when it would leave the installation without an active
// privileged supervisor.
bool changeOperator(const Operator& op, std::string* error = nullptr);
bool setPassword(std::string_view login, std::string_view password, std::string* error = nullptr);
// Refused for the last active privileged supervisor and for an operator who
// is logged on.
bool removeOperator(std::string_view login, std::string* error = nullptr);
bool verifyPassword(std::string_view login, std::string_view password);
// The stored hash of an operator (tests: it must never be the password).
std::string storedHash(std::string_view login);

// ---- sessions of this process ----

// Checks the password and registers the login: returns the application number
// (> 0), or 0 with *error set.
long login(std::string_view login, std::string_view password, std::string* error = nullptr);
// Logon again on an existing session: the session takes the new login.
bool relogin(long app, std::string_view login, std::string_view password, std::string* error = nullptr);
void logout(long app);
std::string currentLogin(long app);
int currentLevel(long app);
bool isPrivileged(long app);
// Records the program's run number with the session (Who is on Network and
// the cleaning of stale run registrations read it).
void setRunNumber(long app, std::uint32_t run);
// The sessions of this process.
std::vector<long> sessions();

// ---- presence ----

// The logged-on programs of the installation whose lease runs, oldest first.
// Entries whose lease ran out, and entries of this machine whose process no
// longer exists, are removed.
std::vector<Presence> loggedOn();
// Whether a logged-on program holds this run number.
bool runAlive(std::uint32_t run);
// Renews the leases of this process's sessions; the dialogs' timer calls it
// every third of the lease.
bool renewLeases();
int leaseSeconds();

// ---- access rights ----

// Registers the access items of a window: the names joined by "|" (trailing
// "|" are allowed: "Access|BrowseOpr|||...").
void registerAccessItems(std::string_view procedure, std::string_view items);
std::vector<std::string> accessItems(std::string_view procedure);
// The same items with their positions in the rights string (0-based; empty
// items take a position too).
struct AccessItem {
  std::size_t position = 0;
  std::string name;
};
std::vector<AccessItem> accessItemPositions(std::string_view procedure);
// An item of a window that only operators of at least `level` may use (the
// operators browse of the frame: the supervisor level), whatever their rights
// or flag say. Kept for the life of the process.
void setItemLevel(std::string_view procedure, std::string_view item, int level);
// The level an item needs (kLowestLevel when none was set).
int itemLevel(std::string_view procedure, std::string_view item);
// The operator's rights for a window: kRightsLength characters, '1' allowed.
// Items never restricted are allowed; a privileged operator holds them all;
// an item above the operator's level is withheld.
std::string userAllowed(long app, std::string_view procedure);
// The rights stored for an operator (what the rights editor changes), before
// the flag and the level are applied.
std::string rightsOf(std::string_view login, std::string_view procedure);
// The rights an operator really holds: rightsOf() with the administrator flag
// and the items' levels applied (all withheld for an operator who may not log
// in).
std::string effectiveRights(std::string_view login, std::string_view procedure);
// Whether item (1-based; 1 is "Access") is allowed.
bool allowed(long app, std::string_view procedure, int item = 1);
bool setRights(std::string_view login, std::string_view procedure, std::string_view rights,
               std::string* error = nullptr);

// ---- messages ----

// The login's standard messages by key ("AccessRestricted", ...), shown
// through the error manager's presenter.
void secwinMessage(std::string_view key);
// The text of a standard message (empty for an unknown key).
std::string messageText(std::string_view key);

}  // namespace kvr::login
