#include "ui/browsemodel.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

#include "core/text.h"
#include "table/fieldio.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::ui {

namespace {

// The Windows-1252 character whose stored (UTF-8) form sorts last.
char highestTextByte() {
  static const char best = [] {
    unsigned char b = 0xFF;
    std::string top = kvr::cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    for (int c = 0x20; c <= 0xFF; ++c) {
      std::string u = kvr::cp1252ToUtf8(std::string(1, static_cast<char>(c)));
      if (std::lexicographical_compare(top.begin(), top.end(), u.begin(), u.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
          })) {
        top = u;
        b = static_cast<unsigned char>(c);
      }
    }
    return static_cast<char>(b);
  }();
  return best;
}

template <class T>
void put(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Gives a field the lowest or highest value it can hold.
void setExtreme(const kvr::FieldDef& f, void* buf, bool high) {
  void* p = kvr::fieldio::at(f, buf, 0);
  switch (f.type) {
    case kvr::FieldType::String:
      if (high)
        std::memset(p, highestTextByte(), f.length);
      else
        std::memset(p, ' ', f.length);
      break;
    case kvr::FieldType::CString:
    case kvr::FieldType::PString:
      std::memset(p, 0, f.length);
      if (high && f.length > 1) std::memset(p, highestTextByte(), f.length - 1u);
      break;
    case kvr::FieldType::Byte:
      put<std::uint8_t>(p, high ? 255 : 0);
      break;
    case kvr::FieldType::Short:
      put<std::int16_t>(p, high ? INT16_MAX : INT16_MIN);
      break;
    case kvr::FieldType::UShort:
      put<std::uint16_t>(p, high ? UINT16_MAX : 0);
      break;
    case kvr::FieldType::Long:
      put<std::int32_t>(p, high ? INT32_MAX : INT32_MIN);
      break;
    case kvr::FieldType::ULong:
      put<std::uint32_t>(p, high ? UINT32_MAX : 0);
      break;
    case kvr::FieldType::Date:
    case kvr::FieldType::Time:
      put<std::int32_t>(p, high ? INT32_MAX : 0);
      break;
    case kvr::FieldType::SReal:
      put<float>(p, high ? FLT_MAX : -FLT_MAX);
      break;
    case kvr::FieldType::Real:
      put<double>(p, high ? DBL_MAX : -DBL_MAX);
      break;
    case kvr::FieldType::Decimal: {
      int digits = std::min(2 * f.length - 1, 18);
      std::int64_t max = 1;
      for (int i = 0; i < digits; ++i) max *= 10;
      --max;
      put<std::int64_t>(p, high ? max : -max);
      break;
    }
  }
}

}  // namespace

// ---- RowView -----------------------------------------------------------------

const kvr::FileManager& RowView::primary() const {
  return model_.rd();
}

const kvr::FileManager& RowView::file(const kvr::TableDef& table) const {
  return model_.reader_->file(table);
}

bool RowView::matched(const kvr::TableDef& joined) const {
  const auto& joins = model_.joins_;
  for (std::size_t j = 0; j < joins.size(); ++j)
    if (joins[j].table == &joined) return model_.reader_->file(joined).currentRid() != 0;
  return true;
}

std::string RowView::text(FieldRef f) const {
  const kvr::TableDef& t = f.table ? *f.table : model_.primary_;
  if (f.table && !matched(t)) return {};
  return file(t).fieldText(f.field, f.element);
}

std::int64_t RowView::integer(FieldRef f) const {
  const kvr::TableDef& t = f.table ? *f.table : model_.primary_;
  if (f.table && !matched(t)) return 0;
  const kvr::FileManager& fm = file(t);
  const kvr::TableDef& b = fm.base();
  if (f.field < 0 || f.field >= b.fieldCount) return 0;
  return kvr::fieldio::toInteger(b.fields[f.field], fm.buffer(), f.element);
}

// ---- BrowseModel -----------------------------------------------------------------

BrowseModel::BrowseModel(kvr::Context& context, const kvr::TableDef& primary, QObject* parent)
    : QAbstractTableModel(parent),
      ctx_(context),
      primary_(primary),
      reader_(std::make_unique<kvr::Context>(context.dictionary(), &context.errors())) {
  reader_->procedure = context.procedure;
  // The rows of the run's work tables belong to the procedure that wrote
  // them; the reader reads the procedure's rows.
  reader_->shareWorkWith(context);
  if (primary.baseTable().keyCount == 0) key_ = -1;
}

BrowseModel::~BrowseModel() {
  close();
}

kvr::FileManager& BrowseModel::rd() const {
  return reader_->file(primary_);
}

int BrowseModel::addJoin(JoinDef join) {
  joins_.push_back(std::move(join));
  return static_cast<int>(joins_.size()) - 1;
}

int BrowseModel::addColumn(ColumnDef column) {
  beginInsertColumns({}, columns(), columns());
  columns_.push_back(std::move(column));
  endInsertColumns();
  return columns() - 1;
}

void BrowseModel::setOrder(int key, int rangeParts, bool reversed) {
  const kvr::TableDef& b = primary_.baseTable();
  key_ = key >= 0 && key < b.keyCount ? key : -1;
  const int parts = key_ >= 0 ? b.keys[key_].partCount : 0;
  rangeParts_ = std::clamp(rangeParts, 0, parts);
  reversed_ = reversed;
  readerAt_ = ReaderAt::Unknown;
}

void BrowseModel::setPageSize(int rows) {
  pageSize_ = std::max(rows, 4);
  maxRows_ = pageSize_ * 4;
}

bool BrowseModel::open() {
  if (opened_) return true;
  reader_->procedure = ctx_.procedure;
  kvr::FileManager& p = rd();
  p.setOpenMode(kvr::kOpenReadWriteDenyNone);
  if (p.tryOpen() != kvr::Level::Benign) {
    error_ = p.errorText();
    return false;
  }
  for (const JoinDef& j : joins_) {
    kvr::FileManager& f = reader_->file(*j.table);
    f.setOpenMode(kvr::kOpenReadWriteDenyNone);
    if (f.tryOpen() != kvr::Level::Benign) {
      error_ = f.errorText();
      for (const JoinDef& k : joins_) {
        if (&k == &j) break;
        reader_->file(*k.table).close();
      }
      p.close();
      return false;
    }
  }
  opened_ = true;
  return true;
}

void BrowseModel::close() {
  if (!opened_) return;
  for (const JoinDef& j : joins_) reader_->file(*j.table).close();
  rd().close();
  opened_ = false;
}

int BrowseModel::uniqueKey() const {
  const kvr::TableDef& b = primary_.baseTable();
  for (int k = 0; k < b.keyCount; ++k)
    if (b.keys[k].unique()) return k;
  return -1;
}

bool BrowseModel::sameKey(const void* a, const void* b) const {
  if (key_ < 0) return true;
  const kvr::TableDef& t = primary_.baseTable();
  const kvr::KeyDef& k = t.keys[key_];
  for (int p = 0; p < k.partCount; ++p)
    if (!kvr::fieldio::same(t.fields[k.parts[p].field], a, b)) return false;
  return true;
}

void BrowseModel::fillExtremes(void* buffer, int fromPart, bool high) const {
  if (key_ < 0) return;
  const kvr::TableDef& t = primary_.baseTable();
  const kvr::KeyDef& k = t.keys[key_];
  for (int p = fromPart; p < k.partCount; ++p)
    setExtreme(t.fields[k.parts[p].field], buffer, high != k.parts[p].descending);
}

int BrowseModel::stepReader(bool modelForward) {
  ++stats_.recordsRead;
  return fmForward(modelForward) ? rd().next() : rd().previous();
}

void BrowseModel::seekStart(bool modelForward) {
  kvr::FileManager& r = rd();
  ++stats_.seeks;
  if (key_ < 0 || rangeParts_ == 0) {
    r.set(key_);
    return;
  }
  r.clearBuffer();
  if (rangeFill_) rangeFill_(r);
  // The start of the range in the reading direction.
  fillExtremes(r.buffer(), rangeParts_, !fmForward(modelForward));
  r.setRange(key_, rangeParts_);
}

bool BrowseModel::seekRow(const kvr::FileManager::Saved& record, bool modelForward, bool inclusive) {
  kvr::FileManager& r = rd();
  ++stats_.seeks;
  r.restore(record);
  if (key_ >= 0 && rangeParts_ > 0) {
    // Within the browse's range, whatever range the record is in.
    if (rangeFill_) rangeFill_(r);
    r.setRange(key_, rangeParts_);
  } else
    r.setFrom(key_);
  const bool fwd = fmForward(modelForward);
  const std::int64_t target = record.rid;
  for (;;) {
    if (stepReader(modelForward) != kvr::Level::Benign) return false;
    const std::int64_t rid = r.currentRid();
    // Among equal key values the records come in the order of their
    // identities (descending when read backwards).
    if (target != 0 && sameKey(r.buffer(), record.buffer.data())) {
      if (fwd ? (inclusive ? rid < target : rid <= target) : (inclusive ? rid > target : rid >= target)) continue;
    }
    return true;
  }
}

bool BrowseModel::moveReaderTo(int index) {
  if (index < 0 || index >= rows()) return false;
  kvr::FileManager& r = rd();
  const std::int64_t target = rows_[index].record.rid;
  if (readerAt_ != ReaderAt::Unknown && r.currentRid() == target &&
      (readerAt_ != ReaderAt::Row || readerRow_ == index)) {
    readerAt_ = ReaderAt::Row;
    readerRow_ = index;
    return true;
  }
  bool forward = true;
  bool step = true;
  switch (readerAt_) {
    case ReaderAt::Row:
      forward = index > readerRow_;
      step = index != readerRow_;
      break;
    case ReaderAt::AfterLast:
      forward = false;
      break;
    case ReaderAt::BeforeFirst:
      forward = true;
      break;
    case ReaderAt::Unknown:
      step = false;
      break;
  }
  // On a unique key one seek finds the row; on a key with duplicates a
  // seek may have to pass many equal values, and stepping over the rows
  // of the window costs at most the window.
  if (key_ >= 0 && primary_.baseTable().keys[key_].unique()) step = false;
  if (step) {
    // Step over the rows between; a gap far wider than the window means
    // the table changed under us, and a seek is quicker.
    const int cap = maxRows_ * 8 + 4096;
    for (int n = 0; n < cap; ++n) {
      if (stepReader(forward) != kvr::Level::Benign) break;
      if (r.currentRid() == target) {
        readerAt_ = ReaderAt::Row;
        readerRow_ = index;
        return true;
      }
    }
  }
  if (seekRow(rows_[index].record, true, true) && r.currentRid() == target) {
    readerAt_ = ReaderAt::Row;
    readerRow_ = index;
    return true;
  }
  readerAt_ = ReaderAt::Unknown;
  return false;
}

void BrowseModel::readJoins(kvr::Context& ctx) const {
  for (const JoinDef& j : joins_) {
    kvr::FileManager& jf = ctx.file(*j.table);
    const kvr::TableDef& jb = jf.base();
    jf.clearBuffer();
    for (const auto& l : j.links) {
      const kvr::FileManager& src = ctx.file(l.from.table ? *l.from.table : primary_);
      const kvr::TableDef& sb = src.base();
      if (l.from.field < 0 || l.from.field >= sb.fieldCount || l.to < 0 || l.to >= jb.fieldCount) continue;
      kvr::fieldio::copy(sb.fields[l.from.field], src.buffer(), jb.fields[l.to], jf.buffer());
    }
    // A row without a match keeps a cleared record, with no identity.
    if (jf.tryFetch(j.key) != kvr::Level::Benign) jf.primeRecord();
  }
}

BrowseRow BrowseModel::snapshot() const {
  BrowseRow row;
  row.record = rd().save();
  RowView view(*this);
  for (const JoinDef& j : joins_) {
    const kvr::FileManager& jf = reader_->file(*j.table);
    const auto* b = static_cast<const std::uint8_t*>(jf.buffer());
    row.joined.emplace_back(b, b + jf.recordSize());
    row.matched.push_back(jf.currentRid() != 0);
  }
  row.texts.reserve(columns_.size());
  row.icons.reserve(columns_.size());
  for (const ColumnDef& c : columns_) {
    std::string raw;
    if (c.compute)
      raw = c.compute(view);
    else if (c.field.field >= 0)
      raw = view.text(c.field);
    const bool blankJoin = c.field.table && !view.matched(*c.field.table);
    std::string shown;
    if (c.iconOnly || blankJoin)
      shown.clear();
    else if (!c.compute && !c.picture.text().empty())
      shown = c.picture.format(std::string_view(raw));
    else
      shown = raw;
    QString q = toQ(shown);
    row.texts.push_back(q.trimmed());
    row.icons.push_back(c.icon ? c.icon(view) : std::string());
  }
  for (const SortColumn& s : headingSort_) row.sortValues.push_back(sortValue(view, s.column, row.texts[s.column]));
  return row;
}

SortValue BrowseModel::sortValue(const RowView& view, int column, const QString& shown) const {
  SortValue v;
  const ColumnDef& c = columns_[column];
  if (c.compute || c.field.field < 0) {
    v.text = shown;
    return v;
  }
  const kvr::TableDef& t = c.field.table ? *c.field.table : primary_;
  const kvr::FileManager& fm = view.file(t);
  const kvr::TableDef& b = fm.base();
  if (c.field.field >= b.fieldCount) return v;
  const kvr::FieldDef& f = b.fields[c.field.field];
  const bool blank = c.field.table && !view.matched(t);
  if (kvr::fieldio::isText(f)) {
    if (!blank) v.text = toQ(kvr::fieldio::toText(f, fm.buffer(), c.field.element)).trimmed();
    return v;
  }
  v.number = true;
  // A join without a match comes before every number.
  v.num = blank ? -std::numeric_limits<double>::infinity() : kvr::fieldio::toNumber(f, fm.buffer(), c.field.element);
  v.text = shown;
  return v;
}

namespace {

int compareSortValues(const SortValue& a, const SortValue& b) {
  if (a.number && b.number) return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
  return QString::compare(a.text, b.text, Qt::CaseInsensitive);
}

// The typed text as a value of the column that `like` is a value of.
SortValue typedValue(const SortValue& like, const QString& text) {
  SortValue v;
  v.text = text.trimmed();
  if (like.number) {
    bool ok = false;
    const double d = v.text.toDouble(&ok);
    if (ok) {
      v.number = true;
      v.num = d;
    }
  }
  return v;
}

}  // namespace

std::vector<SortColumn> headingSortAfterClick(std::vector<SortColumn> sort, int column,
                                              Qt::KeyboardModifiers modifiers) {
  auto in = std::find_if(sort.begin(), sort.end(), [column](const SortColumn& s) { return s.column == column; });
  if (modifiers & Qt::ShiftModifier)
    sort.clear();
  else if (modifiers & Qt::ControlModifier) {
    if (in != sort.end())
      in->descending = !in->descending;
    else
      sort.push_back({column, false});
  } else if (sort.size() == 1 && in != sort.end())
    in->descending = !in->descending;
  else
    sort = {{column, false}};
  return sort;
}

void BrowseModel::setHeadingSort(std::vector<SortColumn> sort) {
  std::vector<SortColumn> valid;
  for (const SortColumn& s : sort)
    if (s.column >= 0 && s.column < columns() &&
        std::none_of(valid.begin(), valid.end(), [&](const SortColumn& v) { return v.column == s.column; }))
      valid.push_back(s);
  headingSort_ = std::move(valid);
  readerAt_ = ReaderAt::Unknown;
}

int BrowseModel::readSorted(std::int64_t anchor, int fallback) {
  beginResetModel();
  rows_.clear();
  if (opened_) {
    bool end = false;
    seekStart(true);
    rows_ = readRows(true, std::numeric_limits<int>::max(), false, &end);
    std::stable_sort(rows_.begin(), rows_.end(), [this](const BrowseRow& a, const BrowseRow& b) {
      for (std::size_t i = 0; i < headingSort_.size(); ++i) {
        const int c = compareSortValues(a.sortValues[i], b.sortValues[i]);
        if (c != 0) return headingSort_[i].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  atStart_ = true;
  atEnd_ = true;
  readerAt_ = ReaderAt::Unknown;
  readerRow_ = -1;
  endResetModel();
  if (rows_.empty()) return -1;
  const int i = anchor != 0 ? indexOf(anchor) : -1;
  return i >= 0 ? i : std::clamp(fallback, 0, rows() - 1);
}

int BrowseModel::locateText(const QString& text) const {
  if (rows_.empty()) return -1;
  if (headingSort_.empty()) return 0;
  const bool down = headingSort_.front().descending;
  const SortValue want = typedValue(rows_.front().sortValues.front(), text);
  for (int r = 0; r < rows(); ++r) {
    const SortValue& v = rows_[r].sortValues.front();
    // A text compares as far as the typed text reaches ("c" finds
    // "Check" whichever way the column runs).
    const int c = want.number && v.number
                      ? compareSortValues(v, want)
                      : QString::compare(v.text.left(want.text.size()), want.text, Qt::CaseInsensitive);
    if (down ? c <= 0 : c >= 0) return r;
  }
  return rows() - 1;
}

int BrowseModel::stepText(QChar ch, int from) const {
  if (headingSort_.empty() || rows_.empty()) return -1;
  const int column = headingSort_.front().column;
  const QChar want = ch.toUpper();
  const int n = rows();
  for (int k = 1; k <= n; ++k) {
    const int r = ((from < 0 ? -1 : from) + k) % n;
    const QString& t = rows_[r].texts[column];
    if (!t.isEmpty() && t.at(0).toUpper() == want) return r;
  }
  return -1;
}

std::vector<BrowseRow> BrowseModel::readRows(bool modelForward, int want, bool pending, bool* hitEnd) {
  std::vector<BrowseRow> got;
  *hitEnd = false;
  RowView view(*this);
  while (static_cast<int>(got.size()) < want) {
    if (!pending && stepReader(modelForward) != kvr::Level::Benign) {
      *hitEnd = true;
      break;
    }
    pending = false;
    readJoins(*reader_);
    if (filter_ && !filter_(view)) continue;
    got.push_back(snapshot());
  }
  ++stats_.pagesRead;
  return got;
}

void BrowseModel::first() {
  if (headingSorted()) {
    readSorted(0, 0);
    return;
  }
  beginResetModel();
  rows_.clear();
  bool end = false;
  if (opened_) {
    seekStart(true);
    rows_ = readRows(true, pageSize_, false, &end);
  } else {
    end = true;
  }
  atStart_ = true;
  atEnd_ = end;
  readerAt_ = end ? ReaderAt::AfterLast : ReaderAt::Row;
  readerRow_ = rows() - 1;
  endResetModel();
}

void BrowseModel::last() {
  if (headingSorted()) {
    readSorted(0, 0);
    return;
  }
  beginResetModel();
  rows_.clear();
  bool end = false;
  if (opened_) {
    seekStart(false);
    rows_ = readRows(false, pageSize_, false, &end);
    std::reverse(rows_.begin(), rows_.end());
  } else {
    end = true;
  }
  atEnd_ = true;
  atStart_ = end;
  readerAt_ = end ? ReaderAt::BeforeFirst : ReaderAt::Row;
  readerRow_ = 0;
  endResetModel();
}

int BrowseModel::locate(const std::function<void(kvr::FileManager&)>& fill) {
  if (!opened_) {
    first();
    return -1;
  }
  if (headingSorted()) return readSorted(0, 0);
  kvr::FileManager& r = rd();
  ++stats_.seeks;
  r.clearBuffer();
  if (rangeFill_ && rangeParts_ > 0) rangeFill_(r);
  fillExtremes(r.buffer(), rangeParts_, !fmForward(true));
  if (fill) fill(r);
  if (key_ >= 0 && rangeParts_ > 0)
    r.setRange(key_, rangeParts_);
  else
    r.setFrom(key_);
  bool end = false;
  std::vector<BrowseRow> got = readRows(true, pageSize_, false, &end);
  if (got.empty()) {
    last();
    return rows() - 1;
  }
  beginResetModel();
  rows_ = std::move(got);
  atStart_ = false;
  atEnd_ = end;
  readerAt_ = end ? ReaderAt::AfterLast : ReaderAt::Row;
  readerRow_ = rows() - 1;
  endResetModel();
  return 0;
}

int BrowseModel::reload(int anchor) {
  if (rows_.empty() || anchor < 0 || anchor >= rows() || !opened_) {
    first();
    return rows_.empty() ? -1 : 0;
  }
  if (headingSorted()) return readSorted(rows_[anchor].record.rid, anchor);
  const kvr::FileManager::Saved keep = rows_[anchor].record;
  // With the reader on the anchor, turning round once places it exactly
  // just before the anchor in the table as it is now, however many rows
  // share the anchor's key values; reading on gives the anchor, or the row
  // that now follows it.
  if (moveReaderTo(anchor)) {
    if (stepReader(false) != kvr::Level::Benign) seekStart(true);
    bool end = false;
    std::vector<BrowseRow> got = readRows(true, pageSize_, false, &end);
    return replaceRows(std::move(got), end, keep.rid);
  }
  return reloadFrom(keep);
}

int BrowseModel::reloadFrom(const kvr::FileManager::Saved& keep, bool newest) {
  if (!opened_) {
    first();
    return rows_.empty() ? -1 : 0;
  }
  if (headingSorted()) return readSorted(keep.rid, 0);
  // Placing the reader again also makes it read the table as it is now
  // (a read that has not ended sees the table as it was). Among equal key
  // values the rows come in the order they were added, so the newest is
  // found first from the far end.
  bool end = false;
  std::vector<BrowseRow> got;
  if (seekRow(keep, !newest, true))
    got = readRows(true, pageSize_, true, &end);
  else if (newest && seekRow(keep, true, true))
    got = readRows(true, pageSize_, true, &end);
  else
    end = true;
  return replaceRows(std::move(got), end, keep.rid);
}

int BrowseModel::replaceRows(std::vector<BrowseRow> got, bool end, std::int64_t anchor) {
  if (got.empty()) {
    last();
    return rows() - 1;
  }
  beginResetModel();
  rows_ = std::move(got);
  atStart_ = false;
  atEnd_ = end;
  readerAt_ = end ? ReaderAt::AfterLast : ReaderAt::Row;
  readerRow_ = rows() - 1;
  endResetModel();
  const int i = indexOf(anchor);
  return i >= 0 ? i : 0;
}

bool BrowseModel::fetchAfter() {
  if (rows_.empty() || atEnd_ || !opened_) return false;
  if (!moveReaderTo(rows() - 1)) {
    // The last row is gone: read again from it.
    reload(rows() - 1);
    return false;
  }
  bool end = false;
  std::vector<BrowseRow> got = readRows(true, pageSize_, false, &end);
  atEnd_ = end;
  if (got.empty()) {
    readerAt_ = ReaderAt::AfterLast;
    return false;
  }
  const int n = rows();
  beginInsertRows({}, n, n + static_cast<int>(got.size()) - 1);
  for (auto& r : got) rows_.push_back(std::move(r));
  endInsertRows();
  readerAt_ = end ? ReaderAt::AfterLast : ReaderAt::Row;
  readerRow_ = rows() - 1;
  trimFront();
  return true;
}

bool BrowseModel::fetchBefore() {
  if (rows_.empty() || atStart_ || !opened_) return false;
  if (!moveReaderTo(0)) {
    reload(0);
    return false;
  }
  bool end = false;
  std::vector<BrowseRow> got = readRows(false, pageSize_, false, &end);
  atStart_ = end;
  if (got.empty()) {
    readerAt_ = ReaderAt::BeforeFirst;
    return false;
  }
  std::reverse(got.begin(), got.end());
  const int k = static_cast<int>(got.size());
  beginInsertRows({}, 0, k - 1);
  rows_.insert(rows_.begin(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
  endInsertRows();
  readerAt_ = end ? ReaderAt::BeforeFirst : ReaderAt::Row;
  readerRow_ = 0;
  trimBack();
  return true;
}

void BrowseModel::trimFront() {
  const int extra = rows() - maxRows_;
  if (extra <= 0) return;
  beginRemoveRows({}, 0, extra - 1);
  rows_.erase(rows_.begin(), rows_.begin() + extra);
  endRemoveRows();
  atStart_ = false;
  if (readerAt_ == ReaderAt::Row) {
    readerRow_ -= extra;
    if (readerRow_ < 0) readerAt_ = ReaderAt::Unknown;
  }
}

void BrowseModel::trimBack() {
  const int extra = rows() - maxRows_;
  if (extra <= 0) return;
  const int n = rows();
  beginRemoveRows({}, n - extra, n - 1);
  rows_.erase(rows_.end() - extra, rows_.end());
  endRemoveRows();
  atEnd_ = false;
  if (readerAt_ == ReaderAt::Row && readerRow_ >= rows()) readerAt_ = ReaderAt::Unknown;
}

bool BrowseModel::sameKeyValues(int index, const kvr::FileManager::Saved& record) const {
  if (index < 0 || index >= rows() || record.buffer.size() != rows_[index].record.buffer.size()) return false;
  return sameKey(rows_[index].record.buffer.data(), record.buffer.data());
}

int BrowseModel::indexOf(std::int64_t rid) const {
  for (int i = 0; i < rows(); ++i)
    if (rows_[i].record.rid == rid) return i;
  return -1;
}

bool BrowseModel::loadRow(int index, kvr::Context& into) const {
  if (index < 0 || index >= rows()) return false;
  const BrowseRow& row = rows_[index];
  kvr::FileManager& f = into.file(primary_);
  f.restore(row.record);
  bool current = true;
  const int uk = uniqueKey();
  if (uk >= 0 && f.isOpen()) {
    if (f.tryFetch(uk) != kvr::Level::Benign || f.currentRid() != row.record.rid) {
      f.restore(row.record);
      current = false;
    }
  }
  for (const JoinDef& j : joins_)
    if (!into.file(*j.table).isOpen()) into.file(*j.table).tryOpen();
  readJoins(into);
  return current;
}

int BrowseModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows();
}

int BrowseModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns();
}

QVariant BrowseModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows() || index.column() >= columns()) return {};
  const BrowseRow& r = rows_[index.row()];
  const ColumnDef& c = columns_[index.column()];
  switch (role) {
    case Qt::DisplayRole:
      return r.texts[index.column()];
    case Qt::DecorationRole:
      if (!r.icons[index.column()].empty()) return icon(r.icons[index.column()]);
      return {};
    case Qt::TextAlignmentRole:
      if (c.picture.kind() == kvr::Picture::Kind::Number) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      for (const SortColumn& s : headingSort_)
        if (s.column == index.column()) return s.descending ? QColor(0xC0, 0xFF, 0xFF) : QColor(0xC0, 0xFF, 0xC0);
      return {};
    case SortHighlightRole:
      for (const SortColumn& s : headingSort_)
        if (s.column == index.column()) return QColor(0xFF, 0xFF, 0xC0);
      return {};
    default:
      return {};
  }
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns())
    return QAbstractTableModel::headerData(section, orientation, role);
  const ColumnDef& c = columns_[section];
  if (role == Qt::DisplayRole) return c.heading;
  if (role == GroupRole) return c.group;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  if (role == SortRole) {
    for (std::size_t i = 0; i < headingSort_.size(); ++i)
      if (headingSort_[i].column == section)
        return QString::number(i + 1) + (headingSort_[i].descending ? QStringLiteral("v") : QStringLiteral("^"));
    return QString();
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace kvr::ui
