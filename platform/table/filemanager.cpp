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
#include "table/rowio.h"
#include "table/storedshape.h"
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

}  // namespace

void setExclusiveWorkTables(bool on) {
  exclusiveWorkTables = on;
}

// The reading position of a file manager: the key values and the row
// identity of the record read last. No statement stays running between two
// calls (a running statement would hold the database's read snapshot, and the
// next write of the context could then not wait for its lock): each read
// seeks again from the position and takes a few records ahead, which are
// dropped as soon as the context writes or the direction changes.
struct FileManager::Row {
  std::int64_t rid = 0, ver = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> memos;
};

const StoredShape& FileManager::shape() {
  return shapeOf(base());
}

struct FileManager::Cursor {
  int key = -1;
  int fixed = 0;                       // components fixed by setRange
  std::vector<std::uint8_t> rangeBuf;  // values of the fixed components
  bool havePos = false;                // a position to read after
  std::vector<std::uint8_t> posBuf;    // key values of the position
  std::int64_t posRid = 0;
  // The position is the record read ahead at this index (kept there until
  // the next seek overwrites it), else posBuf.
  static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
  std::size_t posSlot = kNoSlot;
  bool forward = true;
  // Records read ahead, in reading order, decoded straight into buffers that
  // are reused from one seek to the next: the records one after the other,
  // their identities, change counters and memos.
  std::vector<std::uint8_t> aheadBytes;
  std::vector<std::int64_t> aheadRid, aheadVer;
  std::vector<std::vector<std::string>> aheadMemos;
  std::size_t aheadCount = 0, aheadNext = 0;
  std::size_t batch = 0;     // records to take on the next seek
  std::uint64_t writes = 0;  // the connection's writes when read ahead
  // The statement of each kind of seek (key, fixed components, from a
  // position, forwards) with what it binds.
  struct Plan {
    Statement* st = nullptr;
    std::vector<ScanParam> binds;
  };
  std::map<std::array<int, 4>, Plan> plans;
  void drop() {
    aheadCount = aheadNext = 0;
    batch = 0;
  }
  // Room for `rows` records read ahead.
  void reserve(std::size_t rows, std::size_t size, std::size_t memos) {
    if (aheadRid.size() >= rows) return;
    aheadBytes.resize(rows * size);
    aheadRid.resize(rows);
    aheadVer.resize(rows);
    aheadMemos.resize(rows, std::vector<std::string>(memos));
  }
  std::uint8_t* slot(std::size_t i, std::size_t size) { return aheadBytes.data() + i * size; }
  // Copies the position out of the records read ahead before a seek
  // overwrites them.
  void keepPosition(std::size_t size) {
    if (posSlot == kNoSlot) return;
    posBuf.assign(slot(posSlot, size), slot(posSlot, size) + size);
    posSlot = kNoSlot;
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

int FileManager::setError(int code, std::string_view text) {
  errorCode_ = code;
  errorText_.assign(text);
  return code == errc::None ? Level::Benign : Level::Notify;
}

int FileManager::fail(int code, std::string_view text, int message, bool handle) {
  setError(code, text);
  if (handle) {
    ErrorArgs a;
    a.file = displayName();
    a.errorText = errorText_;
    a.errorCode = code;
    ctx_.errors().throwMessage(message, a);
  }
  return Level::Notify;
}

void FileManager::bindOwner(Statement& st) const {
  st.bindOwner(ctx_.workOwner());
}

int FileManager::damaged(bool handle) {
  setError(errc::Damaged, kDamagedText);
  if (handle) {
    ErrorArgs a;
    a.file = displayName();
    a.errorText = errorText_;
    a.errorCode = errc::Damaged;
    ctx_.errors().throwMessage(31, a);
  }
  return Level::Notify;
}

int FileManager::writable() {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (isText()) return setError(errc::InvalidRecord, "A text file is not changed in place");
  if (rid_ == 0) return setError(errc::RecordNotAvailable, "Record Not Available");
  return Level::Benign;
}

int FileManager::open() {
  return doOpen(true);
}
int FileManager::tryOpen() {
  return doOpen(false);
}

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
  const StoredShape& shape = this->shape();
  if (shape.sealed && !rowio::checkOwnerKey(conn, &problem)) return failOpen(errc::AccessDenied, problem);
  int code = conn.prepareTable(shape.table, b.create, &problem);
  if (code == errc::CreateFailed) return fail(code, problem, 12, handle);
  if (code != errc::None) return failOpen(code, problem);
  if (conn.readOnly(shape.table) && handle) {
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
    if ((h.exclusive && h.exclusive != &ctx_) || (denyAll && others))
      return failOpen(errc::AccessDenied, "Access Denied");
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

int FileManager::lineNumber() const {
  return text_ ? text_->lineNumber() : 0;
}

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

// Orders two records by a key's components (then by their row identities):
// texts by the bytes of their right-trimmed values, numbers by value, as
// the back-end orders them.
int compareKey(const TableDef& b, int key, int from, const void* x, std::int64_t xr, const void* y, std::int64_t yr) {
  const KeyDef& k = b.keys[key];
  for (int p = from; p < k.partCount; ++p) {
    const FieldDef& f = b.fields[k.parts[p].field];
    int c = 0;
    if (fieldio::isText(f)) {
      std::string l = cp1252ToUtf8(fieldio::toText(f, x)), r = cp1252ToUtf8(fieldio::toText(f, y));
      c = l < r ? -1 : l > r ? 1 : 0;
    } else if (fieldio::isReal(f)) {
      double l = fieldio::toNumber(f, x), r = fieldio::toNumber(f, y);
      c = l < r ? -1 : l > r ? 1 : 0;
    } else {
      std::int64_t l = fieldio::toInteger(f, x), r = fieldio::toInteger(f, y);
      if (f.type == FieldType::Decimal) {
        std::memcpy(&l, fieldio::at(f, x), sizeof l);
        std::memcpy(&r, fieldio::at(f, y), sizeof r);
      }
      c = l < r ? -1 : l > r ? 1 : 0;
    }
    if (c) return k.parts[p].descending ? -c : c;
  }
  return xr < yr ? -1 : xr > yr ? 1 : 0;
}

}  // namespace

int FileManager::fetch(int key) {
  return doFetch(key, true);
}
int FileManager::tryFetch(int key) {
  return doFetch(key, false);
}

int FileManager::doFetch(int key, bool handle) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  const TableDef& b = base();
  if (isText() || key < 0 || key >= b.keyCount) return setError(errc::InvalidRecord, "Invalid Key");
  const StoredShape& s = shape();
  const KeyDef& k = b.keys[key];
  if (!s.keyStored[key]) {
    // A key with sealed components: found among the rows of its clear ones.
    std::vector<Row> rows;
    int code = sealedRows(key, k.partCount, buf_.data(), rows);
    if (code == errc::Damaged) return damaged(handle);
    if (code != errc::None) return Level::Notify;
    if (rows.empty()) return setError(errc::RecordNotFound, "Record Not Found");
    std::memcpy(buf_.data(), rows.front().bytes.data(), buf_.size());
    memos_ = std::move(rows.front().memos);
    rid_ = rows.front().rid;
    ver_ = rows.front().ver;
    return setError(errc::None, {});
  }
  Connection& conn = ctx_.connection();
  std::string problem;
  Statement* st = conn.fetch(s.table, key, &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  Finish done(st);
  for (int p = 0; p < k.partCount; ++p) fieldio::bind(*st, p + 1, b.fields[k.parts[p].field], buf_.data());
  bindOwner(*st);
  Step rc = st->step();
  if (rc == Step::Row) {
    if (s.sealed) {
      // A damaged record leaves the buffer as it was.
      std::vector<std::uint8_t> row(buf_);
      std::vector<std::string> memos(memos_.size());
      if (!rowio::read(*st, b, s, row.data(), &memos)) return damaged(handle);
      std::memcpy(buf_.data(), row.data(), buf_.size());
      memos_ = std::move(memos);
    } else {
      rowio::read(*st, b, s, buf_.data(), &memos_);
    }
    rid_ = st->columnInt(0);
    ver_ = st->columnInt(1);
    return setError(errc::None, {});
  }
  if (rc != Step::Done) return setError(errc::AccessDenied, conn.lastError());
  return setError(errc::RecordNotFound, "Record Not Found");
}

int FileManager::sealedRows(int key, int parts, const void* values, std::vector<Row>& rows) {
  const TableDef& b = base();
  const StoredShape& s = shape();
  std::vector<int> cols;
  std::vector<const FieldDef*> fields;
  for (int p = 0; p < parts; ++p)
    if (s.keyColumns[key][p] >= 0) {
      cols.push_back(s.keyColumns[key][p]);
      fields.push_back(&b.fields[b.keys[key].parts[p].field]);
    }
  Connection& conn = ctx_.connection();
  std::string problem;
  Statement* st = conn.matching(s.table, cols, false, &problem);
  if (!st) return setError(errc::AccessDenied, problem), errc::AccessDenied;
  Finish done(st);
  for (std::size_t i = 0; i < fields.size(); ++i) fieldio::bind(*st, static_cast<int>(i) + 1, *fields[i], values);
  bindOwner(*st);
  Step rc;
  while ((rc = st->step()) == Step::Row) {
    Row r;
    r.rid = st->columnInt(0);
    r.ver = st->columnInt(1);
    r.bytes.assign(buf_.size(), 0);
    fieldio::clear(b, r.bytes.data());
    r.memos.assign(memos_.size(), std::string());
    if (!rowio::read(*st, b, s, r.bytes.data(), &r.memos)) return setError(errc::Damaged, kDamagedText), errc::Damaged;
    bool match = true;
    for (int p = 0; p < parts && match; ++p)
      match = fieldio::same(b.fields[b.keys[key].parts[p].field], r.bytes.data(), values);
    if (match) rows.push_back(std::move(r));
  }
  if (rc != Step::Done) return setError(errc::AccessDenied, conn.lastError()), errc::AccessDenied;
  std::sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
    return compareKey(b, key, 0, x.bytes.data(), x.rid, y.bytes.data(), y.rid) < 0;
  });
  return errc::None;
}

void FileManager::set(int key) {
  useFile();
  resetCursor();
  if (!cursor_) cursor_ = std::make_unique<Cursor>();
  cursor_->key = key;
  cursor_->fixed = 0;
  cursor_->havePos = false;
  cursor_->posSlot = Cursor::kNoSlot;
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

int FileManager::next() {
  return step(true);
}
int FileManager::previous() {
  return step(false);
}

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
  std::size_t i = c.aheadNext++;
  std::memcpy(buf_.data(), c.slot(i, buf_.size()), buf_.size());
  if (!memos_.empty()) memos_ = c.aheadMemos[i];
  rid_ = c.aheadRid[i];
  ver_ = c.aheadVer[i];
  c.havePos = true;
  c.posSlot = i;
  c.posRid = rid_;
  return setError(errc::None, {});
}

int FileManager::readAhead(bool forward) {
  Cursor& c = *cursor_;
  Connection& conn = ctx_.connection();
  const TableDef& b = base();
  c.aheadCount = c.aheadNext = 0;
  const StoredShape& s = shape();
  if (c.key >= 0 && c.key < b.keyCount && !s.keyStored[c.key]) return readSealedAhead(forward);
  Cursor::Plan& plan = c.plans[{c.key, c.fixed, c.havePos ? 1 : 0, forward ? 1 : 0}];
  std::string problem;
  if (!plan.st) {
    ScanSpec spec;
    spec.key = c.key;
    spec.fixed = c.fixed;
    spec.fromPosition = c.havePos;
    spec.forward = forward;
    plan.st = conn.scan(s.table, spec, &plan.binds, &problem);
    if (!plan.st) return setError(errc::AccessDenied, problem), errc::AccessDenied;
  }
  Statement& st = *plan.st;
  Finish done(&st);
  const std::size_t size = buf_.size();
  c.keepPosition(size);
  // Read backwards from values set with setFrom: the records with those
  // values come first.
  std::int64_t posRid = c.posRid == 0 && !forward ? INT64_MAX : c.posRid;
  if (!c.havePos) c.posBuf.assign(size, 0);
  int idx = 1;
  for (const ScanParam& p : plan.binds) {
    if (p.column < 0)
      st.bindInt(idx++, posRid);
    else {
      const auto& sc = s.columns[p.column];
      fieldio::bind(st, idx++, b.fields[sc.field], p.fromRange ? c.rangeBuf.data() : c.posBuf.data(), sc.element);
    }
  }
  bindOwner(st);
  // A few records first, more once the caller reads on (up to about 256 KB
  // of records at a time).
  const std::size_t most = std::clamp<std::size_t>(256 * 1024 / std::max<std::size_t>(size, 1), 64, 1024);
  c.batch = c.batch == 0 ? 16 : std::min(c.batch * 4, most);
  st.bindLimit(static_cast<std::int64_t>(c.batch));
  Step rc;
  bool bad = false;
  c.reserve(c.batch, size, memos_.size());
  while ((rc = st.step()) == Step::Row) {
    std::size_t i = c.aheadCount;
    std::uint8_t* row = c.slot(i, size);
    c.aheadRid[i] = st.columnInt(0);
    c.aheadVer[i] = st.columnInt(1);
    std::memcpy(row, buf_.data(), size);
    if (!rowio::read(st, b, s, row, memos_.empty() ? nullptr : &c.aheadMemos[i])) {
      bad = true;
      break;
    }
    ++c.aheadCount;
  }
  if (bad || rc != Step::Done) {
    problem = conn.lastError();
    c.drop();
    if (bad) return setError(errc::Damaged, kDamagedText), errc::Damaged;
    return setError(errc::AccessDenied, problem), errc::AccessDenied;
  }
  c.forward = forward;
  c.writes = conn.writes();
  return errc::None;
}

int FileManager::readSealedAhead(bool forward) {
  // Every record of the range after the position, in key order: a key with
  // sealed components is ordered here, not by the back-end (the tables under
  // the owner password are small).
  Cursor& c = *cursor_;
  const TableDef& b = base();
  std::vector<Row> rows;
  if (c.batch > 0) {
    c.drop();  // read completely before: this is the end
    c.batch = 1;
    return errc::None;
  }
  int code = sealedRows(c.key, c.fixed, c.rangeBuf.empty() ? buf_.data() : c.rangeBuf.data(), rows);
  if (code != errc::None) return code;
  if (!forward) std::reverse(rows.begin(), rows.end());
  std::int64_t posRid = c.posRid == 0 && !forward ? INT64_MAX : c.posRid;
  const std::size_t size = buf_.size();
  c.keepPosition(size);
  c.reserve(rows.size(), size, memos_.size());
  c.aheadCount = 0;
  for (auto& r : rows) {
    if (c.havePos) {
      int cmp = compareKey(b, c.key, c.fixed, r.bytes.data(), r.rid, c.posBuf.data(), posRid);
      if (forward ? cmp <= 0 : cmp >= 0) continue;
    }
    std::size_t i = c.aheadCount++;
    std::memcpy(c.slot(i, size), r.bytes.data(), size);
    c.aheadRid[i] = r.rid;
    c.aheadVer[i] = r.ver;
    c.aheadMemos[i] = std::move(r.memos);
  }
  c.batch = 1;
  c.forward = forward;
  c.writes = ctx_.connection().writes();
  return errc::None;
}

std::int64_t FileManager::records() {
  useFile();
  if (text_) return text_->count();
  if (!isOpen() || isText()) return 0;
  Statement* st = ctx_.connection().count(shape().table, nullptr);
  if (!st) return 0;
  Finish done(st);
  bindOwner(*st);
  return st->step() == Step::Row ? st->columnInt(0) : 0;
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
  const char* detail = rule->text;  // the message's arguments are built only to show it
  switch (rule->kind) {
    case RuleKind::List: {
      std::string v = "]" + fieldio::toText(f, buf_.data()) + "[";
      ok = std::string_view(rule->list).find(v) != std::string_view::npos;
      message = 19;
      break;
    }
    case RuleKind::Range: {
      double v = fieldio::toNumber(f, buf_.data());
      ok = v >= rule->low && v <= rule->high;
      message = 20;
      break;
    }
    case RuleKind::Bound: {
      ok = fieldio::toInteger(f, buf_.data()) <= static_cast<std::int64_t>(rule->high);
      message = 21;
      break;
    }
    case RuleKind::Exists: {
      const TableDef* other = ctx_.dictionary().find(rule->table);
      message = 18;
      detail = rule->table;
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
  if (handleErrors) {
    ErrorArgs a;
    a.field = rule->description;
    a.file = displayName();
    a.message = detail;
    ctx_.errors().throwMessage(message, a);
  }
  return Level::Notify;
}

int FileManager::validateRecord(bool handleErrors) {
  const TableDef& b = base();
  for (int i = 0; i < b.fieldCount; ++i)
    if (validateField(i, handleErrors) != Level::Benign) return Level::Notify;
  return Level::Benign;
}

// ---- writing ---------------------------------------------------------------

int FileManager::insert() {
  return doInsert(true);
}
int FileManager::tryInsert() {
  return doInsert(false);
}

// The key whose values the record would duplicate, or -1.
static int duplicatedKey(Connection& conn, const TableDef& b, const void* buf, std::int64_t exceptRid,
                         std::int64_t owner) {
  const StoredShape& s = shapeOf(b);
  for (int k = 0; k < b.keyCount; ++k) {
    if (!b.keys[k].unique() || !s.keyStored[k]) continue;
    Statement* st = conn.duplicate(s.table, k, nullptr);
    if (!st) continue;
    Finish done(st);
    st->bindInt(1, exceptRid);
    st->bindOwner(owner);
    for (int p = 0; p < b.keys[k].partCount; ++p) fieldio::bind(*st, p + 2, b.fields[b.keys[k].parts[p].field], buf);
    if (st->step() == Step::Row) return k;
  }
  return -1;
}

template <class Write>
int FileManager::underLookupRules(bool handle, Write write) {
  const TableDef& b = base();
  std::vector<int> lookups;
  for (int r = 0; r < b.ruleCount; ++r)
    if (b.rules[r].kind == RuleKind::Exists) lookups.push_back(b.rules[r].field);
  if (lookups.empty()) return write();
  Connection& conn = ctx_.connection();
  bool own = !conn.inTransaction();
  std::string problem;
  if (own) {
    // The related tables are reached before the lock: no database is
    // attached inside a transaction.
    for (int r = 0; r < b.ruleCount; ++r) {
      if (b.rules[r].kind != RuleKind::Exists) continue;
      const TableDef* other = ctx_.dictionary().find(b.rules[r].table);
      if (!other) continue;
      FileManager& rel = ctx_.file(*other);
      if (rel.tryOpen() == Level::Benign) rel.close();
    }
    if (conn.begin(Connection::kWriteWaitMs / 1000, &problem) != errc::None)
      return fail(errc::Locked, problem, 31, handle);
  }
  for (int field : lookups) {
    if (validateField(field, false) == Level::Benign) continue;
    // The related record went since the record was checked.
    if (own) conn.rollback();
    if (validateField(field, handle) == Level::Benign) setError(errc::InvalidRecord, "Field validation failed");
    return Level::Notify;
  }
  int result = write();
  if (!own) return result;
  if (result != Level::Benign) {
    conn.rollback();
    return result;
  }
  if (conn.commit(&problem) != errc::None) return fail(errc::AccessDenied, problem, 31, handle);
  return result;
}

int FileManager::doInsert(bool handle) {
  useFile();
  if (!isOpen()) return setError(errc::FileNotOpen, "File Not Open");
  if (validateRecord(handle) != Level::Benign) return Level::Notify;
  if (text_) {
    std::string problem;
    int code = text_->append(buf_.data(), &problem);
    if (code != errc::None) return fail(code, problem, 31, handle);
    return setError(errc::None, {});
  }
  return underLookupRules(handle, [&] { return writeInsert(handle); });
}

int FileManager::writeInsert(bool handle) {
  const TableDef& b = base();
  Connection& conn = ctx_.connection();
  // An auto-increment key whose number is not given yet is numbered now.
  int autoKey = autoIncKey();
  if (autoKey >= 0) {
    const FieldDef& last = b.fields[b.keys[autoKey].parts[b.keys[autoKey].partCount - 1].field];
    if (fieldio::toInteger(last, buf_.data()) == 0) return numberAndInsert(autoKey, handle);
  }
  std::string problem;
  const StoredShape& s = shape();
  Statement* st = conn.insert(s.table, &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  Step rc;
  {
    Finish done(st);
    if (!rowio::bind(*st, 1, b, s, buf_.data(), memos_, &problem)) return fail(errc::AccessDenied, problem, 31, handle);
    bindOwner(*st);
    rc = conn.stepWrite(*st);
  }
  if (rc == Step::Done) {
    rid_ = conn.insertedIdentity();
    ver_ = 0;
    conn.wrote();
    return setError(errc::None, {});
  }
  if (rc == Step::Duplicate) return duplicate(duplicatedKey(conn, b, buf_.data(), 0, ctx_.workOwner()), handle);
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

int FileManager::writeFailed(Step rc, bool handle) {
  if (rc == Step::Busy) return fail(errc::Locked, kLockedText, 31, handle);
  if (rc == Step::Duplicate) return fail(errc::DuplicateKey, kDuplicateKeyText, 31, handle);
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
  const StoredShape& s = shape();
  const KeyDef& k = b.keys[autoKey];
  const FieldDef& last = b.fields[k.parts[k.partCount - 1].field];
  const std::int64_t given = fieldio::toInteger(last, buf_.data());
  for (int offer = 1;; ++offer) {
    std::string problem;
    int code = errc::Locked;
    bool retryable = true;  // the lock or the number itself: another try may succeed
    for (int attempt = 0; attempt < 3 && retryable; ++attempt) {
      bool own = !conn.inTransaction();
      if (own && conn.begin(2, &problem) != errc::None) continue;
      if (!own) conn.savepoint("autoinc");
      Step rc = Step::Done;
      bool stepped = false;
      int clash = -1;
      Statement* st = s.keyStored[autoKey] ? conn.highest(s.table, autoKey, &problem) : nullptr;
      if (!st && problem.empty()) problem = "The key cannot be numbered";
      bool ok = st != nullptr;
      if (ok) {
        Finish done(st);
        for (int p = 0; p + 1 < k.partCount; ++p) fieldio::bind(*st, p + 1, b.fields[k.parts[p].field], buf_.data());
        bindOwner(*st);
        std::int64_t next = (st->step() == Step::Row ? st->columnInt(0) : 0) + 1;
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
        Statement* ins = conn.insert(s.table, &problem);
        ok = ins != nullptr;
        if (ok) {
          Finish done(ins);
          ok = rowio::bind(*ins, 1, b, s, buf_.data(), memos_, &problem) != 0;
          if (!ok) {
            code = errc::AccessDenied;
            retryable = false;
          } else {
            bindOwner(*ins);
            rc = ins->step();
            stepped = true;
            ok = rc == Step::Done;
          }
        }
        if (ok) {
          rid_ = conn.insertedIdentity();
          ver_ = 0;
        } else if (stepped && rc == Step::Duplicate) {
          clash = duplicatedKey(conn, b, buf_.data(), 0, ctx_.workOwner());
        }
      }
      if (ok) {
        if (own)
          ok = conn.commit(&problem) == errc::None;
        else
          conn.releaseSavepoint("autoinc");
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
      if (stepped && rc != Step::Done) {
        if (rc == Step::Busy) {
          problem = kLockedText;
        } else if (rc == Step::Duplicate) {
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
    if (ctx_.errors().throwMessage(38, a) != Level::Benign || !retryable || conn.inTransaction() ||
        offer >= kNumberingOffers)
      return Level::Notify;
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

int FileManager::update() {
  return doUpdate(true);
}
int FileManager::tryUpdate() {
  return doUpdate(false);
}

int FileManager::doUpdate(bool handle) {
  if (writable() != Level::Benign) return Level::Notify;
  if (validateRecord(handle) != Level::Benign) return Level::Notify;
  return underLookupRules(handle, [&] { return writeUpdate(handle); });
}

int FileManager::writeUpdate(bool handle) {
  const TableDef& b = base();
  Connection& conn = ctx_.connection();
  std::string problem;
  const StoredShape& s = shape();
  Statement* st = conn.update(s.table, true, &problem);
  if (!st) return setError(errc::AccessDenied, problem);
  Step rc;
  {
    Finish done(st);
    int idx = rowio::bind(*st, 1, b, s, buf_.data(), memos_, &problem);
    if (!idx) return fail(errc::AccessDenied, problem, 31, handle);
    st->bindInt(idx++, rid_);
    st->bindInt(idx, ver_);
    rc = conn.stepWrite(*st);
  }
  if (rc == Step::Done) {
    conn.wrote();
    if (!conn.changed()) return fail(errc::RecordChanged, "Record Changed By Another Station", 7, handle);
    ++ver_;
    return setError(errc::None, {});
  }
  return writeFailed(rc, handle);
}

int FileManager::deleteRecord() {
  return doDelete(true);
}
int FileManager::tryDeleteRecord() {
  return doDelete(false);
}

int FileManager::doDelete(bool handle) {
  if (writable() != Level::Benign) return Level::Notify;
  if (RelationEngine::hasDependants(ctx_.dictionary(), base())) return RelationEngine(ctx_).remove(*this, handle);
  Connection& conn = ctx_.connection();
  std::string problem;
  Statement* st = conn.remove(shape().table, true, &problem);
  if (!st) return fail(errc::AccessDenied, problem, 31, handle);
  Step rc;
  {
    Finish done(st);
    st->bindInt(1, rid_);
    st->bindInt(2, ver_);
    rc = conn.stepWrite(*st);
  }
  conn.wrote();
  if (rc != Step::Done) return writeFailed(rc, handle);
  if (!conn.changed()) return fail(errc::RecordChanged, "Record Changed By Another Station", 7, handle);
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
