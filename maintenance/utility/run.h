// The one-off data upgrades of the utility program (kvru): the run that the
// steps share (its context, its progress, its failures and warnings) and the
// steps in the order the program runs them.
//
// Every step reads and writes through the table layer. A failing table
// operation halts through the error handler with the procedure name "Main":
// the open transaction is rolled back and ProgramHalted is thrown, so what
// earlier steps (and earlier portions of the same step) committed stays. Each
// step is built so that running it again changes nothing or only recomputes
// the same values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "table/table.h"

namespace kvr::utility {

inline constexpr std::string_view kProcedure = "Main";
inline constexpr std::string_view kHeading = "Upgrade to KVR Ver. 3.1a";

// What the steps show while they work: the bar of the progress window and
// the title of the running step (empty between steps).
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setMaximum(std::uint32_t) {}
  virtual void setValue(std::uint32_t) {}
  virtual void setTitle(const std::string&) {}
};

class Run {
 public:
  Run(Context& ctx, Progress& progress, std::string programFolder, std::string dataFolder);

  Context& ctx() { return ctx_; }
  const std::string& programFolder() const { return programFolder_; }
  const std::string& dataFolder() const { return dataFolder_; }

  // A step's start: the bar's maximum, the counter at 0, the title shown.
  void begin(std::string_view title, std::uint32_t maximum);
  // One record read: the counter steps and is shown. With `wrap` it returns
  // to 0 on reaching the maximum, and the answer tells that it did.
  bool tick(bool wrap = false);
  std::uint32_t counter() const { return counter_; }
  // A step's end: the counter at 0, the title cleared.
  void end();

  // A failing table operation of a step: halts (never returns).
  [[noreturn]] void fail(const FileManager& fm, std::uint16_t number, std::string_view message);
  // A warning that does not end the run ("Warning", exclamation, OK).
  void warn(std::string_view text);

 private:
  Context& ctx_;
  Progress& progress_;
  std::string programFolder_, dataFolder_;
  std::uint32_t maximum_ = 0, counter_ = 0;
};

// A table opened for the length of a step (a counted open: the program keeps
// its own open for the run). A table that cannot be opened halts.
template <class T>
class Open {
 public:
  explicit Open(Run& run) : fm_(run.ctx().template access<T>()) {
    if (fm_.open() != Level::Benign) run.fail(fm_, 0, "Unable to Open Table " + std::string(T::label));
  }
  ~Open() { fm_.close(); }
  Open(const Open&) = delete;
  Open& operator=(const Open&) = delete;
  Access<T>* operator->() { return &fm_; }
  Access<T>& operator*() { return fm_; }
  typename T::Record& rec() { return fm_.rec; }

 private:
  Access<T>& fm_;
};

// Reads the next record of `fm`: true when there is one, false at the end;
// any other failure halts with `number` and `message`.
bool nextOrEnd(Run& run, FileManager& fm, std::uint16_t number, std::string_view message);

// The steps, each in its own group of files.
void CreateMortalityUserCodes(Run& run, std::string_view category);
void CountProgenyPerAnimal(Run& run);
void RecalcSemenUsageStatistics(Run& run);
void UpdateInternalTattooNumbers(Run& run);
void CountServicesBeforePD(Run& run);
void SetCommercialBullFlag(Run& run);
void RemoveReportWriterTable(Run& run, std::string_view table, std::string_view field);
void ResetCodedDaysInMilk(Run& run);
void SetCompulsorySystemOptions(Run& run);
void RemoveOldRuntimeFiles(Run& run);

// The number of services of the animal's lactation on or before `date`,
// matings by the impregnation method "007" not counted.
std::int16_t GetPregnancyStatus(Context& ctx, std::uint32_t animal, std::uint16_t lactation, kvr::Date date);

// The coded days in milk of the old form (a character c for (c - 33) * 2 days,
// then a NUL) in the current form (days d as the character (d + 4) / 4), the
// test days in ascending order, then a NUL; empty when the text holds no test
// day or no closing NUL (it is then left as it is).
std::string recodeDaysInMilk(std::string_view old);

// The legacy settings file of the data folder (KVR_DATA.INI): when it is
// there, the coded days in milk are re-encoded if its [PROGRAM] Date is
// before 21/04/2011 (or unreadable), and the file is removed either way.
void upgradeFromLegacySettings(Run& run);

// What the start-up removes before the steps: the old manuals of the program
// folder and the obsolete table files HDATA08A and HDATA08B of the data
// folder, each only when it is there.
void removeOldManualsAndTables(const std::string& programFolder, const std::string& dataFolder);

// The twenty-one steps in their order.
void runSteps(Run& run);

}  // namespace kvr::utility
