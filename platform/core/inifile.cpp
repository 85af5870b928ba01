#include "core/inifile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvr {

namespace {

std::string_view trimWs(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

bool hasLineBreak(std::string_view t) {
  return t.find_first_of("\r\n") != std::string_view::npos;
}

// "[name]" (blanks and a trailing comment allowed); the name or nothing.
std::optional<std::string> headerName(std::string_view line) {
  const std::string_view t = trimWs(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(trimWs(t.substr(1, close - 1)));
}

std::string errnoText(const std::string& what, const std::filesystem::path& p) {
  return what + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) {
  load(path);
  path_ = std::move(path);
}

IniFile::Line IniFile::parseLine(std::string raw) {
  Line l;
  l.raw = std::move(raw);
  const std::string_view t = trimWs(l.raw);
  if (t.empty() || t.front() == ';' || t.front() == '#') return l;
  const std::size_t eq = l.raw.find('=');
  if (eq == std::string::npos) return l;
  const std::string_view key = trimWs(std::string_view(l.raw).substr(0, eq));
  if (key.empty()) return l;
  l.isKey = true;
  l.key = std::string(key);
  std::size_t v = eq + 1;
  while (v < l.raw.size() && (l.raw[v] == ' ' || l.raw[v] == '\t')) ++v;
  l.valuePos = v;
  return l;
}

bool IniFile::load(const std::filesystem::path& path, std::string* error) {
  path_ = path;
  sections_.clear();
  modified_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = errnoText("Cannot read", path);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = errnoText("Cannot read", path);
    sections_.clear();
    return false;
  }
  loadText(ss.str());
  modified_ = false;
  return true;
}

void IniFile::loadText(std::string_view text) {
  sections_.clear();
  sections_.push_back(Section{});
  eol_ = text.find("\r\n") != std::string_view::npos || text.empty() ? "\r\n" : "\n";
  endsWithEol_ = text.empty() || text.back() == '\n';
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const auto name = headerName(line)) {
      Section s;
      s.name = *name;
      s.hasHeader = true;
      s.headerRaw = std::string(line);
      sections_.push_back(std::move(s));
    } else {
      sections_.back().lines.push_back(parseLine(std::string(line)));
    }
  }
  modified_ = true;
}

std::string IniFile::text() const {
  std::string out;
  bool first = true;
  auto emit = [&](const std::string& line) {
    if (!first) out += eol_;
    out += line;
    first = false;
  };
  for (const Section& s : sections_) {
    if (s.hasHeader) emit(s.headerRaw);
    for (const Line& l : s.lines) emit(l.raw);
  }
  if (!first && endsWithEol_) out += eol_;
  return out;
}

bool IniFile::save(std::string* error) {
  if (path_.empty()) {
    if (error) *error = "The INI file has no file name";
    return false;
  }
  return saveAs(path_, error);
}

bool IniFile::saveAs(const std::filesystem::path& path, std::string* error) {
  const std::string content = text();
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    if (error) *error = errnoText("Cannot create a temporary file in", dir);
    return false;
  }
  // Keep the permissions of the file being replaced.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else
    ::fchmod(fd, 0644);
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  std::string why;
  if (!ok) why = errnoText("Cannot write", tmpl);
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errnoText("Cannot write", tmpl);
  }
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ok = false;
    why = errnoText("Cannot replace", path);
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    if (error) *error = why;
    return false;
  }
  path_ = path;
  modified_ = false;
  return true;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
  for (Section& s : sections_)
    if (s.hasHeader && sameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
  return const_cast<IniFile*>(this)->findSection(name);
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!s.hasHeader || !sameName(s.name, section)) continue;
    for (const Line& l : s.lines)
      if (l.isKey && sameName(l.key, key)) return std::string(trimWs(std::string_view(l.raw).substr(l.valuePos)));
  }
  return std::nullopt;
}

std::string IniFile::getString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const auto v = get(section, key);
  return v ? *v : std::string(fallback);
}

std::int64_t IniFile::getInt(std::string_view section, std::string_view key, std::int64_t fallback) const {
  const auto v = get(section, key);
  if (!v || v->empty()) return fallback;
  std::string_view t = *v;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t out = 0;
  const auto res = std::from_chars(t.data(), t.data() + t.size(), out);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return fallback;
  return out;
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos || trimWs(key).empty() ||
      trimWs(section).empty())
    return false;
  section = trimWs(section);
  key = trimWs(key);
  for (Section& s : sections_) {
    if (!s.hasHeader || !sameName(s.name, section)) continue;
    for (Line& l : s.lines)
      if (l.isKey && sameName(l.key, key)) {
        const std::string newRaw = l.raw.substr(0, l.valuePos) + std::string(value);
        if (newRaw != l.raw) {
          l.raw = newRaw;
          modified_ = true;
        }
        return true;
      }
  }
  if (sections_.empty()) sections_.push_back(Section{});
  Section* s = findSection(section);
  if (!s) {
    // A new section at the end, a blank line before it.
    Section& last = sections_.back();
    const bool emptyFile = sections_.size() == 1 && last.lines.empty();
    if (!emptyFile) {
      const bool blankBefore = !last.lines.empty() && trimWs(last.lines.back().raw).empty();
      if (!blankBefore && !(last.lines.empty() && !last.hasHeader)) last.lines.push_back(parseLine(""));
    }
    Section ns;
    ns.name = std::string(section);
    ns.hasHeader = true;
    ns.headerRaw = "[" + ns.name + "]";
    sections_.push_back(std::move(ns));
    s = &sections_.back();
    endsWithEol_ = true;
  }
  // After the section's last key line (comments and blanks after it stay
  // after the new key's place only when they follow the last key).
  std::size_t at = 0;
  for (std::size_t i = 0; i < s->lines.size(); ++i)
    if (s->lines[i].isKey) at = i + 1;
  if (at == 0) {
    // No key yet: after the comments that directly follow the header,
    // before trailing blank lines.
    at = s->lines.size();
    while (at > 0 && trimWs(s->lines[at - 1].raw).empty()) --at;
  }
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                  parseLine(std::string(key) + "=" + std::string(value)));
  if (&sections_.back() == s && at == s->lines.size() - 1) endsWithEol_ = true;
  modified_ = true;
  return true;
}

bool IniFile::setInt(std::string_view section, std::string_view key, std::int64_t value) {
  return set(section, key, std::to_string(value));
}

bool IniFile::remove(std::string_view section, std::string_view key) {
  bool removed = false;
  for (Section& s : sections_) {
    if (!s.hasHeader || !sameName(s.name, section)) continue;
    for (auto it = s.lines.begin(); it != s.lines.end();) {
      if (it->isKey && sameName(it->key, key)) {
        it = s.lines.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
  }
  modified_ = modified_ || removed;
  return removed;
}

bool IniFile::removeSection(std::string_view section) {
  bool removed = false;
  for (auto it = sections_.begin(); it != sections_.end();) {
    if (it->hasHeader && sameName(it->name, section)) {
      it = sections_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  modified_ = modified_ || removed;
  return removed;
}

bool IniFile::hasSection(std::string_view section) const {
  return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
  return get(section, key).has_value();
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) {
    if (!s.hasHeader) continue;
    bool seen = false;
    for (const auto& n : out) seen = seen || sameName(n, s.name);
    if (!seen) out.push_back(s.name);
  }
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  for (const Section& s : sections_)
    if (s.hasHeader && sameName(s.name, section))
      for (const Line& l : s.lines)
        if (l.isKey) out.push_back(l.key);
  return out;
}

}  // namespace kvr
