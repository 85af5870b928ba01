#pragma once
// The description of a table as the data dictionary gives it: fields, keys,
// field rules, relations and placement. The generator writes one TableDef per
// table and alias; the table layer works on records only through these.

#include <cstddef>
#include <cstdint>

namespace kvr {

class Context;
class FileManager;

enum class FieldType : std::uint8_t {
  Byte,
  Short,
  UShort,
  Long,
  ULong,
  SReal,
  Real,
  Date,
  Time,
  String,
  CString,
  PString,
  Decimal
};

struct FieldDef {
  const char* name;  // without the prefix: "ANIMNUMB"
  FieldType type;
  std::uint16_t length;        // characters of a text field; bytes (b) of a decimal
  std::uint8_t decimals;       // of a decimal
  std::uint16_t elements;      // 1, or the number of elements of a dimensioned field
  std::uint32_t storedOffset;  // byte offset in the stored record layout
  std::uint32_t offset;        // byte offset of the member in the C++ record structure
  std::uint32_t elemSize;      // bytes of one element in the C++ record structure
  const char* description;     // may be ""
};

struct KeyPart {
  std::uint16_t field;  // index into the table's fields
  bool descending;
};

enum class KeyKind : std::uint8_t { Primary, Unique, Duplicates };

struct KeyDef {
  const char* name;  // without the prefix: "ANIMNUMBK"
  KeyKind kind;
  bool autoInc;
  const char* description;
  const KeyPart* parts;
  std::uint16_t partCount;
  bool unique() const { return kind != KeyKind::Duplicates; }
};

enum class RuleKind : std::uint8_t { List, Range, Bound, Exists };

struct RuleDef {
  std::uint16_t field;
  RuleKind kind;
  const char* description;     // given to the error manager as %Field
  const char* list;            // List: the list picture "]S[]F["
  double low, high;            // Range: both bounds; Bound: high
  const char* text;            // List/Range/Bound: the text shown as %Message
  const char* table;           // Exists: the related table's label
  std::uint16_t key;           // Exists: key index in the related table
  std::uint16_t relatedField;  // Exists: field index in the related table
};

enum class RelationKind : std::uint8_t { LookUp, OneToMany };
enum class RelationMode : std::uint8_t { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

struct LinkPair {
  std::uint16_t thisField;
  std::uint16_t otherField;
};

struct RelationDef {
  RelationKind kind;
  const char* table;  // the other table's label
  std::uint16_t key;  // OneToMany: index of the child key in the other table
  RelationMode update;
  RelationMode remove;
  const LinkPair* links;
  std::uint16_t linkCount;
};

enum class Driver : std::uint8_t { Keyed, Basic, Ascii };

// Where the file of a table lies.
enum class Placement : std::uint8_t {
  Data,       // the data folder of the current data set, named by the label
  General,    // the program folder's general tables (element of the general names)
  Reference,  // the reference tables (program folder or data folder by setting)
  Work,       // this run's work tables
  Import,     // an import file named by the importing procedure
  Export      // an export file named by the exporting procedure
};

struct MemoDef {
  const char* name;
  std::uint32_t size;
  const char* description;
};

// A field or memo whose name changed: its rows' values are carried over from
// the column of its former name when a table is rebuilt.
struct FormerName {
  const char* name;    // the current name: "REMARKS"
  const char* former;  // the name it had: "REMARK"
};

struct TableDef {
  const char* label;   // "ADATA01A"
  const char* prefix;  // "ADAMD"
  const char* title;
  const TableDef* base;  // the base table of an alias, else nullptr
  Driver driver;
  Placement placement;
  std::uint16_t element;     // element number of the file-name array (1-based), 0 for Data
  bool create;               // a missing file is created on open
  bool owner;                // stored encrypted under the owner password
  const char* option;        // driver option of a text file, "" when none
  std::uint32_t storedSize;  // bytes of the stored record layout
  std::uint32_t recordSize;  // sizeof the C++ record structure
  const FieldDef* fields;
  std::uint16_t fieldCount;
  const KeyDef* keys;
  std::uint16_t keyCount;
  const RuleDef* rules;  // of the base table for an alias
  std::uint16_t ruleCount;
  const MemoDef* memos;
  std::uint16_t memoCount;
  const RelationDef* relations;
  std::uint16_t relationCount;
  std::uint16_t module;            // dictionary module, 1-based
  std::uint16_t position;          // position of the table in the whole module order
  FileManager* (*make)(Context&);  // a file manager with the record typed
  // The table's stored layout: its structure version, the fingerprint of its
  // fields, memos and keys, and the former names of renamed fields (base
  // tables only).
  std::uint32_t version;
  const char* fingerprint;
  const FormerName* formers;
  std::uint16_t formerCount;

  bool isAlias() const { return base != nullptr; }
  const TableDef& baseTable() const { return base ? *base : *this; }
  int fieldIndex(const char* name) const;
  int keyIndex(const char* name) const;
};

// The whole dictionary, in module order.
struct DictionaryDef {
  const TableDef* const* tables;
  std::uint32_t count;
  const TableDef* find(const char* label) const;
};

}  // namespace kvr
