#pragma once
// The drivers of the text files: comma-separated values (one record a line,
// fields in record order) and text lines (one record a line). Files are
// Windows-1252; lines end in CR LF when written and in CR LF or LF when read.
// Written files go to a temporary file that is put in place when the table is
// closed, so nobody ever reads half a file and a second export replaces the
// first.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "table/tabledef.h"

namespace kvr {

class TextFile {
 public:
  explicit TextFile(const TableDef& def) : def_(def) {}
  ~TextFile();

  // Opens the file for reading when it exists; a missing file is an error
  // when `create` is off. Writing starts a new file.
  int open(const std::string& path, bool create, std::string* problem);
  // Puts a written file in place (unless discarded) and closes.
  void close();
  // Drops what was written: the file under the real name stays as it was.
  void discard();
  void rewind();
  // Reads the next line into the record. A line that cannot be read is told
  // with its number (BadLine), and reading goes on with the next line.
  int readNext(void* record, std::string* problem);
  // Adds the record as a line.
  int append(const void* record, std::string* problem);
  std::int64_t count();
  int lineNumber() const { return line_; }

  // One line of a record, and a record from one line (also used by tests).
  static std::string format(const TableDef& def, const void* record);
  static bool parse(const TableDef& def, const std::string& line, void* record, std::string* problem);

 private:
  const TableDef& def_;
  std::string path_, temp_;
  std::ifstream in_;
  std::ofstream out_;
  int line_ = 0;
  bool exists_ = false;
  bool failed_ = false;
};

}  // namespace kvr
