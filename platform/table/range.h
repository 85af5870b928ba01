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
//
// Over an untyped file manager the body gets the file manager itself:
//
//   for (FileManager& t : kvr::range(tests, ADPRD04A::ANIMNUMBCALFMEASDATEK, animal, calfDate)) ...
//
// first() reads only the first record of the range (nullptr when there is
// none), and inOrder(files, key) reads every record in the key's order:
//
//   if (const auto* w = kvr::range(weights, ADWGHT99::ANIMNUMBMEASDATEDK, animal).first()) ...
//   for (auto& ration : kvr::inOrder(rations, GUSER17AZ::FRATNUMBK)) ...
#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

#include "table/fieldio.h"
#include "table/table.h"

namespace kvr {

// The records of a range over a typed file manager (Access<T>, yielding its
// record) or an untyped one (FileManager, yielding the file manager, whose
// buffer holds the record).
template <class F>
class KeyRange {
 public:
  enum class Start { Range, All, Empty };

  // Range: the first `fixedParts` components of `key` are those in the
  // buffer; All: every record in the key's order from the first; Empty: none.
  KeyRange(F& files, int key, int fixedParts, Start start) : files_(files), empty_(start == Start::Empty) {
    if (start == Start::Range) files_.setRange(key, fixedParts);
    if (start == Start::All) files_.set(key);
  }

  class iterator {
   public:
    iterator(F* files, bool atEnd) : files_(files), atEnd_(atEnd) {}
    auto& operator*() const { return record(*files_); }
    auto* operator->() const { return &record(*files_); }
    iterator& operator++() {
      atEnd_ = files_->next() != Level::Benign;
      return *this;
    }
    bool operator==(const iterator& other) const { return atEnd_ == other.atEnd_; }
    bool operator!=(const iterator& other) const { return atEnd_ != other.atEnd_; }

   private:
    F* files_;
    bool atEnd_;
  };

  // Reads the first record of the range.
  iterator begin() { return iterator(&files_, empty_ || files_.next() != Level::Benign); }
  iterator end() { return iterator(&files_, true); }

  // The first record of the range, or nullptr when it has none.
  auto* first() {
    iterator it = begin();
    return it == end() ? nullptr : &*it;
  }

 private:
  template <class R>
  static typename R::Record& record(Access<R>& files) {
    return files.rec;
  }
  static FileManager& record(FileManager& files) { return files; }

  F& files_;
  bool empty_;
};

template <class T>
using Range = KeyRange<Access<T>>;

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

template <class F, class... V>
KeyRange<F> make(F& files, int key, const V&... fixed) {
  const TableDef& table = files.base();
  const KeyDef& k = table.keys[key];
  bool fits = sizeof...(V) <= k.partCount;
  int part = 0;
  if (fits) {
    ((fits = fits && store(files, table.fields[k.parts[part++].field], fixed)), ...);
  }
  return KeyRange<F>(files, key, static_cast<int>(sizeof...(V)),
                     fits ? KeyRange<F>::Start::Range : KeyRange<F>::Start::Empty);
}

}  // namespace rangedetail

// The records whose first key components equal `fixed...`, in key order.
template <class T, class... V>
Range<T> range(Access<T>& files, int key, const V&... fixed) {
  return rangedetail::make(files, key, fixed...);
}

// The same over an untyped file manager: the loop body gets the file manager,
// its buffer holding the record.
template <class... V>
KeyRange<FileManager> range(FileManager& files, int key, const V&... fixed) {
  return rangedetail::make(files, key, fixed...);
}

// The same over the context's file manager of the table.
template <class T, class... V>
Range<T> range(Context& ctx, int key, const V&... fixed) {
  return range(ctx.access<T>(), key, fixed...);
}

// Every record of the table in the order of `key` (-1: the file's order),
// from the first, whatever the buffer holds.
template <class T>
Range<T> inOrder(Access<T>& files, int key) {
  return Range<T>(files, key, 0, Range<T>::Start::All);
}
inline KeyRange<FileManager> inOrder(FileManager& files, int key) {
  return KeyRange<FileManager>(files, key, 0, KeyRange<FileManager>::Start::All);
}

}  // namespace kvr
