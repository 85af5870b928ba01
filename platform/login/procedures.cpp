#include "login/procedures.h"

#include <algorithm>

namespace kvr {

void ProcedureRegistry::add(ProcedureEntry entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.name == entry.name; });
  if (it != entries_.end()) *it = std::move(entry);
  else entries_.push_back(std::move(entry));
}

void ProcedureRegistry::remove(std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const ProcedureEntry& e) { return e.name == name; }),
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

ProcedureRegistry& procedures() {
  static ProcedureRegistry registry;
  return registry;
}

}  // namespace kvr
