#include "main/defaults.h"

#include <filesystem>
#include <vector>

#include "common/errorhandler.h"
#include "core/datetime.h"
#include "core/errors.h"
#include "maintenance/startup/folders.h"
#include "main/globals.h"
#include "table/range.h"
#include "tables/GDATA03A.h"
#include "tables/GDATA03B.h"
#include "tables/GUSER12A.h"
#include "tables/SDATA02A.h"

namespace kvr::app {

using kvr::common::GLOBALERRORHANDLER;
using namespace kvr::db;

namespace {

void failed(Context& ctx, FileManager& fm, int number, const char* message) {
  GLOBALERRORHANDLER(ctx, "Main", static_cast<std::uint16_t>(number), 1, fm.errorCode() ? fm.errorCode() : -999,
                     fm.displayName(), fm.errorText(), message);
}

void fillSystemParameters(Context& ctx, const std::string& programFolder) {
  auto& r = ctx.access<GDATA03A>().rec;
  r.LITERKILO.setRaw(10320);
  r.BPCMBFATFAC.setRaw(128200);
  r.BPCMPROTFAC.setRaw(71300);
  r.BPCMMILKFAC.setRaw(3230);
  r.LINESPPP = 47;
  r.LINESPPL = 37;
  r.HRDCMPFLAG = 1;
  r.ELTTAGTYPE = "N";
  const char* seasons = "MMAAAWWWSSSM";
  kvr::String<1>* months[12] = {&r.JANUARY, &r.FEBRUARY, &r.MARCH,     &r.APRIL,   &r.MAY,      &r.JUNE,
                                &r.JULY,    &r.AUGUST,   &r.SEPTEMBER, &r.OCTOBER, &r.NOVEMBER, &r.DECEMBER};
  for (int i = 0; i < 12; ++i) *months[i] = std::string(1, seasons[i]);
  r.BUPINTVAL = 6;
  r.FMCINTVAL = 6;
  // The backup folder of the installation, made with it (blank when its path
  // is too long for the field: the operator sets it in the system
  // parameters).
  std::string backups = joinPath(programFolder, "BACKUPS");
  if (backups.size() <= 115) {
    r.BUPFOLDER = backups;
    std::error_code ec;
    std::filesystem::create_directories(backups, ec);
  }
}

// Answers whether a path was too long for its field.
bool fillFolderPaths(Context& ctx, const std::string& dataFolder) {
  auto& r = ctx.access<SDATA02A>().rec;
  std::string f = dataFolder;
  if (!f.empty() && f.back() != '/') f += '/';
  struct P {
    kvr::String<115>* field;
    const char* sub;
  } paths[] = {
      {&r.SOCDIRIMP, "SOC/IMPORT"}, {&r.SOCDIREXP, "SOC/EXPORT"}, {&r.SOCDIRARC, "SOC/IMPORT/ARCHIVE"},
      {&r.OMRDIRIMP, "OMR/IMPORT"}, {&r.OMRDIREXP, "OMR/EXPORT"}, {&r.OMRDIRARC, "OMR/IMPORT/ARCHIVE"},
      {&r.CONDIRIMP, "CST/IMPORT"}, {&r.CONDIREXP, "CST/EXPORT"}, {&r.CONDIRARC, "CST/IMPORT/ARCHIVE"},
      {&r.GENDIRIMP, "GEN/IMPORT"}, {&r.GENDIREXP, "GEN/EXPORT"}, {&r.GENDIRARC, "GEN/IMPORT/ARCHIVE"},
  };
  bool tooLong = false;
  for (auto& p : paths) {
    std::string full = f + p.sub;
    if (full.size() <= 115)
      *p.field = full;
    else
      tooLong = true;
  }
  return tooLong;
}

void fillMilkMachineParameters(Context& ctx) {
  auto& r = ctx.access<GUSER12A>().rec;
  r.DAYSHIFT = kvr::timeFromHms(12, 0);
  r.MD1SESSION = 1;
  r.MD2SESSIONS[0] = 1;
  r.MD2SESSIONS[1] = 2;
  r.MD3SESSIONS[0] = 1;
  r.MD3SESSIONS[1] = 2;
  r.MD3SESSIONS[2] = 3;
  r.MD4SESSIONS[0] = 1;
  r.MD4SESSIONS[1] = 2;
  r.MD4SESSIONS[2] = 3;
  r.MD4SESSIONS[3] = 4;
}

void fillCommunicationParameters(Context& ctx) {
  auto& r = ctx.access<GDATA03B>().rec;
  r.HTAGPORT = 2;
  r.HTAGBAUD = 115200;
  r.HTAGPARITY = 0;
  r.HTAGDATA = 8;
  r.HTAGSTOP = 1;
  r.LTAGTYPE = "T";
  r.LTAGPORT = 3;
  r.LTAGBAUD = 9600;
  r.LTAGPARITY = 0;
  r.LTAGDATA = 8;
  r.LTAGSTOP = 1;
  r.LTAGPART = ";";
  r.SCLTYPE = "L";
  r.SCLPORT = 1;
  r.SCLBAUD = 9600;
  r.SCLPARITY = 0;
  r.SCLDATA = 8;
  r.SCLSTOP = 1;
  r.SCLREADS = 45;
}

// Reads a table of one record, adding it with its defaults when the table is
// empty: under the write lock, after looking again, so that two stations
// starting together never add two.
template <class T, class Fill>
void readOrAdd(Context& ctx, int number, const char* message, Fill fill) {
  auto& t = ctx.access<T>();
  if (t.firstOrDefault([&](FileManager&) { fill(); }) != Level::Benign) failed(ctx, t, number, message);
}

template <class T>
void readFirst(Context& ctx, int number, const char* message) {
  auto& t = ctx.access<T>();
  t.clearBuffer();
  if (!kvr::inOrder(t, -1).first()) failed(ctx, t, number, message);
}

}  // namespace

void addDefaultSystemParameters(Context& ctx, const std::string& programFolder, std::uint16_t number,
                                const char* message) {
  readOrAdd<GDATA03A>(ctx, number, message, [&] { fillSystemParameters(ctx, programFolder); });
}

void addDefaultRecords(Context& ctx, const std::string& programFolder, const std::string& dataFolder,
                       bool dataFolderOnly) {
  if (!dataFolderOnly) addDefaultSystemParameters(ctx, programFolder, 11, "Unable to Add System Parameter Record");
  bool tooLong = false;
  readOrAdd<SDATA02A>(ctx, 12, "Unable to Add Folder Path Record", [&] { tooLong = fillFolderPaths(ctx, dataFolder); });
  if (tooLong)
    kvr::globalErrors().messageBox("Warning...",
                                   "The data folder " + dataFolder +
                                       "\nis too long for the exchange folder paths (at most 115 characters).\n"
                                       "Set the exchange folders with Comms, Folder Paths.",
                                   kvr::Icon::Exclamation);
  if (dataFolderOnly) return;
  readOrAdd<GUSER12A>(ctx, 13, "Unable to Add EMM Parameter Record", [&] { fillMilkMachineParameters(ctx); });
  readOrAdd<GDATA03B>(ctx, 14, "Unable to Add Communication Parameter Record",
                      [&] { fillCommunicationParameters(ctx); });
}

void readParameters(Context& ctx, bool dataFolderOnly) {
  if (!dataFolderOnly) readFirst<GDATA03A>(ctx, 15, "Unable to Read System Parameter Record");
  readFirst<SDATA02A>(ctx, 16, "Unable to Read Folder Path Record");
  if (dataFolderOnly) return;
  readFirst<GUSER12A>(ctx, 17, "Unable to Read EMM Parameter Record");
  readFirst<GDATA03B>(ctx, 18, "Unable to Read Communication Parameter Record");
}

void setSerialGlobals(Context& ctx) {
  auto& g = run();
  const auto& spt = ctx.access<GDATA03A>().rec;
  const auto& cpa = ctx.access<GDATA03B>().rec;
  g.tagReaderNo.clear();
  g.hftPort = g.lftPort = g.sclPort = 0;
  g.hftOpen = g.lftOpen = g.sclOpen = 0;
  g.rdrType = cpa.LTAGTYPE.blank() ? ' ' : cpa.LTAGTYPE.view()[0];
  g.tagType = spt.ELTTAGTYPE.blank() ? 'N' : spt.ELTTAGTYPE.view()[0];
  if (g.tagType == 'H' && cpa.HTAGPORT != 0) g.hftPort = cpa.HTAGPORT - 1;
  if (g.tagType == 'L' && cpa.LTAGPORT != 0) g.lftPort = cpa.LTAGPORT - 1;
  if (cpa.SCLPORT != 0) g.sclPort = cpa.SCLPORT - 1;
}

}  // namespace kvr::app
