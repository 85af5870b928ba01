#include "maintenance/utility/run.h"

#include <cctype>
#include <filesystem>

#include "common/errorhandler.h"
#include "core/errors.h"
#include "core/inifile.h"

namespace kvr::utility {

namespace fs = std::filesystem;

Run::Run(Context& ctx, Progress& progress, std::string programFolder, std::string dataFolder)
    : ctx_(ctx), progress_(progress), programFolder_(std::move(programFolder)), dataFolder_(std::move(dataFolder)) {}

void Run::begin(std::string_view title, std::uint32_t maximum) {
  maximum_ = maximum;
  counter_ = 0;
  progress_.setMaximum(maximum);
  progress_.setValue(0);
  progress_.setTitle(std::string(title));
}

bool Run::tick(bool wrap) {
  ++counter_;
  bool wrapped = false;
  if (wrap && counter_ >= maximum_) {
    counter_ = 0;
    wrapped = true;
  }
  progress_.setValue(counter_);
  return wrapped;
}

void Run::end() {
  counter_ = 0;
  progress_.setValue(0);
  progress_.setTitle({});
}

void Run::fail(const FileManager& fm, std::uint16_t number, std::string_view message) {
  kvr::common::fatalTableError(ctx_, kProcedure, number, fm, message);
}

bool nextOrEnd(Run& run, FileManager& fm, std::uint16_t number, std::string_view message) {
  if (fm.next() == Level::Benign) return true;
  if (fm.errorCode() == errc::RecordNotAvailable) return false;
  run.fail(fm, number, message);
}

void Run::warn(std::string_view text) {
  kvr::globalErrors().messageBox("Warning", text, kvr::Icon::Exclamation);
}

namespace {

void removeIfThere(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(file, ec)) fs::remove(file, ec);
}

// A date written dd/mm/yyyy; 0 (the lowest date) when it cannot be read.
kvr::Date legacyDate(std::string text) {
  const auto first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first, 10);
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return 0;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  return kvr::dateFromYmd(std::stoi(text.substr(6, 4)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2)));
}

}  // namespace

void removeOldManualsAndTables(const std::string& programFolder, const std::string& dataFolder) {
  static const char* manuals[] = {
      "Users Manual Ver 0.1e.pdf",  "Users Manual Ver 0.1f.pdf",  "Users Manual Ver 0.1g.pdf",
      "Users Manual Ver 0.1h.pdf",  "Users Manual Ver 0.1i.pdf",  "Users Manual Ver 1.0a.pdf",
      "Users Manual Ver 1.0b.pdf",  "Users Manual Ver 1.0c.pdf",  "Users Manual Ver 1.0d.pdf",
      "VELDRA How To Ver 1.0a.pdf", "VELDRA How To Ver 1.0b.pdf", "VELDRA How To Ver 1.0c.pdf",
      "VELDRA How To Ver 1.0d.pdf"};
  for (const char* m : manuals) removeIfThere(fs::path(programFolder) / m);
  for (const char* t : {"HDATA08A", "HDATA08B"}) removeIfThere(fs::path(dataFolder) / t);
}

void upgradeFromLegacySettings(Run& run) {
  const fs::path file = fs::path(run.dataFolder()) / "KVR_DATA.INI";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  kvr::IniFile ini;
  const kvr::Date written = ini.load(file) ? legacyDate(ini.getString("PROGRAM", "Date", "")) : 0;
  if (written < kvr::dateFromYmd(2011, 4, 21)) ResetCodedDaysInMilk(run);
  fs::remove(file, ec);
}

void runSteps(Run& run) {
  for (const char* category : {"CIR", "DIG", "EAE", "GEN", "ITG", "MET", "MUS", "NER", "REP", "RES", "URN"})
    CreateMortalityUserCodes(run, category);
  CountProgenyPerAnimal(run);
  RecalcSemenUsageStatistics(run);
  UpdateInternalTattooNumbers(run);
  CountServicesBeforePD(run);
  SetCommercialBullFlag(run);
  RemoveReportWriterTable(run, "HDATA05A", "YEAR");
  RemoveReportWriterTable(run, "HDATA05A", "MONTH");
  upgradeFromLegacySettings(run);
  SetCompulsorySystemOptions(run);
  RemoveOldRuntimeFiles(run);
}

}  // namespace kvr::utility
