// The directory of procedures that a menu or another window can start by
// name. Each library adds its procedures when it is started and takes them
// out again when it stops; the frame looks a procedure up when it builds its
// menu (an item whose procedure is not in the directory is shown disabled)
// and starts it in a procedure context of its own.
//
// A procedure's code is in a file of its own name in its area's folder,
// which registers it with its library:
//
//   static const kvr::LibraryProcedure procedure(kvr::lib::kvr02(), "CmpDispensaryStockHistory", "Access",
//                                                &startCmpDispensaryStockHistory);
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kvr {

class Context;

// What a started procedure receives with its context. Values that one window
// hands to another travel here, never through process-wide globals.
struct ProcedureCall {
  // The text arguments (at most two; "AutoComp" and the like mark an
  // automatic start).
  std::vector<std::string> args;
  // Text argument i, empty when the caller passed none.
  std::string arg(std::size_t i) const { return i < args.size() ? args[i] : std::string(); }
  // Text argument i as a number: 0 when missing or not a whole number that
  // fits.
  std::uint32_t number(std::size_t i) const;
  // The animal and herd the procedure is narrowed to; set to 0 by the items
  // that must start unnarrowed, empty when the caller hands none.
  std::optional<std::uint32_t> animal;
  std::optional<std::uint16_t> herd;
  // The login session of the caller.
  long appNumber = 0;
  // For an automatic start: to be called once the automatic compilation or
  // export is done (it clears the frame's due flag). The frame sees the
  // window close by itself.
  std::function<void()> automaticDone;
};

// Starts the procedure in the context given (which the caller keeps alive as
// long as the window returned lives). Returns the procedure's window, to be
// shown as a child of the frame, or null when the procedure ran without a
// window or refused to open.
using ProcedureStarter = std::function<QWidget*(Context& context, const ProcedureCall& call)>;

struct ProcedureEntry {
  std::string name;         // the procedure's name, e.g. "BrwMasterRecords"
  std::string library;      // the deliverable that holds it, e.g. "KVR41"
  std::string accessItems;  // its access items, "Access|InsertBtn|..."
  ProcedureStarter start;
};

class ProcedureRegistry {
 public:
  // Adds or replaces the procedure of that name.
  void add(ProcedureEntry entry);
  void remove(std::string_view name);
  // Takes out every procedure of that library.
  void removeLibrary(std::string_view library);
  bool has(std::string_view name) const;
  // A copy of the entry, empty when unknown.
  std::optional<ProcedureEntry> find(std::string_view name) const;
  std::vector<std::string> names() const;
  // Copies of every entry, in the order they were added.
  std::vector<ProcedureEntry> entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<ProcedureEntry> entries_;
};

// The one directory of the process.
ProcedureRegistry& procedures();

class Library;

// A procedure of a library (a static object in the procedure's file): the
// library's start adds it to the directory, under the library's name, and its
// stop takes it out again.
struct LibraryProcedure {
  LibraryProcedure(Library& library, std::string name, std::string accessItems, ProcedureStarter start);
};

}  // namespace kvr
