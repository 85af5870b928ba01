// The PostgreSQL back-end of the table layer: one server connection per
// procedure context. Every placement is a schema of the installation's
// database: "<prefix>_gen" for the general tables, "<prefix>_ref" for the
// reference tables (or "<prefix>_ref_<data set>" when they lie with the data
// set), "<prefix>_d_<data set>" for a data set's herd tables, and
// "<prefix>_w_<run>" for a run's work tables, which are unlogged.
//
// The owner tables lie in "<prefix>_own", a schema of the installation's
// owner role, which no other role may use; they are reached through a second
// server connection that logs in as that role with the owner password.
//
// A transaction is one server transaction over every placement. Writers take
// the installation's transaction lock (an advisory lock of the server) when
// they begin, as the SQLite back-end takes the write lock of every placement;
// a single write outside a transaction waits for the row it changes up to
// kWriteWaitMs. A failed write inside a transaction is undone by itself
// (under a savepoint), so the transaction goes on as it does on SQLite.

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

#include "table/backend.h"
#include "table/connection.h"
#include "table/environment.h"
#include "table/sqltext.h"
#include "table/table.h"

namespace kvr {

namespace {

using sqltext::quoteId;

// A server connection and the transaction state on it.
struct Link {
  PGconn* conn = nullptr;
  bool inTransaction = false;
  std::vector<std::string> savepoints;  // open on this link, innermost last
  std::string error;
  std::int64_t inserted = 0;
  bool changed = false;
  int statements = 0;  // names handed out
};

std::string sqlState(const PGresult* r) {
  const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return s ? s : "";
}

bool isBusy(const std::string& state) {
  // lock_not_available, deadlock_detected, serialization_failure, query_canceled (time-out)
  return state == "55P03" || state == "40P01" || state == "40001" || state == "57014";
}

// Runs a statement without parameters; answers the result (to be cleared).
PGresult* run(Link& link, const std::string& sql) {
  PGresult* r = PQexec(link.conn, sql.c_str());
  ExecStatusType st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) link.error = PQerrorMessage(link.conn);
  return r;
}
bool runOk(Link& link, const std::string& sql, std::string* state = nullptr) {
  PGresult* r = run(link, sql);
  ExecStatusType st = PQresultStatus(r);
  if (state) *state = sqlState(r);
  PQclear(r);
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// A lower-case name of letters, digits and underscores from `text`.
std::string nameOf(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : '_';
  if (out.size() > 40) out.resize(40);
  return out;
}

class PgStatement final : public Statement {
 public:
  PgStatement(Link& link, std::string name, int params, int owner, int limit, bool write, bool returning)
      : link_(link),
        name_(std::move(name)),
        values_(params),
        set_(params, false),
        binary_(params, 0),
        owner_(owner),
        limit_(limit),
        write_(write),
        returning_(returning) {}
  ~PgStatement() override { reset(); }

  void bindInt(int i, std::int64_t v) override { put(i, std::to_string(v), false); }
  void bindReal(int i, double v) override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    put(i, buf, false);
  }
  // Texts are stored as their bytes (bytea), which keeps every byte and
  // orders by them.
  void bindText(int i, std::string_view v) override { put(i, std::string(v), true); }
  void bindBlob(int i, std::string_view v) override { put(i, std::string(v), true); }
  void bindOwner(std::int64_t owner) override {
    if (owner_) bindInt(owner_, owner);
  }
  void bindLimit(std::int64_t rows) override {
    if (limit_) bindInt(limit_, rows);
  }
  Step step() override;
  // Results come in the server's binary form: integers and reals in network
  // byte order, texts and blobs as their bytes.
  std::int64_t columnInt(int c) override {
    const char* v = value(c);
    if (!v) return 0;
    const int n = PQgetlength(res_, row_, c);
    std::uint64_t u = 0;
    for (int i = 0; i < n; ++i) u = (u << 8) | static_cast<unsigned char>(v[i]);
    if (n == 8) return static_cast<std::int64_t>(u);
    if (n == 4) return static_cast<std::int32_t>(u);
    if (n == 2) return static_cast<std::int16_t>(u);
    return static_cast<std::int64_t>(u);
  }
  double columnReal(int c) override {
    const char* v = value(c);
    if (!v || PQgetlength(res_, row_, c) != 8) return static_cast<double>(columnInt(c));
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u = (u << 8) | static_cast<unsigned char>(v[i]);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }
  std::string_view columnText(int c) override {
    const char* v = value(c);
    return v ? std::string_view(v, static_cast<std::size_t>(PQgetlength(res_, row_, c))) : std::string_view();
  }
  std::string_view columnBlob(int c) override { return columnText(c); }
  void reset() override {
    if (res_) PQclear(res_);
    res_ = nullptr;
    row_ = -1;
    std::fill(set_.begin(), set_.end(), false);
  }

 private:
  void put(int i, std::string v, bool binary) {
    if (i < 1 || i > static_cast<int>(values_.size())) return;
    values_[i - 1] = std::move(v);
    set_[i - 1] = true;
    binary_[i - 1] = binary ? 1 : 0;
  }
  const char* value(int c) {
    if (!res_ || row_ < 0 || row_ >= PQntuples(res_) || c >= PQnfields(res_) || PQgetisnull(res_, row_, c))
      return nullptr;
    return PQgetvalue(res_, row_, c);
  }
  Step execute(bool guarded);

  Link& link_;
  std::string name_;
  std::vector<std::string> values_;
  std::vector<bool> set_;
  std::vector<int> binary_;
  int owner_, limit_;
  bool write_, returning_;
  PGresult* res_ = nullptr;
  int row_ = -1;
};

Step PgStatement::execute(bool guarded) {
  const int n = static_cast<int>(values_.size());
  std::vector<const char*> vals(n);
  std::vector<int> lengths(n);
  for (int i = 0; i < n; ++i) {
    vals[i] = set_[i] ? values_[i].data() : nullptr;
    lengths[i] = static_cast<int>(values_[i].size());
  }
  PGconn* conn = link_.conn;
  std::string state;
  if (!guarded) {
    res_ = PQexecPrepared(conn, name_.c_str(), n, vals.data(), lengths.data(), binary_.data(), 1);
  } else {
    // A write inside a transaction: under a savepoint of its own, so that a
    // refused write leaves the transaction as it was, sent with the
    // savepoint and its release in one round trip.
    bool sent = PQenterPipelineMode(conn) == 1;
    sent = sent && PQsendQueryParams(conn, "SAVEPOINT kvr_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && PQsendQueryPrepared(conn, name_.c_str(), n, vals.data(), lengths.data(), binary_.data(), 1) == 1;
    sent = sent && PQsendQueryParams(conn, "RELEASE kvr_write", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && PQpipelineSync(conn) == 1;
    // Every result up to the synchronisation point: the write's is the second.
    int index = 0;
    bool failed = !sent;
    for (bool synced = !sent; !synced;) {
      PGresult* r = PQgetResult(conn);
      if (!r) {
        ++index;
        continue;
      }
      ExecStatusType st = PQresultStatus(r);
      if (st == PGRES_PIPELINE_SYNC) {
        synced = true;
      } else if (index == 1 && !res_) {
        res_ = r;
        r = nullptr;
      } else if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && !failed) {
        failed = true;
        link_.error = PQerrorMessage(conn);
      }
      if (r) PQclear(r);
    }
    PQexitPipelineMode(conn);
    if (failed || PQresultStatus(res_) != PGRES_TUPLES_OK && PQresultStatus(res_) != PGRES_COMMAND_OK)
      runOk(link_, "ROLLBACK TO kvr_write; RELEASE kvr_write");
    if (!res_) {
      if (link_.error.empty()) link_.error = PQerrorMessage(conn);
      return Step::Failed;
    }
  }
  ExecStatusType st = PQresultStatus(res_);
  if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) {
    if (write_) {
      const char* tuples = PQcmdTuples(res_);
      link_.changed = tuples && std::atoi(tuples) > 0;
      if (returning_ && PQntuples(res_) > 0) {
        row_ = 0;
        link_.inserted = columnInt(0);
        row_ = -1;
      }
      return Step::Done;
    }
    row_ = 0;
    return PQntuples(res_) > 0 ? Step::Row : Step::Done;
  }
  const char* message = PQresultErrorMessage(res_);
  link_.error = message && *message ? message : PQerrorMessage(conn);
  state = sqlState(res_);
  PQclear(res_);
  res_ = nullptr;
  if (state == "23505") return Step::Duplicate;
  if (isBusy(state)) return Step::Busy;
  return Step::Failed;
}

Step PgStatement::step() {
  if (res_) {
    if (write_) return Step::Done;
    return ++row_ < PQntuples(res_) ? Step::Row : Step::Done;
  }
  return execute(write_ && link_.inTransaction);
}

enum Op { OpFetch, OpScan, OpMatching, OpIdentity, OpCount, OpHighest, OpDuplicate, OpInsert, OpUpdate, OpRemove };

class PgConnection final : public Connection {
 public:
  explicit PgConnection(BackendSettings settings);
  ~PgConnection() override;

  int prepareTable(const StoredTable& t, bool create, std::string* problem) override;
  bool readOnly(const StoredTable&) override { return false; }
  Statement* fetch(const StoredTable& t, int key, std::string* problem) override {
    return kept(
        t, {OpFetch, key, 0}, [&](auto& w) { return w.fetch(key); }, problem);
  }
  Statement* scan(const StoredTable& t, const ScanSpec& spec, std::vector<ScanParam>* params,
                  std::string* problem) override;
  Statement* matching(const StoredTable& t, const std::vector<int>& columns, bool firstOnly,
                      std::string* problem) override;
  Statement* byIdentity(const StoredTable& t, std::string* problem) override {
    return kept(
        t, {OpIdentity, 0, 0}, [&](auto& w) { return w.byIdentity(); }, problem);
  }
  Statement* count(const StoredTable& t, std::string* problem) override {
    return kept(
        t, {OpCount, 0, 0}, [&](auto& w) { return w.count(); }, problem);
  }
  Statement* highest(const StoredTable& t, int key, std::string* problem) override {
    return kept(
        t, {OpHighest, key, 0}, [&](auto& w) { return w.highest(key); }, problem);
  }
  Statement* duplicate(const StoredTable& t, int key, std::string* problem) override {
    return kept(
        t, {OpDuplicate, key, 0}, [&](auto& w) { return w.duplicate(key); }, problem);
  }
  Statement* insert(const StoredTable& t, std::string* problem) override {
    return kept(
        t, {OpInsert, 0, 0}, [&](auto& w) { return w.insert() + " RETURNING \"_rid\""; }, problem);
  }
  Statement* update(const StoredTable& t, bool checkVersion, std::string* problem) override {
    return kept(
        t, {OpUpdate, checkVersion, 0}, [&](auto& w) { return w.update(checkVersion); }, problem);
  }
  Statement* remove(const StoredTable& t, bool checkVersion, std::string* problem) override {
    return kept(
        t, {OpRemove, checkVersion, 0}, [&](auto& w) { return w.remove(checkVersion); }, problem);
  }
  Step stepWrite(Statement& st) override { return st.step(); }
  std::int64_t insertedIdentity() override { return last_ ? last_->inserted : 0; }
  bool changed() override { return last_ && last_->changed; }

  int begin(int seconds, std::string* problem) override;
  int commit(std::string* problem) override;
  void rollback() override;
  bool inTransaction() const override { return main_.inTransaction; }
  int savepoint(const std::string& name) override;
  void releaseSavepoint(const std::string& name) override;
  void rollbackTo(const std::string& name) override;

  int exec(const std::string& sql, std::string* problem = nullptr) override;
  std::string qualified(const TableDef& def) override {
    const TableDef& t = def.baseTable();
    return quoteId(schemaOf(t.placement, t.owner)) + "." + quoteId(t.label);
  }
  std::string lastError() const override { return last_ ? last_->error : main_.error; }

 private:
  // The link a table is reached through, connected on first use; null, with
  // the reason, when the server refuses.
  Link* linkFor(bool owner, std::string* problem);
  bool connect(Link& link, const std::string& user, const std::string& password, std::string* problem);
  // Joins an owner link into the main link's transaction.
  bool join(Link& link);
  std::string schemaOf(Placement p, bool owner) const;
  std::int64_t lockKey() const;
  bool ensureSchema(Link& link, const std::string& schema, bool owner, std::string* problem);
  bool ensureOwnerRole(std::string* problem);
  std::vector<std::string> createStatements(const StoredTable& t, const std::string& schema) const;

  template <class Sql>
  Statement* kept(const StoredTable& t, std::tuple<int, int, int> op, Sql sql, std::string* problem,
                  std::vector<int> extra = {});

  BackendSettings settings_;
  Link main_, owner_;
  Link* last_ = nullptr;  // the link of the last statement handed out
  std::uint64_t generation_ = 0;
  std::set<std::string> tables_;   // schema.table known to exist
  std::set<std::string> schemas_;  // schemas known to exist
  using Id = std::tuple<const StoredTable*, std::string, int, int, int, std::vector<int>>;
  std::map<Id, std::unique_ptr<PgStatement>> statements_;
  std::map<Id, std::vector<ScanParam>> scanParams_;
};

PgConnection::PgConnection(BackendSettings settings) : settings_(std::move(settings)) {
  if (settings_.ownerRole.empty()) settings_.ownerRole = settings_.schema + "_owner";
  generation_ = Environment::instance().generation();
}

PgConnection::~PgConnection() {
  statements_.clear();
  for (Link* l : {&owner_, &main_})
    if (l->conn) PQfinish(l->conn);
}

bool PgConnection::connect(Link& link, const std::string& user, const std::string& password, std::string* problem) {
  std::vector<const char*> keys, values;
  auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  add("host", settings_.host);
  add("port", settings_.port);
  add("dbname", settings_.database);
  add("user", user);
  add("password", password);
  if (password.empty()) add("passfile", settings_.passFile);
  add("application_name", std::string("veldra"));
  keys.push_back(nullptr);
  values.push_back(nullptr);
  link.conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(link.conn) != CONNECTION_OK) {
    link.error = PQerrorMessage(link.conn);
    if (problem) *problem = "The database server cannot be reached: " + link.error;
    PQfinish(link.conn);
    link.conn = nullptr;
    return false;
  }
  // A write outside a transaction waits for the row it changes as long as
  // on SQLite; text travels as UTF-8.
  runOk(link, "SET lock_timeout = " + std::to_string(kWriteWaitMs) +
                  "; SET client_encoding = 'UTF8'; SET client_min_messages = warning");
  return true;
}

Link* PgConnection::linkFor(bool owner, std::string* problem) {
  if (!settings_.problem.empty()) {
    if (problem) *problem = settings_.problem;
    return nullptr;
  }
  if (!main_.conn && !connect(main_, settings_.user, {}, problem)) return nullptr;
  if (!owner) return &main_;
  if (!owner_.conn) {
    if (!ensureOwnerRole(problem)) return nullptr;
    std::string why;
    if (!connect(owner_, settings_.ownerRole, Environment::instance().ownerPassword(), &why)) {
      // A refused password is the owner password's fault.
      if (problem) *problem = why.find("password") != std::string::npos ? std::string(kWrongOwnerPasswordText) : why;
      return nullptr;
    }
  }
  if (main_.inTransaction && !join(owner_)) {
    if (problem) *problem = owner_.error;
    return nullptr;
  }
  return &owner_;
}

bool PgConnection::join(Link& link) {
  if (link.inTransaction) return true;
  if (!runOk(link, "BEGIN")) return false;
  link.inTransaction = true;
  return true;
}

bool PgConnection::ensureOwnerRole(std::string* problem) {
  // The role of the owner tables, made by the first program of the
  // installation whose user may make roles.
  char* role = PQescapeLiteral(main_.conn, settings_.ownerRole.c_str(), settings_.ownerRole.size());
  std::string sql = std::string("SELECT 1 FROM pg_roles WHERE rolname = ") + role;
  PQfreemem(role);
  PGresult* r = run(main_, sql);
  bool exists = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  PQclear(r);
  if (exists) return true;
  // Made on a connection of its own, committed at once, whatever
  // transaction the main connection is in.
  Link maker;
  if (!connect(maker, settings_.user, {}, problem)) return false;
  const std::string password = Environment::instance().ownerPassword();
  char* pw = PQescapeLiteral(maker.conn, password.c_str(), password.size());
  char* db = PQescapeIdentifier(maker.conn, PQdb(maker.conn), std::strlen(PQdb(maker.conn)));
  std::string create = "CREATE ROLE " + quoteId(settings_.ownerRole) + " LOGIN PASSWORD " + pw +
                       "; GRANT CREATE ON DATABASE " + db + " TO " + quoteId(settings_.ownerRole);
  PQfreemem(pw);
  PQfreemem(db);
  std::string state;
  bool made = runOk(maker, create, &state) || state == "42710" /* made by another program just now */;
  if (!made && problem) *problem = "The owner role " + settings_.ownerRole + " cannot be made: " + maker.error;
  PQfinish(maker.conn);
  return made;
}

std::string PgConnection::schemaOf(Placement p, bool owner) const {
  auto& env = Environment::instance();
  const std::string& prefix = settings_.schema;
  auto folderName = [](const std::string& path) {
    std::filesystem::path f(path);
    std::string n = f.filename().string();
    if (n.empty()) n = f.parent_path().filename().string();
    return nameOf(n);
  };
  switch (p) {
    case Placement::Data:
      return prefix + "_d_" + folderName(env.dataFolder());
    case Placement::General:
      return prefix + (owner ? "_own" : "_gen");
    case Placement::Reference: {
      std::string ref = env.referenceFolder();
      if (ref.empty() || ref == env.programFolder()) return prefix + "_ref";
      return prefix + "_ref_" + folderName(ref);
    }
    case Placement::Work:
      return prefix + "_w_" + nameOf(std::filesystem::path(env.databasePath(Placement::Work, false)).stem().string());
    default:
      return {};
  }
}

std::int64_t PgConnection::lockKey() const {
  // One lock per installation (its schema prefix).
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : settings_.schema) h = (h ^ c) * 1099511628211ull;
  return static_cast<std::int64_t>(h);
}

bool PgConnection::ensureSchema(Link& link, const std::string& schema, bool owner, std::string* problem) {
  if (schemas_.count(schema)) return true;
  std::string sql = "CREATE SCHEMA IF NOT EXISTS " + quoteId(schema);
  if (owner) sql += "; REVOKE ALL ON SCHEMA " + quoteId(schema) + " FROM PUBLIC";
  std::string state;
  // Two programs making it at once: one of them is refused, and finds it made.
  if (!runOk(link, sql, &state) && state != "23505" && state != "42P06") {
    if (problem) *problem = link.error;
    return false;
  }
  schemas_.insert(schema);
  return true;
}

std::vector<std::string> PgConnection::createStatements(const StoredTable& t, const std::string& schema) const {
  std::vector<std::string> out;
  const std::string name = quoteId(schema) + "." + quoteId(t.name);
  std::string sql = std::string("CREATE ") + (t.placement == Placement::Work ? "UNLOGGED " : "") +
                    "TABLE IF NOT EXISTS " + name +
                    " (\"_rid\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, \"_ver\" bigint NOT NULL "
                    "DEFAULT 0";
  if (t.owned) sql += ", \"_owner\" bigint NOT NULL DEFAULT 0";
  for (auto& c : t.columns) {
    sql += ", " + quoteId(c.name);
    switch (c.kind) {
      case ColumnKind::Text:
        sql += " bytea NOT NULL DEFAULT ''::bytea";
        break;
      case ColumnKind::Real:
        sql += " double precision NOT NULL DEFAULT 0";
        break;
      case ColumnKind::Integer:
        sql += " bigint NOT NULL DEFAULT 0";
        break;
      case ColumnKind::Blob:
        sql += " bytea NOT NULL DEFAULT ''::bytea";
        break;
    }
  }
  out.push_back(sql + ")");
  sqltext::Writer w{t, name};
  for (auto& key : t.keys) {
    if (key.columns.empty()) continue;
    std::string index = t.name + "_" + key.name;
    if (index.size() > 60) index = index.substr(0, 50) + "_" + std::to_string(std::hash<std::string>()(index) % 100000);
    out.push_back(std::string("CREATE ") + (key.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + quoteId(index) +
                  " ON " + name + " " + w.indexColumns(key));
  }
  return out;
}

int PgConnection::prepareTable(const StoredTable& t, bool create, std::string* problem) {
  if (Environment::instance().generation() != generation_ && !main_.inTransaction) {
    // The folders changed: the placements may be other schemas now (the
    // statements kept are those of their schema, and stay).
    generation_ = Environment::instance().generation();
    tables_.clear();
    ++writes_;
  }
  const std::string schema = schemaOf(t.placement, t.ownerFile);
  if (schema.empty()) {
    if (problem) *problem = "not a keyed table";
    return errc::FileNotFound;
  }
  const std::string id = schema + "." + t.name;
  if (tables_.count(id)) return errc::None;
  Link* link = linkFor(t.ownerFile, problem);
  if (!link) return errc::AccessDenied;
  const std::string exists = "SELECT to_regclass('" + quoteId(schema) + "." + quoteId(t.name) + "') IS NOT NULL";
  PGresult* r = run(*link, exists);
  bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQgetvalue(r, 0, 0)[0] == 't';
  bool failed = PQresultStatus(r) != PGRES_TUPLES_OK;
  PQclear(r);
  if (failed) {
    if (problem) *problem = link->error;
    return errc::AccessDenied;
  }
  if (!found) {
    if (!create) {
      if (problem) *problem = "File Not Found";
      return errc::FileNotFound;
    }
    if (!link->inTransaction && !ensureSchema(*link, schema, t.ownerFile, problem)) return errc::CreateFailed;
    // Made under the installation's transaction lock (taken here when no
    // transaction holds it), so that two programs never make it together;
    // inside a transaction it goes again when that is rolled back.
    std::string all;
    if (!link->inTransaction)
      all = "BEGIN; SET LOCAL lock_timeout = " + std::to_string(2 * kWriteWaitMs) + "; SELECT pg_advisory_xact_lock(" +
            std::to_string(lockKey()) + ");";
    else if (!ensureSchema(*link, schema, t.ownerFile, problem))
      return errc::CreateFailed;
    for (auto& s : createStatements(t, schema)) all += s + ";";
    if (!link->inTransaction) all += "COMMIT;";
    std::string state;
    if (!runOk(*link, all, &state)) {
      if (problem) *problem = isBusy(state) ? kLockedText : link->error;
      if (!link->inTransaction) runOk(*link, "ROLLBACK");
      return errc::CreateFailed;
    }
  }
  tables_.insert(id);
  return errc::None;
}

template <class Sql>
Statement* PgConnection::kept(const StoredTable& t, std::tuple<int, int, int> op, Sql sql, std::string* problem,
                              std::vector<int> extra) {
  const std::string schema = schemaOf(t.placement, t.ownerFile);
  Id id{&t, schema, std::get<0>(op), std::get<1>(op), std::get<2>(op), std::move(extra)};
  Link* link = linkFor(t.ownerFile, problem);
  if (!link) return nullptr;
  last_ = link;
  auto it = statements_.find(id);
  if (it != statements_.end()) return it->second.get();
  sqltext::Writer w{t, quoteId(schema) + "." + quoteId(t.name)};
  int owner = 0, limit = 0, count = 0;
  std::string text = sqltext::toNumbered(sql(w), &owner, &limit, &count);
  std::string name = "kvr" + std::to_string(++link->statements);
  PGresult* r = PQprepare(link->conn, name.c_str(), text.c_str(), 0, nullptr);
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) link->error = PQerrorMessage(link->conn);
  PQclear(r);
  if (!ok) {
    if (problem) *problem = link->error;
    return nullptr;
  }
  const int kind = std::get<0>(op);
  const bool write = kind == OpInsert || kind == OpUpdate || kind == OpRemove;
  auto st = std::make_unique<PgStatement>(*link, name, count, owner, limit, write, kind == OpInsert);
  return statements_.emplace(std::move(id), std::move(st)).first->second.get();
}

Statement* PgConnection::scan(const StoredTable& t, const ScanSpec& spec, std::vector<ScanParam>* params,
                              std::string* problem) {
  std::tuple<int, int, int> op{OpScan, spec.key, spec.fixed * 4 + (spec.fromPosition ? 2 : 0) + (spec.forward ? 1 : 0)};
  std::vector<ScanParam> binds;
  Statement* st = kept(
      t, op, [&](auto& w) { return w.scan(spec, binds); }, problem);
  Id id{&t, schemaOf(t.placement, t.ownerFile), std::get<0>(op), std::get<1>(op), std::get<2>(op), {}};
  if (!st) return nullptr;
  if (!binds.empty() || !scanParams_.count(id)) scanParams_[id] = binds;
  if (params) *params = scanParams_[id];
  return st;
}

Statement* PgConnection::matching(const StoredTable& t, const std::vector<int>& columns, bool firstOnly,
                                  std::string* problem) {
  return kept(
      t, {OpMatching, firstOnly ? 1 : 0, 0}, [&](auto& w) { return w.matching(columns, firstOnly); }, problem, columns);
}

int PgConnection::begin(int seconds, std::string* problem) {
  if (main_.inTransaction) {
    if (problem) *problem = "a transaction is already active";
    return errc::TransactionActive;
  }
  if (!linkFor(false, problem)) return errc::AccessDenied;
  // Waits at most `seconds` for the installation's transaction lock, as long
  // as SQLite waits for the write locks of the placements.
  const long long wait = std::max(1LL, static_cast<long long>(seconds) * 1000);
  std::string state;
  if (!runOk(main_,
             "BEGIN; SET LOCAL lock_timeout = " + std::to_string(wait) + "; SELECT pg_advisory_xact_lock(" +
                 std::to_string(lockKey()) + "); SET LOCAL lock_timeout = " + std::to_string(kWriteWaitMs),
             &state)) {
    std::string error = main_.error;
    runOk(main_, "ROLLBACK");
    main_.error = error;
    if (problem) *problem = isBusy(state) ? std::string(kLockedText) : error;
    return errc::Locked;
  }
  main_.inTransaction = true;
  main_.savepoints.clear();
  return errc::None;
}

int PgConnection::commit(std::string* problem) {
  if (!main_.inTransaction) return errc::None;
  // The owner tables' part first: when it cannot commit, neither does the rest.
  bool ok = true;
  if (owner_.inTransaction) {
    ok = runOk(owner_, "COMMIT");
    owner_.inTransaction = false;
    if (!ok && problem) *problem = owner_.error;
  }
  if (ok) {
    ok = runOk(main_, "COMMIT");
    if (!ok && problem) *problem = main_.error;
  }
  if (!ok) {
    rollback();
    return errc::AccessDenied;
  }
  main_.inTransaction = false;
  return errc::None;
}

void PgConnection::rollback() {
  if (!main_.inTransaction) return;
  for (Link* l : {&owner_, &main_})
    if (l->inTransaction) {
      runOk(*l, "ROLLBACK");
      l->inTransaction = false;
      l->savepoints.clear();
    }
  ++writes_;
  tables_.clear();  // tables made in the transaction are gone: look again
  schemas_.clear();
}

int PgConnection::savepoint(const std::string& name) {
  for (Link* l : {&main_, &owner_})
    if (l->inTransaction) {
      if (!runOk(*l, "SAVEPOINT " + name)) return errc::AccessDenied;
      l->savepoints.push_back(name);
    }
  return errc::None;
}

void PgConnection::releaseSavepoint(const std::string& name) {
  for (Link* l : {&main_, &owner_}) {
    auto it = std::find(l->savepoints.rbegin(), l->savepoints.rend(), name);
    if (!l->inTransaction || it == l->savepoints.rend()) continue;
    runOk(*l, "RELEASE " + name);
    l->savepoints.erase(std::prev(it.base()), l->savepoints.end());
  }
}

void PgConnection::rollbackTo(const std::string& name) {
  for (Link* l : {&main_, &owner_}) {
    auto it = std::find(l->savepoints.rbegin(), l->savepoints.rend(), name);
    if (!l->inTransaction || it == l->savepoints.rend()) continue;
    runOk(*l, "ROLLBACK TO " + name + "; RELEASE " + name);
    l->savepoints.erase(std::prev(it.base()), l->savepoints.end());
  }
  ++writes_;
  tables_.clear();
  schemas_.clear();
}

int PgConnection::exec(const std::string& sql, std::string* problem) {
  Link* link = linkFor(false, problem);
  if (!link) return errc::AccessDenied;
  last_ = link;
  if (runOk(*link, sql)) return 0;
  if (problem) *problem = link->error;
  return errc::AccessDenied;
}

}  // namespace

std::unique_ptr<Connection> openPostgresConnection(const BackendSettings& settings) {
  return std::make_unique<PgConnection>(settings);
}

}  // namespace kvr
