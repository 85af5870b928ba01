#include "login/procedures.h"

#include <algorithm>
#include <charconv>

#include "core/library.h"

namespace kvr {

std::uint32_t ProcedureCall::number(std::size_t i) const {
  const std::string text = arg(i);
  std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return 0;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e + 1, n);
  return ec == std::errc() && end == text.data() + e + 1 ? n : 0;
}

void ProcedureRegistry::add(ProcedureEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.name == entry.name; });
  if (it != entries_.end())
    *it = std::move(entry);
  else
    entries_.push_back(std::move(entry));
}

void ProcedureRegistry::remove(std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.name == name; }),
      entries_.end());
}

void ProcedureRegistry::removeLibrary(std::string_view library) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.library == library; }),
      entries_.end());
}

bool ProcedureRegistry::has(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.name == name; });
}

std::optional<ProcedureEntry> ProcedureRegistry::find(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& e : entries_)
    if (e.name == name) return e;
  return std::nullopt;
}

std::vector<std::string> ProcedureRegistry::names() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  return out;
}

std::vector<ProcedureEntry> ProcedureRegistry::entries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_;
}

ProcedureRegistry& procedures() {
  static ProcedureRegistry registry;
  return registry;
}

LibraryProcedure::LibraryProcedure(Library& library, std::string name, std::string accessItems,
                                   ProcedureStarter start) {
  ProcedureEntry entry{name, library.name(), std::move(accessItems), std::move(start)};
  library.addRoutines(
      [entry](ErrorManager*, IniFile*, std::string*) {
        procedures().add(entry);
        return true;
      },
      [name] { procedures().remove(name); });
}

}  // namespace kvr
