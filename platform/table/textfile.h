#pragma once
// The drivers of the text files: comma-separated values (one record a line,
// fields in record order) and text lines (one record a line). Files are
// Windows-1252; lines end in CR LF when written and in CR LF or LF when read.
//
// One record is always one line: a line break inside a value is written as a
// space, so that every reader of these formats, ours and the outside
// parties', which read them line by line, finds the record whole.
//
// Written files go to a temporary file, created anew beside the real one
// (never an existing name), that is put in place when the table is closed,
// so nobody ever reads half a file and a second export replaces the first.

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
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens the file for reading when it exists; a missing file is an error
  // when `create` is off. Writing starts a new file.
  int open(const std::string& path, bool create, std::string* problem);
  // Puts a written file in place (unless discarded) and closes. A file that
  // could not be written whole is not put in place, and the file under the
  // real name stays as it was: the answer is the error, with the reason in
  // `problem`; `toldBefore` is set when the failure is that of an earlier
  // add, which answered it then.
  int close(std::string* problem = nullptr, bool* toldBefore = nullptr);
  // Drops what was written: the file under the real name stays as it was.
  void discard();
  void rewind();
  // Reads the next line into the record. A line that cannot be read is told
  // with its number (BadLine), and reading goes on with the next line.
  int readNext(void* record, std::string* problem);
  // Reads the next line as the texts of its columns, whatever their number
  // (a comma-separated file's heading row, which may not fit the record).
  int readColumns(std::vector<std::string>* columns, std::string* problem);
  // Adds the record as a line.
  int append(const void* record, std::string* problem);
  std::int64_t count();
  int lineNumber() const { return line_; }

  // One line of a record, and a record from one line (also used by tests).
  static std::string format(const TableDef& def, const void* record);
  static bool parse(const TableDef& def, const std::string& line, void* record, std::string* problem);
  // The columns of one comma-separated line; false with the reason when the
  // line's quotes do not pair.
  static bool split(const std::string& line, std::vector<std::string>* columns, std::string* problem);

  // The names tried, in order, for the temporary file of the file `path`
  // (replaced by tests that must know them in advance).
  using TemporaryNames = std::string (*)(const std::string& path, int attempt);
  static TemporaryNames temporaryNames;

 private:
  bool nextLine(std::string* line);
  int flush(std::string* problem);
  void dropOutput();

  const TableDef& def_;
  std::string path_, temp_;
  std::ifstream in_;
  int out_ = -1;         // the temporary file while writing
  std::string pending_;  // written lines not yet handed to the system
  int line_ = 0;
  bool exists_ = false;
  bool failed_ = false;  // an add failed: the output is not put in place
};

}  // namespace kvr
