#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "core/decimal.h"
#include "core/text.h"
#include "table/connection.h"
#include "table/environment.h"
#include "table/fieldio.h"
#include "table/relations.h"
#include "table/sqlshape.h"
#include "table/table.h"
#include "table/textfile.h"

namespace kvr {

namespace {

// Who holds each keyed table of this process open: path of the database and
// label of the base table -> the contexts, and the one holding it alone.
struct Holders {
  const Context* exclusive = nullptr;
  std::multiset<const Context*> users;
};
std::mutex holdersMutex;
std::map<std::string, Holders> holders;

bool exclusiveWorkTables = true;

bool opensExclusively(const TableDef& t) {
  static const char* labels[] = {"WRKTAB01", "WRKTAB02", "WRKTAB03", "WRKTAB04"};
  for (auto* l : labels)
    if (std::strcmp(t.label, l) == 0) return exclusiveWorkTables;
  return false;
}

bool isUniqueViolation(int rc) {
  return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT;
}

}  // namespace

void setExclusiveWorkTables(bool on) { exclusiveWorkTables = on; }

// The reading position of a file manager: the key values and the row
// identity of the record read last. No statement stays running between two
// calls (a running statement would hold the database's read snapshot, and the
// next write of the context could then not wait for its lock): each read
// seeks again from the position and takes a few records ahead, which are
// dropped as soon as the context writes or the direction changes.
struct FileManager::Cursor {
  int key = -1;
  int fixed = 0;                        // components fixed by setRange
  std::vector<std::uint8_t> rangeBuf;   // values of the fixed components
  bool havePos = false;                 // a position to read after
  std::vector<std::uint8_t> posBuf;     // key values of the position
  std::int64_t posRid = 0;
  bool forward = true;
  // Records read ahead, in reading order.
  struct Row {
    std::int64_t rid = 0, ver = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> memos;
  };
  std::vector<Row> ahead;
  std::size_t aheadCount = 0, aheadNext = 0;
  std::size_t batch = 0;                // records to take on the next seek
  std::uint64_t writes = 0;             // the connection's writes when read ahead
  std::map<std::string, sqlite3_stmt*> statements;
  // The statement of each kind of seek (key, fixed components, from a
  // position, forwards) with what it binds: (column, from the range values),
  // column -1 for the row identity.
  struct Plan {
    sqlite3_stmt* st = nullptr;
    std::vector<std::pair<int, bool>> binds;
  };
  std::map<std::array<int, 4>, Plan> plans;
  void drop() {
    aheadCount = aheadNext = 0;
    batch = 0;
  }
  ~Cursor() {
    for (auto& [sql, s] : statements) sqlite3_finalize(s);
  }
};

FileManager::FileManager(Context& ctx, const TableDef& def) : ctx_(ctx), def_(def), buf_(def.recordSize) {
  fieldio::clear(base(), buf_.data());
  memos_.resize(def_.memoCount);
}

FileManager::~FileManager() {
  while (openCount_ > 0) close();
}

std::string FileManager::displayName() const {
  const TableDef& b = base();
  if (b.placement != Placement::Data) {
    std::string n = Environment::instance().fileName(b.placement, b.element);
    if (!n.empty()) return n;
  }
  return def_.label;
}

void FileManager::clearBuffer() {
  fieldio::clear(base(), buf_.data());
  for (auto& m : memos_) m.clear();
}

void FileManager::primeRecord() {
  clearBuffer();
  rid_ = 0;
  ver_ = 0;
}

void FileManager::setOpenMode(int mode) {
  openMode_ = mode;
  openModeOverridden_ = true;
}

void FileManager::useFile() {
  if (initialized_) return;
  initialized_ = true;
  if (!openModeOverridden_) openMode_ = opensExclusively(base()) ? kOpenReadWriteDenyAll : kOpenReadWriteDenyNone;
}

int FileManager::setError(int code, std::string text) {
  errorCode_ = code;
  errorText_ = std::move(text);
  return code == errc::None ? Level::Benign : Level::Notify;
}

int FileManager::fail(int code, std::string text, int message, bool handle) {
  setError(code, std::move(text));
  if (handle) {
    ErrorArgs a;
    a.file = displayName();
    a.errorText = errorText_;
    a.errorCode = code;
    ctx_.errors().throwMessage(message, a);
  }
  return Level::Notify;
}

void FileManager::bindOwner(sqlite3_stmt* st) const {
  if (int i = sqlite3_bind_parameter_index(st, ":owner")) sqlite3_bind_int64(st, i, ctx_.workOwner());
}

int FileManager::writable() {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (isText()) return setError(errc::InvalidRecord, "A text file is not changed in place");
  if (rid_ == 0) return setError(errc::RecordNotAvailable, "Record Not Available");
  return Level::Benign;
}

int FileManager::open() { return doOpen(true); }
int FileManager::tryOpen() { return doOpen(false); }

int FileManager::doOpen(bool handle) {
  useFile();
  if (openCount_ > 0) {
    ++openCount_;
    return setError(errc::None, {});
  }
  const TableDef& b = base();
  auto failOpen = [&](int code, const std::string& text) { return fail(code, text, 29, handle); };
  if (isText()) {
    std::string path = Environment::instance().fileName(b.placement, b.element);
    if (path.empty()) return failOpen(errc::FileNotFound, "No file name was given");
    text_ = std::make_unique<TextFile>(b);
    std::string problem;
    int code = text_->open(path, b.create, &problem);
    if (code != errc::None) {
      text_.reset();
      return failOpen(code, problem);
    }
    openCount_ = 1;
    return setError(errc::None, {});
  }
  std::string problem;
  Connection& conn = ctx_.connection();
  int code = conn.ensureTable(b, b.create, &problem);
  if (code == errc::CreateFailed) return fail(code, problem, 12, handle);
  if (code != errc::None) return failOpen(code, problem);
  std::string schema = conn.schemaFor(b, &problem);
  if (conn.readOnly(schema) && handle) {
    // Opened all the same, for reading: writes will be refused.
    ErrorArgs a;
    a.file = displayName();
    ctx_.errors().throwMessage(2, a);
  }
  {
    std::string id = Environment::instance().databasePath(b.placement, b.owner) + "|" + b.label;
    std::lock_guard<std::mutex> lock(holdersMutex);
    Holders& h = holders[id];
    bool others = std::any_of(h.users.begin(), h.users.end(), [&](const Context* c) { return c != &ctx_; });
    bool denyAll = (openMode_ & 0xF0) == 0x10;
    if ((h.exclusive && h.exclusive != &ctx_) || (denyAll && others)) return failOpen(errc::AccessDenied, "Access Denied");
    h.users.insert(&ctx_);
    if (denyAll) {
      h.exclusive = &ctx_;
      exclusiveHeld_ = true;
    }
  }
  openCount_ = 1;
  return setError(errc::None, {});
}

int FileManager::close() {
  if (openCount_ == 0) return Level::Benign;
  if (--openCount_ > 0) return Level::Benign;
  resetCursor();
  int result = Level::Benign;
  if (text_) {
    // A written file that could not be put in place is told here, unless
    // the add that failed told it already.
    std::string problem;
    bool toldBefore = false;
    int code = text_->close(&problem, &toldBefore);
    text_.reset();
    if (code != errc::None) result = toldBefore ? setError(code, problem) : fail(code, problem, 31, true);
  }
  if (!isText()) {
    const TableDef& b = base();
    std::string id = Environment::instance().databasePath(b.placement, b.owner) + "|" + b.label;
    std::lock_guard<std::mutex> lock(holdersMutex);
    auto it = holders.find(id);
    if (it != holders.end()) {
      auto u = it->second.users.find(&ctx_);
      if (u != it->second.users.end()) it->second.users.erase(u);
      if (exclusiveHeld_) it->second.exclusive = nullptr;
      if (it->second.users.empty()) holders.erase(it);
    }
    exclusiveHeld_ = false;
  }
  return result;
}

int FileManager::lineNumber() const { return text_ ? text_->lineNumber() : 0; }

void FileManager::discardOutput() {
  if (text_) text_->discard();
}

void FileManager::resetCursor() {
  if (cursor_) cursor_->drop();
}

std::string FileManager::keyDescription(int key) const {
  const TableDef& b = base();
  if (key < 0 || key >= b.keyCount) return {};
  std::string d = b.keys[key].description;
  // An alias names its keys with its own prefix.
  std::string basePrefix = std::string(b.prefix) + ":";
  if (def_.isAlias() && d.rfind(basePrefix, 0) == 0) d = std::string(def_.prefix) + ":" + d.substr(basePrefix.size());
  return d;
}

// ---- reading ---------------------------------------------------------------

namespace {

void readRow(sqlite3_stmt* st, const TableDef& b, void* buf, std::vector<std::string>* memos) {
  const SqlShape& s = shapeOf(b);
  for (std::size_t c = 0; c < s.columns.size(); ++c)
    fieldio::read(st, static_cast<int>(c) + 2, b.fields[s.columns[c].field], buf, s.columns[c].element);
  if (memos) {
    int first = 2 + static_cast<int>(s.columns.size());
    for (std::size_t m = 0; m < memos->size() && m < s.memoColumns.size(); ++m) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, first + static_cast<int>(m)));
      int n = sqlite3_column_bytes(st, first + static_cast<int>(m));
      (*memos)[m] = t ? utf8ToCp1252(std::string_view(t, static_cast<std::size_t>(n))) : std::string();
    }
  }
}

}  // namespace

int FileManager::fetch(int key) { return doFetch(key, true); }
int FileManager::tryFetch(int key) { return doFetch(key, false); }

int FileManager::doFetch(int key, bool handle) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  const TableDef& b = base();
  if (isText() || key < 0 || key >= b.keyCount) return setError(errc::InvalidRecord, "Invalid Key");
  Connection& conn = ctx_.connection();
  const SqlShape& s = shapeOf(b);
  const KeyDef& k = b.keys[key];
  std::string sql = "SELECT " + s.selectList + " FROM " + conn.qualified(b) + " WHERE ";
  std::string order;
  for (int p = 0; p < k.partCount; ++p) {
    const std::string& col = s.columns[s.keyColumns[key][p]].name;
    if (p) { sql += " AND "; order += ", "; }
    sql += col + "=?" + std::to_string(p + 1);
    order += col + (k.parts[p].descending ? " DESC" : "");
  }
  sql += s.ownerTerm() + " ORDER BY " + order + ", \"_rid\" LIMIT 1";
  std::string problem;
  sqlite3_stmt* st = conn.prepare(sql, &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  for (int p = 0; p < k.partCount; ++p) fieldio::bind(st, p + 1, b.fields[k.parts[p].field], buf_.data());
  bindOwner(st);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    rid_ = sqlite3_column_int64(st, 0);
    ver_ = sqlite3_column_int64(st, 1);
    readRow(st, b, buf_.data(), &memos_);
    sqlite3_reset(st);
    return setError(errc::None, {});
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return setError(errc::AccessDenied, conn.lastError());
  (void)handle;
  return setError(errc::RecordNotFound, "Record Not Found");
}

void FileManager::set(int key) {
  useFile();
  resetCursor();
  if (!cursor_) cursor_ = std::make_unique<Cursor>();
  cursor_->key = key;
  cursor_->fixed = 0;
  cursor_->havePos = false;
  cursor_->forward = true;
  if (text_) text_->rewind();
}

void FileManager::setFrom(int key) {
  set(key);
  cursor_->havePos = true;
  cursor_->posBuf.assign(buf_.begin(), buf_.end());
  cursor_->posRid = 0;  // before every record with these values
}

void FileManager::setRange(int key, int fixedParts) {
  setFrom(key);
  const TableDef& b = base();
  int parts = key >= 0 && key < b.keyCount ? b.keys[key].partCount : 0;
  cursor_->fixed = std::max(0, std::min(fixedParts, parts));
  cursor_->rangeBuf.assign(buf_.begin(), buf_.end());
}

int FileManager::next() { return step(true); }
int FileManager::previous() { return step(false); }

int FileManager::step(bool forward) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (!cursor_) set(-1);
  Cursor& c = *cursor_;
  if (text_) {
    if (!forward) return setError(errc::InvalidRecord, "A text file is read forwards only");
    std::string problem;
    int code = text_->readNext(buf_.data(), &problem);
    if (code == errc::None) return setError(errc::None, {});
    return setError(code, problem);
  }
  Connection& conn = ctx_.connection();
  if (c.forward != forward || c.writes != conn.writes()) c.drop();
  if (c.aheadNext >= c.aheadCount) {
    int code = readAhead(forward);
    if (code != errc::None) return Level::Notify;
    if (c.aheadCount == 0) return setError(errc::RecordNotAvailable, "Record Not Available");
  }
  Cursor::Row& r = c.ahead[c.aheadNext++];
  std::memcpy(buf_.data(), r.bytes.data(), buf_.size());
  memos_ = r.memos;
  rid_ = r.rid;
  ver_ = r.ver;
  c.havePos = true;
  c.posBuf.assign(buf_.begin(), buf_.end());
  c.posRid = rid_;
  return setError(errc::None, {});
}

int FileManager::readAhead(bool forward) {
  Cursor& c = *cursor_;
  Connection& conn = ctx_.connection();
  const TableDef& b = base();
  c.aheadCount = c.aheadNext = 0;
  const SqlShape& s = shapeOf(b);
  Cursor::Plan& plan = c.plans[{c.key, c.fixed, c.havePos ? 1 : 0, forward ? 1 : 0}];
  if (!plan.st) {
    std::string where, order;
    std::vector<std::pair<int, bool>>& binds = plan.binds;
    binds.clear();
    std::vector<int> cols;
    std::vector<bool> desc;
    if (c.key >= 0 && c.key < b.keyCount) {
      const KeyDef& k = b.keys[c.key];
      for (int p = 0; p < k.partCount; ++p) {
        cols.push_back(s.keyColumns[c.key][p]);
        desc.push_back(k.parts[p].descending);
      }
    }
    auto colName = [&](int i) { return s.columns[cols[i]].name; };
    int n = static_cast<int>(cols.size());
    std::vector<std::string> terms;
    for (int i = 0; i < c.fixed; ++i) {
      terms.push_back(colName(i) + "=?");
      binds.push_back({cols[i], true});
    }
    // The order of reading.
    for (int i = 0; i < n; ++i) {
      bool d = desc[i] != !forward;
      order += (order.empty() ? "" : ", ") + colName(i) + (d ? " DESC" : "");
    }
    order += std::string(order.empty() ? "" : ", ") + "\"_rid\"" + (forward ? "" : " DESC");
    bool ascending = true;  // every free component ascends, as the row identity does
    for (int i = c.fixed; i < n; ++i)
      if (desc[i]) ascending = false;
    if (c.havePos && ascending) {
      // Strictly after the position: one comparison of the free components
      // and the row identity, which the index seeks to directly, also in a
      // long run of equal values.
      std::string l = "(", r = "(";
      for (int i = c.fixed; i < n; ++i) {
        l += colName(i) + ", ";
        r += "?, ";
        binds.push_back({cols[i], false});
      }
      binds.push_back({-1, false});
      terms.push_back(l + "\"_rid\") " + (forward ? ">" : "<") + " " + r + "?)");
    } else if (c.havePos) {
      if (n > c.fixed) {
        // A seek term on the first run of components of one direction.
        int f = c.fixed;
        int e = f + 1;
        while (e < n && desc[e] == desc[f]) ++e;
        bool d = desc[f] != !forward;
        const char* op = d ? "<=" : ">=";
        if (e - f == 1) {
          terms.push_back(colName(f) + op + "?");
          binds.push_back({cols[f], false});
        } else {
          std::string l = "(", r = "(";
          for (int i = f; i < e; ++i) {
            l += (i > f ? ", " : "") + colName(i);
            r += i > f ? ", ?" : "?";
            binds.push_back({cols[i], false});
          }
          terms.push_back(l + ") " + op + " " + r + ")");
        }
      }
      // Strictly after the position in reading order.
      std::string any;
      for (int i = c.fixed; i <= n; ++i) {
        std::string conj;
        for (int j = c.fixed; j < i; ++j) {
          conj += (conj.empty() ? "" : " AND ") + colName(j) + "=?";
          binds.push_back({cols[j], false});
        }
        if (i < n) {
          bool d = desc[i] != !forward;
          conj += (conj.empty() ? "" : " AND ") + colName(i) + (d ? "<?" : ">?");
          binds.push_back({cols[i], false});
        } else {
          conj += std::string(conj.empty() ? "" : " AND ") + "\"_rid\"" + (forward ? ">?" : "<?");
          binds.push_back({-1, false});
        }
        any += (any.empty() ? "(" : " OR (") + conj + ")";
      }
      terms.push_back("(" + any + ")");
    }
    if (s.owned) terms.push_back("\"_owner\"=:owner");  // last: after every numbered value
    for (auto& t : terms) where += (where.empty() ? " WHERE " : " AND ") + t;
    std::string sql =
        "SELECT " + s.selectList + " FROM " + conn.qualified(b) + where + " ORDER BY " + order + " LIMIT :limit";
    sqlite3_stmt*& st = c.statements[sql];
    if (!st && sqlite3_prepare_v2(conn.handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::string e = conn.lastError();
      c.statements.erase(sql);
      return setError(errc::AccessDenied, e), errc::AccessDenied;
    }
    plan.st = st;
  }
  {
    sqlite3_stmt* st = plan.st;
    // Read backwards from values set with setFrom: the records with those
    // values come first.
    std::int64_t posRid = c.posRid == 0 && !forward ? INT64_MAX : c.posRid;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!c.havePos) c.posBuf.assign(buf_.size(), 0);
    int idx = 1;
    for (auto& [col, fromRange] : plan.binds) {
      if (col < 0) sqlite3_bind_int64(st, idx++, posRid);
      else {
        const auto& sc = s.columns[col];
        fieldio::bind(st, idx++, b.fields[sc.field], fromRange ? c.rangeBuf.data() : c.posBuf.data(), sc.element);
      }
    }
    bindOwner(st);
    // A few records first, more once the caller reads on.
    c.batch = c.batch == 0 ? 16 : 64;
    sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":limit"), static_cast<std::int64_t>(c.batch));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (c.ahead.size() <= c.aheadCount) c.ahead.emplace_back();
      Cursor::Row& r = c.ahead[c.aheadCount++];
      r.rid = sqlite3_column_int64(st, 0);
      r.ver = sqlite3_column_int64(st, 1);
      r.bytes.assign(buf_.begin(), buf_.end());
      r.memos.assign(memos_.size(), std::string());
      readRow(st, b, r.bytes.data(), &r.memos);
    }
    std::string problem = rc == SQLITE_DONE ? std::string() : conn.lastError();
    sqlite3_reset(st);
    c.forward = forward;
    c.writes = conn.writes();
    if (rc != SQLITE_DONE) {
      c.drop();
      return setError(errc::AccessDenied, problem), errc::AccessDenied;
    }
  }
  return errc::None;
}

std::int64_t FileManager::records() {
  useFile();
  if (text_) return text_->count();
  if (!isOpen() || isText()) return 0;
  Connection& conn = ctx_.connection();
  sqlite3_stmt* st = conn.prepare("SELECT count(*) FROM " + conn.qualified(base()) + " WHERE 1" + shapeOf(base()).ownerTerm());
  if (!st) return 0;
  bindOwner(st);
  std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3_reset(st);
  return n;
}

// ---- validation ------------------------------------------------------------

int FileManager::validateField(int field, bool handleErrors) {
  useFile();
  const TableDef& b = base();
  if (field < 0 || field >= b.fieldCount) return Level::Benign;
  const FieldDef& f = b.fields[field];
  for (int e = 0; e < f.elements; ++e) {
    if (!fieldio::fits(f, buf_.data(), e)) {
      std::int64_t max = 1;
      for (int i = 0; i < 2 * f.length - 1 && i < 18; ++i) max *= 10;
      --max;
      std::string hi = Dec::fromRaw(max, f.decimals).toString();
      ErrorArgs a;
      a.field = *f.description ? f.description : f.name;
      a.message = "-" + hi + " .. " + hi;
      a.file = displayName();
      setError(errc::RecordLimit, "The value does not fit its field");
      if (handleErrors) ctx_.errors().throwMessage(20, a);
      return Level::Notify;
    }
  }
  const RuleDef* rule = nullptr;
  for (int r = 0; r < b.ruleCount; ++r)
    if (b.rules[r].field == field) rule = &b.rules[r];
  if (!rule) return Level::Benign;
  bool ok = true;
  int message = 0;
  ErrorArgs a;
  a.field = rule->description;
  a.file = displayName();
  switch (rule->kind) {
    case RuleKind::List: {
      std::string v = "]" + fieldio::toText(f, buf_.data()) + "[";
      ok = std::string_view(rule->list).find(v) != std::string_view::npos;
      message = 19;
      a.message = rule->text;
      break;
    }
    case RuleKind::Range: {
      double v = fieldio::toNumber(f, buf_.data());
      ok = v >= rule->low && v <= rule->high;
      message = 20;
      a.message = rule->text;
      break;
    }
    case RuleKind::Bound: {
      ok = fieldio::toInteger(f, buf_.data()) <= static_cast<std::int64_t>(rule->high);
      message = 21;
      a.message = rule->text;
      break;
    }
    case RuleKind::Exists: {
      const TableDef* other = ctx_.dictionary().find(rule->table);
      message = 18;
      a.message = rule->table;
      if (!other) {
        ok = false;
        break;
      }
      FileManager& rel = ctx_.file(*other);
      bool opened = rel.tryOpen() == Level::Benign;
      Saved s = rel.save();
      fieldio::copy(f, buf_.data(), other->baseTable().fields[rule->relatedField], rel.buffer());
      ok = opened && rel.tryFetch(rule->key) == Level::Benign;
      rel.restore(s);
      if (opened) rel.close();
      break;
    }
  }
  if (ok) return Level::Benign;
  setError(errc::InvalidRecord, "Field validation failed");
  if (handleErrors) ctx_.errors().throwMessage(message, a);
  return Level::Notify;
}

int FileManager::validateRecord(bool handleErrors) {
  const TableDef& b = base();
  for (int i = 0; i < b.fieldCount; ++i)
    if (validateField(i, handleErrors) != Level::Benign) return Level::Notify;
  return Level::Benign;
}

// ---- writing ---------------------------------------------------------------

int FileManager::insert() { return doInsert(true); }
int FileManager::tryInsert() { return doInsert(false); }

namespace {

// Binds every column of a record and its memos, from index 1.
int bindRecord(sqlite3_stmt* st, const TableDef& b, const void* buf, const std::vector<std::string>& memos) {
  const SqlShape& s = shapeOf(b);
  int idx = 1;
  for (auto& c : s.columns) fieldio::bind(st, idx++, b.fields[c.field], buf, c.element);
  for (std::size_t m = 0; m < memos.size() && m < s.memoColumns.size(); ++m) {
    std::string u = cp1252ToUtf8(memos[m]);
    sqlite3_bind_text(st, idx++, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
  }
  return idx;
}

std::string insertSql(Connection& conn, const TableDef& b, std::size_t memoCount) {
  const SqlShape& s = shapeOf(b);
  std::string cols, vals;
  for (auto& c : s.columns) {
    cols += (cols.empty() ? "" : ", ") + c.name;
    vals += vals.empty() ? "?" : ", ?";
  }
  for (std::size_t m = 0; m < memoCount && m < s.memoColumns.size(); ++m) {
    cols += ", " + s.memoColumns[m];
    vals += ", ?";
  }
  if (s.owned) {
    cols += ", \"_owner\"";
    vals += ", :owner";
  }
  return "INSERT INTO " + conn.qualified(b) + " (" + cols + ") VALUES (" + vals + ")";
}

}  // namespace

// The key whose values the record would duplicate, or -1.
static int duplicatedKey(Connection& conn, const TableDef& b, const void* buf, std::int64_t exceptRid,
                         std::int64_t owner) {
  const SqlShape& s = shapeOf(b);
  for (int k = 0; k < b.keyCount; ++k) {
    if (!b.keys[k].unique()) continue;
    std::string sql = "SELECT 1 FROM " + conn.qualified(b) + " WHERE \"_rid\"<>?1";
    for (int p = 0; p < b.keys[k].partCount; ++p)
      sql += " AND " + s.columns[s.keyColumns[k][p]].name + "=?" + std::to_string(p + 2);
    sql += s.ownerTerm();
    sqlite3_stmt* st = conn.prepare(sql);
    if (!st) continue;
    sqlite3_bind_int64(st, 1, exceptRid);
    if (int o = sqlite3_bind_parameter_index(st, ":owner")) sqlite3_bind_int64(st, o, owner);
    for (int p = 0; p < b.keys[k].partCount; ++p) fieldio::bind(st, p + 2, b.fields[b.keys[k].parts[p].field], buf);
    bool dup = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    if (dup) return k;
  }
  return -1;
}

int FileManager::doInsert(bool handle) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (validateRecord(handle) != Level::Benign) return Level::Notify;
  const TableDef& b = base();
  if (text_) {
    std::string problem;
    int code = text_->append(buf_.data(), &problem);
    if (code != errc::None) return fail(code, problem, 31, handle);
    return setError(errc::None, {});
  }
  Connection& conn = ctx_.connection();
  // An auto-increment key whose number is not given yet is numbered now.
  int autoKey = autoIncKey();
  if (autoKey >= 0) {
    const FieldDef& last = b.fields[b.keys[autoKey].parts[b.keys[autoKey].partCount - 1].field];
    if (fieldio::toInteger(last, buf_.data()) == 0) return numberAndInsert(autoKey, handle);
  }
  std::string problem;
  sqlite3_stmt* st = conn.prepare(insertSql(conn, b, memos_.size()), &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  bindRecord(st, b, buf_.data(), memos_);
  bindOwner(st);
  int rc = conn.stepWrite(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) {
    rid_ = sqlite3_last_insert_rowid(conn.handle());
    ver_ = 0;
    conn.wrote();
    return setError(errc::None, {});
  }
  if (isUniqueViolation(rc)) return duplicate(duplicatedKey(conn, b, buf_.data(), 0, ctx_.workOwner()), handle);
  return writeFailed(rc, handle);
}

int FileManager::duplicate(int key, bool handle) {
  setError(errc::DuplicateKey, kDuplicateKeyText);
  if (handle) {
    ErrorArgs a;
    a.message = keyDescription(key);
    a.file = displayName();
    ctx_.errors().throwMessage(15, a);
  }
  return Level::Notify;
}

int FileManager::writeFailed(int rc, bool handle) {
  if (Connection::isBusy(rc)) return fail(errc::Locked, kLockedText, 31, handle);
  if (isUniqueViolation(rc)) return fail(errc::DuplicateKey, kDuplicateKeyText, 31, handle);
  return fail(errc::AccessDenied, ctx_.connection().lastError(), 31, handle);
}

int FileManager::autoIncKey() const {
  const TableDef& b = base();
  int autoKey = -1;
  for (int k = 0; k < b.keyCount; ++k)
    if (b.keys[k].autoInc) autoKey = k;
  return autoKey;
}

int FileManager::primeAutoInc() {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  int autoKey = autoIncKey();
  if (autoKey < 0 || isText()) return setError(errc::None, {});
  return numberAndInsert(autoKey, true);
}

int FileManager::insertNextNumber(int key, bool handle) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (isText() || key < 0 || key >= base().keyCount) return setError(errc::InvalidRecord, "Invalid Key");
  if (validateRecord(handle) != Level::Benign) return Level::Notify;
  return numberAndInsert(key, handle);
}

int FileManager::numberAndInsert(int autoKey, bool handle) {
  const TableDef& b = base();
  Connection& conn = ctx_.connection();
  const SqlShape& s = shapeOf(b);
  const KeyDef& k = b.keys[autoKey];
  const FieldDef& last = b.fields[k.parts[k.partCount - 1].field];
  const std::int64_t given = fieldio::toInteger(last, buf_.data());
  std::string lastCol = s.columns[s.keyColumns[autoKey][k.partCount - 1]].name;
  std::string sql = "SELECT max(" + lastCol + ") FROM " + conn.qualified(b) + " WHERE 1";
  for (int p = 0; p + 1 < k.partCount; ++p)
    sql += " AND " + s.columns[s.keyColumns[autoKey][p]].name + "=?" + std::to_string(p + 1);
  sql += s.ownerTerm();
  for (;;) {
    std::string problem;
    int code = errc::Locked;
    bool retryable = true;  // the lock or the number itself: another try may succeed
    for (int attempt = 0; attempt < 3 && retryable; ++attempt) {
      bool own = !conn.inTransaction();
      if (own && conn.begin(2, &problem) != errc::None) continue;
      if (!own) conn.savepoint("autoinc");
      int rc = SQLITE_OK;
      int clash = -1;
      sqlite3_stmt* st = conn.prepare(sql, &problem);
      bool ok = st != nullptr;
      if (ok) {
        for (int p = 0; p + 1 < k.partCount; ++p) fieldio::bind(st, p + 1, b.fields[k.parts[p].field], buf_.data());
        bindOwner(st);
        std::int64_t next = (sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0) + 1;
        sqlite3_reset(st);
        ok = fieldio::fromInteger(last, buf_.data(), 0, next);
        if (!ok) {
          problem = "No number is left for the key";
          code = errc::RecordLimit;
          retryable = false;
        }
      } else {
        code = errc::AccessDenied;
        retryable = false;
      }
      if (ok) {
        sqlite3_stmt* ins = conn.prepare(insertSql(conn, b, memos_.size()), &problem);
        ok = ins != nullptr;
        if (ok) {
          bindRecord(ins, b, buf_.data(), memos_);
          bindOwner(ins);
          rc = sqlite3_step(ins);
          sqlite3_reset(ins);
          ok = rc == SQLITE_DONE;
          if (ok) {
            rid_ = sqlite3_last_insert_rowid(conn.handle());
            ver_ = 0;
          } else if (isUniqueViolation(rc)) {
            clash = duplicatedKey(conn, b, buf_.data(), 0, ctx_.workOwner());
          }
        }
      }
      if (ok) {
        if (own) ok = conn.commit(&problem) == errc::None;
        else conn.releaseSavepoint("autoinc");
      } else if (own) {
        conn.rollback();
      } else {
        conn.rollbackTo("autoinc");
      }
      conn.wrote();
      if (ok) return setError(errc::None, {});
      fieldio::fromInteger(last, buf_.data(), 0, given);
      // Another key taken already: no number can help.
      if (clash >= 0 && clash != autoKey) return duplicate(clash, handle);
      if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        if (Connection::isBusy(rc)) {
          problem = kLockedText;
        } else if (isUniqueViolation(rc)) {
          problem = kDuplicateKeyText;
        } else {
          problem = conn.lastError();
          code = errc::AccessDenied;
          retryable = false;
        }
      }
      if (!own) break;  // inside the caller's transaction another try cannot help
    }
    setError(code, problem);
    if (!handle) return Level::Notify;
    ErrorArgs a;
    a.file = displayName();
    a.key = k.description;
    a.errorText = problem;
    // "Try Again?": only a failure that another try may mend is tried again.
    if (ctx_.errors().throwMessage(38, a) != Level::Benign || !retryable || conn.inTransaction()) return Level::Notify;
  }
}

int FileManager::firstOrDefault(const std::function<void(FileManager&)>& defaults) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (isText()) return setError(errc::InvalidRecord, "A text file has no single record");
  set(-1);
  if (next() == Level::Benign) return Level::Benign;
  // Empty: add the defaults under the write lock, after looking again, so
  // that two stations starting together never add two records.
  Connection& conn = ctx_.connection();
  bool own = !conn.inTransaction();
  std::string problem;
  if (own && conn.begin(5, &problem) != errc::None) return setError(errc::Locked, problem);
  if (records() == 0) {
    primeRecord();
    defaults(*this);
    if (doInsert(false) != Level::Benign) {
      if (own) conn.rollback();
      return Level::Notify;
    }
  }
  if (own && conn.commit(&problem) != errc::None) return setError(errc::AccessDenied, problem);
  set(-1);
  return next();
}

int FileManager::update() { return doUpdate(true); }
int FileManager::tryUpdate() { return doUpdate(false); }

int FileManager::doUpdate(bool handle) {
  if (writable() != Level::Benign) return Level::Notify;
  if (validateRecord(handle) != Level::Benign) return Level::Notify;
  const TableDef& b = base();
  Connection& conn = ctx_.connection();
  const SqlShape& s = shapeOf(b);
  std::string sets;
  for (auto& c : s.columns) sets += (sets.empty() ? "" : ", ") + c.name + "=?";
  for (std::size_t m = 0; m < memos_.size() && m < s.memoColumns.size(); ++m) sets += ", " + s.memoColumns[m] + "=?";
  std::string sql = "UPDATE " + conn.qualified(b) + " SET " + sets + ", \"_ver\"=\"_ver\"+1 WHERE \"_rid\"=? AND \"_ver\"=?";
  std::string problem;
  sqlite3_stmt* st = conn.prepare(sql, &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  int idx = bindRecord(st, b, buf_.data(), memos_);
  sqlite3_bind_int64(st, idx++, rid_);
  sqlite3_bind_int64(st, idx, ver_);
  int rc = conn.stepWrite(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) {
    conn.wrote();
    if (sqlite3_changes(conn.handle()) == 0) return fail(errc::RecordChanged, "Record Changed By Another Station", 7, handle);
    ++ver_;
    return setError(errc::None, {});
  }
  return writeFailed(rc, handle);
}

int FileManager::deleteRecord() { return doDelete(true); }
int FileManager::tryDeleteRecord() { return doDelete(false); }

int FileManager::doDelete(bool handle) {
  if (writable() != Level::Benign) return Level::Notify;
  if (RelationEngine::hasDependants(ctx_.dictionary(), base())) return RelationEngine(ctx_).remove(*this, handle);
  Connection& conn = ctx_.connection();
  std::string problem;
  sqlite3_stmt* st = conn.prepare("DELETE FROM " + conn.qualified(base()) + " WHERE \"_rid\"=?1 AND \"_ver\"=?2", &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  sqlite3_bind_int64(st, 1, rid_);
  sqlite3_bind_int64(st, 2, ver_);
  int rc = conn.stepWrite(st);
  sqlite3_reset(st);
  conn.wrote();
  if (rc != SQLITE_DONE) return writeFailed(rc, false);
  if (sqlite3_changes(conn.handle()) == 0) return fail(errc::RecordChanged, "Record Changed By Another Station", 7, handle);
  rid_ = 0;
  ver_ = 0;
  return setError(errc::None, {});
}

// ---- buffers ---------------------------------------------------------------

FileManager::Saved FileManager::save() const {
  Saved s;
  s.buffer.assign(buf_.begin(), buf_.end());
  s.memos = memos_;
  s.rid = rid_;
  s.ver = ver_;
  return s;
}

void FileManager::restore(const Saved& s) {
  if (s.buffer.size() == buf_.size()) std::memcpy(buf_.data(), s.buffer.data(), buf_.size());
  memos_ = s.memos;
  rid_ = s.rid;
  ver_ = s.ver;
}

std::string FileManager::memo(int index) const {
  return index >= 0 && index < static_cast<int>(memos_.size()) ? memos_[index] : std::string();
}

void FileManager::setMemo(int index, std::string_view text) {
  if (index < 0 || index >= static_cast<int>(memos_.size())) return;
  std::size_t max = def_.memos[index].size;
  memos_[index] = std::string(text.substr(0, std::min(text.size(), max)));
}

std::string FileManager::fieldText(int field, int element) const {
  const TableDef& b = base();
  if (field < 0 || field >= b.fieldCount) return {};
  return fieldio::toText(b.fields[field], buf_.data(), element);
}

bool FileManager::setFieldText(int field, std::string_view text, int element, std::string* problem) {
  const TableDef& b = base();
  if (field < 0 || field >= b.fieldCount || element < 0 || element >= b.fields[field].elements) {
    if (problem) *problem = "no such field";
    return false;
  }
  return fieldio::fromText(b.fields[field], buf_.data(), element, text, problem);
}

}  // namespace kvr
