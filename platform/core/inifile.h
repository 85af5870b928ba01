// INI files: plain [Section] and key=value lines.
//
// The reader keeps every line of an existing file, so that a file written
// back keeps its sections, keys, comments (lines beginning with ";" or "#")
// and blank lines in their order; a changed value replaces only the text after
// the "=". Section and key names are compared without regard to case; values
// are kept as written (blanks around them aside). Lines may end in CR LF or
// LF; the file is written with the line end it was read with (CR LF for a new
// file). Bytes are kept as they are: the caller decides the character set.
//
// Saving writes a temporary file in the same folder and renames it into
// place, so a reader never sees half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

class IniFile {
 public:
  IniFile() = default;
  // Reads the file when it exists; a missing file gives an empty one that
  // save() creates. Use load() to learn about read errors.
  explicit IniFile(std::filesystem::path path);

  // Reads the file, replacing the content. False with *error set when the
  // file cannot be read; a missing file gives false and an empty content.
  bool load(const std::filesystem::path& path, std::string* error = nullptr);
  // Takes the content from text.
  void loadText(std::string_view text);
  // The content as it would be written.
  std::string text() const;

  // Writes to the file it was read from (or last saved to). False with
  // *error set when that fails; the file on disk is then unchanged.
  bool save(std::string* error = nullptr);
  bool saveAs(const std::filesystem::path& path, std::string* error = nullptr);

  const std::filesystem::path& path() const noexcept { return path_; }
  void setPath(std::filesystem::path p) { path_ = std::move(p); }
  bool modified() const noexcept { return modified_; }
  // "\r\n" or "\n".
  const std::string& lineEnd() const noexcept { return eol_; }
  void setLineEnd(std::string eol) {
    eol_ = std::move(eol);
    modified_ = true;
  }

  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  std::string getString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
  // The fallback when the key is missing or its value is not a whole number.
  std::int64_t getInt(std::string_view section, std::string_view key, std::int64_t fallback = 0) const;

  // Changes the value in place, or adds the key at the end of the section
  // (after its last key), or adds the section at the end of the file.
  // Names must not hold line breaks, "=" (keys) or "]" (sections); values
  // must not hold line breaks: such calls return false and change nothing.
  bool set(std::string_view section, std::string_view key, std::string_view value);
  bool setInt(std::string_view section, std::string_view key, std::int64_t value);

  // Remove the key (every occurrence) / the whole section with its lines.
  // True when something was removed.
  bool remove(std::string_view section, std::string_view key);
  bool removeSection(std::string_view section);

  bool hasSection(std::string_view section) const;
  bool hasKey(std::string_view section, std::string_view key) const;
  // Section names as written, in file order, each once.
  std::vector<std::string> sections() const;
  // Key names of the section as written, in file order.
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Line {
    std::string raw;  // the whole line without its line end
    bool isKey = false;
    std::string key;           // trimmed
    std::size_t valuePos = 0;  // where the value begins in raw
  };
  struct Section {
    std::string name;  // empty for the lines before the first section
    bool hasHeader = false;
    std::string headerRaw;    // the header line as written
    std::vector<Line> lines;  // the header line not included
  };

  Section* findSection(std::string_view name);
  const Section* findSection(std::string_view name) const;
  static Line parseLine(std::string raw);

  std::filesystem::path path_;
  std::vector<Section> sections_;
  std::string eol_ = "\r\n";
  bool endsWithEol_ = true;
  bool modified_ = false;
};

}  // namespace kvr
