#include "core/library.h"

#include <algorithm>
#include <utility>

namespace kvr {

namespace {
// Init and Kill run on the program's first thread; the lock keeps a stray
// call from another thread from seeing half a start.
std::recursive_mutex& lifecycleMutex() {
  static std::recursive_mutex m;
  return m;
}
Library::Observer& observer() {
  static Library::Observer o;
  return o;
}
void tell(const Library& l, std::string_view event) {
  if (observer()) observer()(l, event);
}
}  // namespace

Library::Library(std::string name, std::vector<Library*> imports)
    : name_(std::move(name)), imports_(std::move(imports)) {}

int Library::addRoutines(InitFn init, KillFn kill) {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  routines_.push_back({nextId_, std::move(init), std::move(kill)});
  return nextId_++;
}

void Library::removeRoutines(int id) {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  std::erase_if(routines_, [id](const Routines& r) { return r.id == id; });
}

bool Library::init(ErrorManager* errors, IniFile* ini, std::string* why) {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  if (count_ > 0) {
    ++count_;
    return true;
  }
  errors_ = errors;
  ini_ = ini;
  std::size_t imports = 0;
  for (; imports < imports_.size(); ++imports) {
    if (!imports_[imports]->init(errors, ini, why)) {
      stopBody(0, imports);
      return false;
    }
  }
  tell(*this, "init");
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    std::string reason;
    if (routines_[i].init && !routines_[i].init(errors, ini, &reason)) {
      if (why) *why = "Unable to Start the Library " + name_ + (reason.empty() ? "" : ":\n" + reason);
      tell(*this, "kill");
      stopBody(i, imports);
      return false;
    }
  }
  count_ = 1;
  return true;
}

void Library::kill() {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  if (count_ == 0 || --count_ > 0) return;
  tell(*this, "kill");
  stopBody(routines_.size(), imports_.size());
}

void Library::stopBody(std::size_t routinesStarted, std::size_t importsStarted) {
  for (std::size_t i = std::min(routinesStarted, routines_.size()); i-- > 0;)
    if (routines_[i].kill) routines_[i].kill();
  for (std::size_t i = importsStarted; i-- > 0;) imports_[i]->kill();
  errors_ = nullptr;
  ini_ = nullptr;
}

bool Library::running() const {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  return count_ > 0;
}

void Library::setObserver(Observer o) {
  std::lock_guard<std::recursive_mutex> lock(lifecycleMutex());
  observer() = std::move(o);
}

LibraryRoutines::LibraryRoutines(Library& library, Library::InitFn init, Library::KillFn kill) {
  library.addRoutines(std::move(init), std::move(kill));
}

}  // namespace kvr
