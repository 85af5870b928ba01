#pragma once
// Reading and writing the fields of a record buffer generically, by the
// table's description: as text, as numbers, and to and from the database.

#include <cstdint>
#include <string>
#include <string_view>

#include "table/tabledef.h"

namespace kvr {
class Statement;
}

namespace kvr::fieldio {

// A pointer to element `elem` of a field in a record buffer.
inline void* at(const FieldDef& f, void* buf, int elem = 0) {
  return static_cast<std::uint8_t*>(buf) + f.offset + static_cast<std::size_t>(elem) * f.elemSize;
}
inline const void* at(const FieldDef& f, const void* buf, int elem = 0) {
  return static_cast<const std::uint8_t*>(buf) + f.offset + static_cast<std::size_t>(elem) * f.elemSize;
}

bool isText(const FieldDef& f);
bool isReal(const FieldDef& f);

// The characters a text field holds; the largest raw value (scaled by its
// decimals) a decimal holds; 10 to the power n; the values a whole-number
// type holds.
std::size_t textCapacity(const FieldDef& f);
std::int64_t decimalMax(const FieldDef& f);
std::int64_t pow10(int n);
struct Range {
  std::int64_t lo, hi;
};
Range intRange(FieldType t);

// Clears a record: numbers 0, STRING blank, CSTRING empty.
void clear(const TableDef& t, void* buf);
void clearField(const FieldDef& f, void* buf, int elem = 0);

// The value as text: a text field without trailing blanks (Windows-1252);
// a whole number as its digits; a decimal with its decimals but without
// trailing zeros ("1.5", "12"); a floating number in its shortest form.
std::string toText(const FieldDef& f, const void* buf, int elem = 0);
// The value as a number (texts: 0).
double toNumber(const FieldDef& f, const void* buf, int elem = 0);
std::int64_t toInteger(const FieldDef& f, const void* buf, int elem = 0);

// Stores text into a field. Refused (false, with the reason in *problem) when
// the text is not a number of the field's kind, or does not fit the field: a
// text longer than the field, a number outside the field's range, a decimal
// with more digits than the field holds. Nothing is stored then.
bool fromText(const FieldDef& f, void* buf, int elem, std::string_view text, std::string* problem);
bool fromInteger(const FieldDef& f, void* buf, int elem, std::int64_t v);

// Whether the stored value fits its field (a decimal within its digits).
bool fits(const FieldDef& f, const void* buf, int elem = 0);

// The back-end side: a parameter or result column of a statement.
void bind(Statement& st, int index, const FieldDef& f, const void* buf, int elem = 0);
void read(Statement& st, int column, const FieldDef& f, void* buf, int elem = 0);

// Whether two buffers hold the same value in a field.
bool same(const FieldDef& f, const void* a, const void* b, int elem = 0);
// Copies a field's value from one record to a field of another record,
// converting between kinds where they differ.
void copy(const FieldDef& from, const void* src, const FieldDef& to, void* dst);

}  // namespace kvr::fieldio
