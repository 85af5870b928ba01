// Reading the records of a key range in a range-based for loop: the first
// key components fixed at the values given, the loop body gets the typed
// record buffer of each record in key order.
//
//   for (auto& lactation : kvr::range(lactations, ADPRD02A::ANIMNUMBCALFDATEK, animal))
//     total += lactation.DAYS;
//   for (auto& row : kvr::range<ADPRD03A>(ctx, ADPRD03A::ANIMNUMBCALFDATEK, animal, calfDate)) ...
//
// The values are stored in the buffer's key fields (a whole number, a text,
// or a value of the field's own type) and reading starts at the buffer's
// values of the other components, as setRange() does; a value that its field
// cannot hold matches no record. The loop ends at the range's end or at the
// first read that fails; the file manager is the caller's, so the body may
// update or delete the record it was given.
#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

#include "table/fieldio.h"
#include "table/table.h"

namespace kvr {

template <class T>
class Range {
 public:
  using Record = typename T::Record;

  // The first `fixedParts` components of `key` are those in the buffer.
  Range(Access<T>& files, int key, int fixedParts, bool empty = false) : files_(files), empty_(empty) {
    if (!empty_) files_.setRange(key, fixedParts);
  }

  class iterator {
   public:
    iterator(Access<T>* files, bool atEnd) : files_(files), atEnd_(atEnd) {}
    Record& operator*() const { return files_->rec; }
    Record* operator->() const { return &files_->rec; }
    iterator& operator++() {
      atEnd_ = files_->next() != Level::Benign;
      return *this;
    }
    bool operator==(const iterator& other) const { return atEnd_ == other.atEnd_; }
    bool operator!=(const iterator& other) const { return atEnd_ != other.atEnd_; }

   private:
    Access<T>* files_;
    bool atEnd_;
  };

  // Reads the first record of the range.
  iterator begin() { return iterator(&files_, empty_ || files_.next() != Level::Benign); }
  iterator end() { return iterator(&files_, true); }

 private:
  Access<T>& files_;
  bool empty_;
};

namespace rangedetail {

// Stores one fixed value in its key field; false when the field cannot hold it.
template <class V>
bool store(FileManager& files, const FieldDef& field, const V& value) {
  void* buffer = files.buffer();
  if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    return fieldio::fromInteger(field, buffer, 0, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return fieldio::fromText(field, buffer, 0, std::string_view(value), nullptr);
  } else {
    static_assert(std::is_trivially_copyable_v<V>, "a key value is a number, a text or the field's own type");
    if (sizeof(V) != field.elemSize) return false;
    std::memcpy(fieldio::at(field, buffer), &value, sizeof(V));
    return true;
  }
}

}  // namespace rangedetail

// The records whose first key components equal `fixed...`, in key order.
template <class T, class... V>
Range<T> range(Access<T>& files, int key, const V&... fixed) {
  const TableDef& table = files.base();
  const KeyDef& k = table.keys[key];
  bool fits = sizeof...(V) <= k.partCount;
  int part = 0;
  if (fits) {
    ((fits = fits && rangedetail::store(files, table.fields[k.parts[part++].field], fixed)), ...);
  }
  return Range<T>(files, key, static_cast<int>(sizeof...(V)), !fits);
}

// The same over the context's file manager of the table.
template <class T, class... V>
Range<T> range(Context& ctx, int key, const V&... fixed) {
  return range(ctx.access<T>(), key, fixed...);
}

}  // namespace kvr
