#pragma once
// Records to and from the stored rows of the back-end, by the table's stored
// shape: clear columns as their own types, and for a table under the owner
// password the rest sealed (encrypted and authenticated with the owner key,
// a fresh nonce per write, the table's name and its clear columns as
// associated data), the same on every back-end.

#include <string>
#include <string_view>
#include <vector>

#include "table/connection.h"
#include "table/storedshape.h"

namespace kvr::rowio {

// Binds the stored columns of a record from parameter `first` on; answers
// the next parameter index, or 0 when the record cannot be sealed (no owner
// key: the reason in *problem).
int bind(Statement& st, int first, const TableDef& base, const StoredShape& shape, const void* buf,
         const std::vector<std::string>& memos, std::string* problem);
inline int bind(Statement& st, int first, const TableDef& base, const void* buf, const std::vector<std::string>& memos,
                std::string* problem) {
  return bind(st, first, base, shapeOf(base), buf, memos, problem);
}
// Reads a row (stored columns from result column 2) into a record and its
// memos (memos may be null). False when a sealed row does not open under the
// owner key: changed outside the program, or another key.
bool read(Statement& st, const TableDef& base, const StoredShape& shape, void* buf, std::vector<std::string>* memos);
inline bool read(Statement& st, const TableDef& base, void* buf, std::vector<std::string>* memos) {
  return read(st, base, shapeOf(base), buf, memos);
}

// The owner key of this process, derived once (empty with the reason when
// there is no password or no salt).
std::string ownerKey(std::string* problem = nullptr);
// Whether the owner key opens this installation's owner tables: their
// placement keeps a sealed check value, written under the first key used.
// False, with kWrongOwnerPasswordText or another reason, when it does not.
bool checkOwnerKey(Connection& conn, std::string* problem);
// The table of an installation's owner file that keeps the sealed check
// value, and whether that value opens under `key`.
inline constexpr const char* kOwnerCheckTable = "_OWNERCHECK";
bool opensOwnerCheck(std::string_view sealed, const std::string& key);
// Seals `plain` under `key` for a row whose table and clear columns are
// `associated`, and opens it again (false when it is not authentic).
std::string seal(std::string_view plain, std::string_view associated, const std::string& key);
bool open(std::string_view sealed, std::string_view associated, const std::string& key, std::string& plain);

}  // namespace kvr::rowio
