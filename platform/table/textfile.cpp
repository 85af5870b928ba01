#include "table/textfile.h"

#include <cstring>
#include <filesystem>
#include <random>

#include "core/text.h"
#include "table/fieldio.h"
#include "table/table.h"

namespace kvr {

namespace fs = std::filesystem;

namespace {

bool clipOff(const TableDef& d) {
  std::string o;
  for (const char* p = d.option; *p; ++p)
    if (*p != ' ') o += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return o.find("CLIP=OFF") != std::string::npos;
}

std::string tempName(const std::string& path) {
  std::random_device rd;
  return path + ".tmp" + std::to_string(rd() % 1000000);
}

}  // namespace

TextFile::~TextFile() { close(); }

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
  line_ = 0;
  if (exists_) in_.open(path_, std::ios::binary);
}

void TextFile::close() {
  if (in_.is_open()) in_.close();
  if (out_.is_open()) {
    out_.close();
    std::error_code ec;
    if (failed_ || !out_) fs::remove(temp_, ec);
    else fs::rename(temp_, path_, ec);
    if (ec) fs::remove(temp_, ec);
  }
  temp_.clear();
}

void TextFile::discard() {
  failed_ = true;
  close();
  failed_ = false;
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
    if (clipOff(d) && f.type == FieldType::String)
      return std::string(static_cast<const char*>(fieldio::at(f, rec)), f.length);
    return fieldio::toText(f, rec);
  }
  std::string line;
  bool first = true;
  for (int i = 0; i < d.fieldCount; ++i) {
    const FieldDef& f = d.fields[i];
    for (int e = 0; e < f.elements; ++e) {
      if (!first) line += ',';
      first = false;
      std::string v = fieldio::toText(f, rec, e);
      if (v.find_first_of(",\"\r\n") != std::string::npos) {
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
  // Split into columns.
  std::vector<std::string> cols;
  std::string cur;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == ',') {
      cols.push_back(cur);
      cur.clear();
      wasQuoted = false;
    } else if (c == '"' && (cur.empty() || rtrim(cur).empty()) && !wasQuoted) {
      cur.clear();
      quoted = true;
      wasQuoted = true;
    } else {
      cur += c;
    }
  }
  if (quoted) {
    if (problem) *problem = "a quoted value is not closed";
    return false;
  }
  cols.push_back(cur);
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

int TextFile::readNext(void* rec, std::string* problem) {
  if (!in_.is_open()) return errc::RecordNotAvailable;
  std::string l;
  if (!std::getline(in_, l)) return errc::RecordNotAvailable;
  ++line_;
  std::string why;
  if (!parse(def_, l, rec, &why)) {
    if (problem) *problem = "Line " + std::to_string(line_) + ": " + why;
    return errc::BadLine;
  }
  return errc::None;
}

int TextFile::append(const void* rec, std::string* problem) {
  if (!out_.is_open()) {
    temp_ = tempName(path_);
    out_.open(temp_, std::ios::binary | std::ios::trunc);
    if (!out_) {
      if (problem) *problem = "cannot write " + temp_;
      failed_ = true;
      return errc::AccessDenied;
    }
  }
  out_ << format(def_, rec) << "\r\n";
  if (!out_) {
    failed_ = true;
    if (problem) *problem = "cannot write " + path_;
    return errc::AccessDenied;
  }
  return errc::None;
}

}  // namespace kvr
