// The libraries of the program and their start and stop routines (Init and
// Kill). Each library is one Library object: its name and the libraries it
// imports, in the order its Init calls theirs. The build makes that object
// for every library from the library's link arrows; the code of a library
// adds its own routines to it (the registration of its procedures, ...):
//
//   static const kvr::LibraryRoutines routines(kvr::lib::kvr41(), startAnimals, stopAnimals);
//
// The program calls init() of the libraries it links in its fixed order and
// kill() in the reverse order.
//
// init() runs the library's body on its first call only: the imports' init
// first, in their order, then the library's own routines in the order they
// were added. Every init is counted and kill() runs the body when the last
// init is matched, so a library stops only once every library that started
// it has stopped: its own routines in the reverse order, then the kill of
// its imports in the reverse order.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

class ErrorManager;
class IniFile;

class Library {
 public:
  // A routine of the library's start: false with *why set when the library
  // cannot run (the start then goes no further).
  using InitFn = std::function<bool(ErrorManager* errors, IniFile* ini, std::string* why)>;
  using KillFn = std::function<void()>;

  Library(std::string name, std::vector<Library*> imports);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<Library*>& imports() const { return imports_; }

  // Adds routines; returns their number for removeRoutines().
  int addRoutines(InitFn init, KillFn kill = {});
  void removeRoutines(int id);

  // Starts the library (see above) with the program's error manager and
  // settings file (either may be null: the library keeps its own). Later
  // calls change nothing but are counted. False, with *why saying which
  // library failed and why, when a routine of the library or of an import
  // failed; what this call had started is stopped again.
  bool init(ErrorManager* errors, IniFile* ini, std::string* why = nullptr);
  // Matches one init(); a call without a running init does nothing.
  void kill();
  bool running() const;

  // The error manager and settings file adopted by the first init (null
  // before, or when none was passed).
  ErrorManager* errors() const { return errors_; }
  IniFile* ini() const { return ini_; }

  // Told each time a library's body starts ("init") or stops ("kill").
  using Observer = std::function<void(const Library& library, std::string_view event)>;
  static void setObserver(Observer observer);

 private:
  struct Routines {
    int id;
    InitFn init;
    KillFn kill;
  };
  void stopBody(std::size_t routinesStarted, std::size_t importsStarted);

  std::string name_;
  std::vector<Library*> imports_;
  std::vector<Routines> routines_;
  int nextId_ = 1;
  int count_ = 0;
  ErrorManager* errors_ = nullptr;
  IniFile* ini_ = nullptr;
};

// Adds routines to a library as the library is loaded (a static object in
// the library's code).
struct LibraryRoutines {
  LibraryRoutines(Library& library, Library::InitFn init, Library::KillFn kill = {});
};

// The libraries of the program; each is defined by the library itself.
namespace lib {
Library& kvr01();
Library& kvr02();
Library& kvr03();
Library& kvr11();
Library& kvr12();
Library& kvr16();
Library& kvr18();
Library& kvr21();
Library& kvr31();
Library& kvr32();
Library& kvr41();
Library& kvr42();
Library& kvr43();
Library& kvr44();
Library& kvr51();
Library& kvr52();
Library& kvr53();
}  // namespace lib

}  // namespace kvr
