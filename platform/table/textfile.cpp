#include "table/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/text.h"
#include "table/fieldio.h"
#include "table/table.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {

// Whether the table's driver options hold `option` (written in capitals,
// without blanks).
bool hasOption(const TableDef& d, const char* option) {
  std::string o;
  for (const char* p = d.option; *p; ++p)
    if (*p != ' ') o += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return o.find(option) != std::string::npos;
}

// The path beside the real one with a random ending.
std::string randomTemporaryName(const std::string& path, int) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device rd;
  std::string name = path + ".tmp";
  for (int i = 0; i < 8; ++i) name += kLetters[rd() % (sizeof kLetters - 1)];
  return name;
}

constexpr int kTemporaryAttempts = 100;
constexpr std::size_t kFlushSize = 64 * 1024;

std::string systemReason(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// A value as one line holds it: its line breaks as blanks.
std::string oneLine(std::string v) {
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

// The number of columns of a comma-separated line of the table.
std::size_t columnCount(const TableDef& d) {
  std::size_t n = 0;
  for (int i = 0; i < d.fieldCount; ++i) n += d.fields[i].elements;
  return n;
}

std::string columns(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " column" : " columns");
}

}  // namespace

TextFile::TemporaryNames TextFile::temporaryNames = randomTemporaryName;

TextFile::~TextFile() {
  close();
}

int TextFile::open(const std::string& path, bool create, std::string* problem) {
  path_ = path;
  std::error_code ec;
  exists_ = fs::is_regular_file(path, ec);
  if (!exists_ && !create) {
    if (problem) *problem = "File Not Found: " + path;
    return errc::FileNotFound;
  }
  if (!exists_) {
    auto parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      if (problem) *problem = "Path Not Found: " + parent.string();
      return errc::FileNotFound;
    }
  }
  rewind();
  return errc::None;
}

void TextFile::rewind() {
  if (in_.is_open()) in_.close();
  in_.clear();
  line_ = 0;
  if (exists_) in_.open(path_, std::ios::binary);
}

void TextFile::dropOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  pending_.clear();
}

int TextFile::close(std::string* problem, bool* toldBefore) {
  if (toldBefore) *toldBefore = false;
  if (in_.is_open()) in_.close();
  if (failed_) {
    failed_ = false;
    dropOutput();
    if (problem) *problem = "the file could not be written whole";
    if (toldBefore) *toldBefore = true;
    return errc::AccessDenied;
  }
  if (out_ < 0) return errc::None;
  std::string why;
  if (flush(&why) == errc::None) {
    if (::fsync(out_) != 0) why = "the file could not be written: " + systemReason(errno);
  }
  failed_ = false;
  int fd = out_;
  out_ = -1;
  if (::close(fd) != 0 && why.empty()) why = "the file could not be written: " + systemReason(errno);
  if (why.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0)
    why = "the file could not be put in place: " + systemReason(errno);
  if (why.empty()) {
    temp_.clear();
    return errc::None;
  }
  dropOutput();
  if (problem) *problem = why;
  return errc::AccessDenied;
}

void TextFile::discard() {
  failed_ = false;
  dropOutput();
}

std::int64_t TextFile::count() {
  if (!exists_) return 0;
  std::ifstream f(path_, std::ios::binary);
  std::string l;
  std::int64_t n = 0;
  while (std::getline(f, l)) ++n;
  return n;
}

std::string TextFile::format(const TableDef& d, const void* rec) {
  if (d.driver == Driver::Ascii) {
    const FieldDef& f = d.fields[0];
    if (hasOption(d, "CLIP=OFF") && f.type == FieldType::String)
      return oneLine(std::string(static_cast<const char*>(fieldio::at(f, rec)), f.length));
    return oneLine(fieldio::toText(f, rec));
  }
  std::string line;
  bool first = true;
  for (int i = 0; i < d.fieldCount; ++i) {
    const FieldDef& f = d.fields[i];
    for (int e = 0; e < f.elements; ++e) {
      if (!first) line += ',';
      first = false;
      std::string v = oneLine(fieldio::toText(f, rec, e));
      if (v.find_first_of(",\"") != std::string::npos) {
        std::string q = "\"";
        for (char c : v) {
          if (c == '"') q += '"';
          q += c;
        }
        v = q + "\"";
      }
      line += v;
    }
  }
  return line;
}

bool TextFile::split(const std::string& line, std::vector<std::string>* cols, std::string* problem) {
  cols->clear();
  std::string cur;
  // Start: before a value's first character other than a blank; Plain: in a
  // value without quotes; Quoted: between a value's quotes; Closed: after
  // its closing quote, where only blanks may stand before the comma.
  enum { Start, Plain, Quoted, Closed } state = Start;
  auto stray = [&] {
    if (problem) *problem = "a stray quote in column " + std::to_string(cols->size() + 1);
    return false;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (state == Quoted) {
      if (c != '"') {
        cur += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else {
        state = Closed;
      }
    } else if (c == ',') {
      cols->push_back(cur);
      cur.clear();
      state = Start;
    } else if (c == '"') {
      if (state != Start) return stray();
      cur.clear();
      state = Quoted;
    } else if (state == Closed) {
      if (c != ' ' && c != '\t') return stray();
    } else {
      cur += c;
      if (c != ' ') state = Plain;
    }
  }
  if (state == Quoted) {
    if (problem) *problem = "a quoted value is not closed";
    return false;
  }
  cols->push_back(cur);
  return true;
}

bool TextFile::parse(const TableDef& d, const std::string& raw, void* rec, std::string* problem) {
  fieldio::clear(d, rec);
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (d.driver == Driver::Ascii) {
    std::string why;
    if (!fieldio::fromText(d.fields[0], rec, 0, rtrim(line), &why)) {
      if (problem) *problem = "the line " + why;
      return false;
    }
    return true;
  }
  // An empty line holds no value: a record of blanks, as the importers
  // expect of a line without an identity.
  if (line.empty()) return true;
  std::vector<std::string> cols;
  if (!split(line, &cols, problem)) return false;
  // Every column must be there, unless the format lets a line leave its last
  // columns off (they are blank then).
  const std::size_t expected = columnCount(d);
  const bool shortLines = hasOption(d, "SHORTLINES=ON");
  if (cols.size() > expected || (cols.size() < expected && !shortLines)) {
    if (problem)
      *problem = columns(cols.size()) + ", " + (shortLines ? "at most " : "") + std::to_string(expected) + " expected";
    return false;
  }
  // The columns of a file from outside are cut to the width of their text
  // fields, as the exchange formats define them; numbers are never cut.
  const bool cutText = d.placement == Placement::Import;
  std::size_t c = 0;
  for (int i = 0; i < d.fieldCount; ++i) {
    const FieldDef& f = d.fields[i];
    for (int e = 0; e < f.elements; ++e, ++c) {
      if (c >= cols.size()) return true;
      if (cutText && fieldio::isText(f)) {
        std::size_t width = f.type == FieldType::String ? f.length : f.length - 1u;
        std::string v = rtrim(cols[c]);
        if (v.size() > width) cols[c] = v.substr(0, width);
      }
      std::string why;
      if (!fieldio::fromText(f, rec, e, cols[c], &why)) {
        if (problem) *problem = "column " + std::to_string(c + 1) + " (" + f.name + "): \"" + cols[c] + "\" " + why;
        return false;
      }
    }
  }
  return true;
}

bool TextFile::nextLine(std::string* line) {
  if (!in_.is_open() || !std::getline(in_, *line)) return false;
  ++line_;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

int TextFile::readNext(void* rec, std::string* problem) {
  std::string l;
  if (!nextLine(&l)) return errc::RecordNotAvailable;
  std::string why;
  if (!parse(def_, l, rec, &why)) {
    if (problem) *problem = "Line " + std::to_string(line_) + ": " + why;
    return errc::BadLine;
  }
  return errc::None;
}

int TextFile::readColumns(std::vector<std::string>* cols, std::string* problem) {
  std::string l;
  if (!nextLine(&l)) return errc::RecordNotAvailable;
  std::string why;
  if (!split(l, cols, &why)) {
    if (problem) *problem = "Line " + std::to_string(line_) + ": " + why;
    return errc::BadLine;
  }
  return errc::None;
}

int TextFile::flush(std::string* problem) {
  std::size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(out_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      if (problem) *problem = "the file could not be written: " + systemReason(n < 0 ? errno : ENOSPC);
      return errc::AccessDenied;
    }
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
  return errc::None;
}

int TextFile::append(const void* rec, std::string* problem) {
  if (failed_) {
    if (problem) *problem = "an earlier line of the file could not be written";
    return errc::AccessDenied;
  }
  if (out_ < 0) {
    // A new name beside the real file, created here: never an existing file
    // or a link that would lead the lines elsewhere.
    for (int attempt = 0; attempt < kTemporaryAttempts && out_ < 0; ++attempt) {
      std::string name = temporaryNames(path_, attempt);
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        out_ = fd;
        temp_ = name;
      } else if (errno != EEXIST) {
        failed_ = true;
        if (problem) *problem = "the file could not be written: " + systemReason(errno);
        return errc::AccessDenied;
      }
    }
    if (out_ < 0) {
      failed_ = true;
      if (problem) *problem = "the file could not be written: no new temporary name was found beside it";
      return errc::AccessDenied;
    }
  }
  pending_ += format(def_, rec);
  pending_ += "\r\n";
  if (pending_.size() >= kFlushSize) return flush(problem);
  return errc::None;
}

}  // namespace kvr
