// The rows of a browse, read in pages through the table layer.
//
// The model never loads a whole table. It keeps a window of at most
// maxRows() rows of the current order and reads a page (pageSize() rows)
// before or after that window as the list scrolls, positioning with the file
// manager's key reading (set, setFrom, setRange, next, previous). Opening at
// the first row, at the last row or at a located value reads one page, so a
// browse over a million rows opens and scrolls as fast as one over a hundred.
//
// The rows are read through a reader context of the model's own (the same
// dictionary and error manager), so that reading never disturbs the record
// buffers of the window's procedure. A row keeps a copy of its record and of
// its joined records, and loadRow() puts them into the procedure's buffers,
// read again from the table.
//
// Look-up joins keep the rows without a match (their columns are blank).
// A range fixes the first key components; a filter keeps the rows it accepts.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/picture.h"
#include "table/table.h"

namespace kvr::ui {

// A field of the browse's primary table (table null) or of a joined table.
struct FieldRef {
  const kvr::TableDef* table = nullptr;
  int field = -1;
  int element = 0;
};

class BrowseModel;

// The record being read (primary and joined), for filters, computed columns
// and icons.
class RowView {
 public:
  explicit RowView(const BrowseModel& model) : model_(model) {}
  const kvr::FileManager& primary() const;
  const kvr::FileManager& file(const kvr::TableDef& table) const;
  template <class T>
  const typename T::Record& rec() const {
    return static_cast<const kvr::Access<T>&>(file(T::def())).rec;
  }
  // Whether the join of that table found its record.
  bool matched(const kvr::TableDef& joined) const;
  // The field as text (Windows-1252; numbers as digits), "" for a join
  // without a match.
  std::string text(FieldRef field) const;
  std::int64_t integer(FieldRef field) const;

 private:
  const BrowseModel& model_;
};

// A look-up join: for each row the joined table's record is read by `key`
// after the linked fields were copied into its buffer.
struct JoinDef {
  const kvr::TableDef* table = nullptr;
  int key = 0;
  struct Link {
    FieldRef from;  // a field of the primary or of an earlier join
    int to = -1;    // the field of the joined table
  };
  std::vector<Link> links;
};

struct ColumnDef {
  QString heading;
  QString group;  // the group heading over this column ("" none)
  FieldRef field;
  kvr::Picture picture;
  // A computed column: Windows-1252 text.
  std::function<std::string(const RowView&)> compute;
  // The icon of the cell (a name for icon()), "" none.
  std::function<std::string(const RowView&)> icon;
  bool iconOnly = false;  // shows the icon without text
  int width = 0;          // characters; 0 from the picture or the heading
};

// A row's value in a column of the heading sort: a number for a numeric
// field, else the text without case.
struct SortValue {
  bool number = false;
  double num = 0;
  QString text;
};

struct BrowseRow {
  kvr::FileManager::Saved record;
  std::vector<std::vector<std::uint8_t>> joined;
  std::vector<char> matched;
  std::vector<QString> texts;
  std::vector<std::string> icons;
  std::vector<SortValue> sortValues;  // one for each column of the heading sort
};

// A column of the heading sort and its direction.
struct SortColumn {
  int column = 0;
  bool descending = false;
  bool operator==(const SortColumn&) const = default;
};

// The heading sort after a click on a column heading: a click sorts by the
// column, a second click reverses it; with Ctrl the column is added after
// those already sorted (or, when it is one of them, reversed); with Shift
// the heading sort is cleared.
std::vector<SortColumn> headingSortAfterClick(std::vector<SortColumn> sort, int column,
                                              Qt::KeyboardModifiers modifiers);

class BrowseModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  BrowseModel(kvr::Context& context, const kvr::TableDef& primary, QObject* parent = nullptr);
  ~BrowseModel() override;

  const kvr::TableDef& primary() const { return primary_; }
  kvr::Context& readerContext() const { return *reader_; }

  // ---- declaration
  int addJoin(JoinDef join);
  int addColumn(ColumnDef column);
  ColumnDef& column(int index) { return columns_[index]; }
  const ColumnDef& column(int index) const { return columns_[index]; }
  int columns() const { return static_cast<int>(columns_.size()); }
  const std::vector<JoinDef>& joins() const { return joins_; }
  // The rows the browse shows (null: all); applied to every row read.
  void setFilter(std::function<bool(const RowView&)> filter) { filter_ = std::move(filter); }
  // Puts the values of the range's fixed key components into the buffer.
  void setRangeValues(std::function<void(kvr::FileManager&)> fill) { rangeFill_ = std::move(fill); }
  // The order: a key of the primary table (-1 the order of the records in
  // the file), the number of its first components fixed by the range, and
  // whether the key is read backwards.
  void setOrder(int key, int rangeParts = 0, bool reversed = false);
  int key() const { return key_; }
  int rangeParts() const { return rangeParts_; }
  bool reversed() const { return reversed_; }
  void setPageSize(int rows);
  int pageSize() const { return pageSize_; }
  // The heading sort: the rows of the scope (range and filter as they
  // are) ordered by these columns, the first one first; rows alike in
  // them keep the order of the key. A heading sort reads the whole scope
  // at once instead of in pages. Empty: the key's order. It applies from
  // the next read (first(), reload() ...).
  void setHeadingSort(std::vector<SortColumn> sort);
  const std::vector<SortColumn>& headingSort() const { return headingSort_; }
  bool headingSorted() const { return !headingSort_.empty(); }
  // With a heading sort: the first row whose value in the first sort
  // column comes at or after the text in the column's direction (case
  // ignored; a number column compares the number typed); the last row
  // when none does, -1 when the list is empty.
  int locateText(const QString& text) const;
  // With a heading sort: the next row after `from` whose text in the
  // first sort column begins with the character (case ignored), going
  // round to the top; -1 when no row does.
  int stepText(QChar c, int from) const;
  int maxRows() const { return maxRows_; }

  // Opens the tables of the reader (silently; false with the reason in
  // errorText()).
  bool open();
  void close();
  const std::string& errorText() const { return error_; }

  // ---- reading; each of these replaces the rows
  void first();
  void last();
  // Positions at the first row whose key values come at or after those
  // that `fill` puts into the buffer (with a heading sort: reads the
  // rows again and answers the first, see locateText()) (which holds the range values and
  // the lowest values of the other components). Returns the row's index;
  // when no row follows, the last page is read and its last index
  // returned (-1 when the browse is empty).
  int locate(const std::function<void(kvr::FileManager&)>& fill);
  // Reads the rows again from the row `anchor` (or the row that now
  // follows it when it is gone). Returns the anchor's new index.
  int reload(int anchor);
  // The same from a record (one the form left in a buffer, for instance);
  // `newest`: a record just added, the last of those with its key values.
  int reloadFrom(const kvr::FileManager::Saved& record, bool newest = false);
  // One more page after / before the rows; false when there is none.
  bool fetchAfter();
  bool fetchBefore();
  bool atStart() const { return atStart_; }
  bool atEnd() const { return atEnd_; }
  int rows() const { return static_cast<int>(rows_.size()); }
  const BrowseRow& row(int index) const { return rows_[index]; }
  // The index of the row of that record (-1 when not among the rows).
  int indexOf(std::int64_t rid) const;
  // Whether the record has the key values of row `index` in the order.
  bool sameKeyValues(int index, const kvr::FileManager::Saved& record) const;

  // Puts row `index` into the record buffers of `into` (the primary and
  // every joined table), read again from the tables; those tables must be
  // open there. False when the record is no longer in the table (the
  // buffer then holds the row as it was read).
  bool loadRow(int index, kvr::Context& into) const;

  // What reading cost so far (for tests and benchmarks).
  struct Stats {
    std::int64_t recordsRead = 0;  // records stepped over with next/previous
    std::int64_t pagesRead = 0;
    std::int64_t seeks = 0;  // positionings by key values
  };
  const Stats& stats() const { return stats_; }
  void resetStats() { stats_ = {}; }

  // ---- QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The role of headerData that gives a column's group heading.
  static constexpr int GroupRole = Qt::UserRole + 1;
  // The role that gives a column's place in the heading sort and its
  // direction ("1^", "2v"; "" not in it).
  static constexpr int SortRole = Qt::UserRole + 2;
  // The role that gives the colour of the highlighted row's cell in a
  // column of the heading sort (invalid in other columns).
  static constexpr int SortHighlightRole = Qt::UserRole + 3;

 private:
  friend class RowView;
  enum class ReaderAt { Unknown, Row, AfterLast, BeforeFirst };

  kvr::FileManager& rd() const;
  bool fmForward(bool modelForward) const { return modelForward != reversed_; }
  int stepReader(bool modelForward);
  void fillExtremes(void* buffer, int fromPart, bool high) const;
  void seekStart(bool modelForward);
  // Positions at the row's record; true with the first record read
  // (`inclusive`: the row itself when it is still there).
  bool seekRow(const kvr::FileManager::Saved& record, bool modelForward, bool inclusive);
  bool moveReaderTo(int index);
  int replaceRows(std::vector<BrowseRow> got, bool end, std::int64_t anchor);
  // Reads every row of the scope and orders them by the heading sort;
  // answers the index of the row of `anchor` (0 when it is gone, -1
  // when there are no rows).
  int readSorted(std::int64_t anchor, int fallback);
  SortValue sortValue(const RowView& view, int column, const QString& shown) const;
  void readJoins(kvr::Context& ctx) const;
  BrowseRow snapshot() const;
  std::vector<BrowseRow> readRows(bool modelForward, int want, bool pending, bool* hitEnd);
  void trimFront();
  void trimBack();
  bool sameKey(const void* a, const void* b) const;
  int uniqueKey() const;

  kvr::Context& ctx_;
  const kvr::TableDef& primary_;
  std::unique_ptr<kvr::Context> reader_;
  std::vector<JoinDef> joins_;
  std::vector<ColumnDef> columns_;
  std::function<bool(const RowView&)> filter_;
  std::function<void(kvr::FileManager&)> rangeFill_;
  std::vector<SortColumn> headingSort_;
  int key_ = 0;
  int rangeParts_ = 0;
  bool reversed_ = false;
  int pageSize_ = 60;
  int maxRows_ = 240;
  bool opened_ = false;
  std::string error_;

  std::vector<BrowseRow> rows_;
  bool atStart_ = true;
  bool atEnd_ = true;
  ReaderAt readerAt_ = ReaderAt::Unknown;
  int readerRow_ = -1;
  Stats stats_;
};

}  // namespace kvr::ui
