// Parameter defaults and the removal of what the current version no longer
// uses: the empty herd/breed parameters filled, the report and selection
// definitions of a field that left the data dictionary removed, the system
// parameters given the values the program relies on, and the files of the
// previous runtime generation deleted.
#include <filesystem>
#include <string>

#include "common/transaction.h"
#include "core/text.h"
#include "main/defaults.h"
#include "maintenance/utility/run.h"
#include "table/range.h"
#include "tables/GDATA00C.h"
#include "tables/GDATA00D.h"
#include "tables/GDATA03A.h"
#include "tables/GUSER07B.h"
#include "tables/GUSER08B.h"
#include "tables/HDATA01B.h"

namespace kvr::utility {

using namespace kvr::db;
namespace fs = std::filesystem;

void SetCommercialBullFlag(Run& run) {
  Open<HDATA01B> herdBreeds(run);
  run.begin("Set Commercial Bull Not-for-Registration Flag", static_cast<std::uint32_t>(herdBreeds->records()));
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "HDATA01B");
  tx.begin(92);
  auto& r = herdBreeds.rec();
  herdBreeds->clearBuffer();
  herdBreeds->set(HDATA01B::BRDNUMBK);
  while (nextOrEnd(run, *herdBreeds, 93, "Unable to Read Herd/Breed Parameters Record")) {
    run.tick();
    bool changed = false;
    if (r.GRDBULLNFR.blank()) r.GRDBULLNFR = "N", changed = true;
    if (r.PPLENGTH == 0) r.PPLENGTH = 50, changed = true;
    if (r.MAXFLUSH == 0) r.MAXFLUSH = 21, changed = true;
    if (r.MAXEMBAGE == 0) r.MAXEMBAGE = 10, changed = true;
    if (changed && herdBreeds->tryUpdate() != Level::Benign)
      run.fail(*herdBreeds, 93, "Unable to Update Herd/Breed Parameters Record");
  }
  tx.commit(92);
  run.end();
}

namespace {

// Deletes every row of the key's first component `value`, reading the range
// again after each deletion.
template <class T>
void deleteAll(Run& run, Access<T>& rows, int key, std::uint32_t value, std::uint16_t number, const char* message) {
  for (;;) {
    rows.clearBuffer();
    rows.rec.FLDNUMB = value;
    rows.setRange(key, 1);
    if (!nextOrEnd(run, rows, number, message)) return;
    if (rows.tryDeleteRecord() != Level::Benign) run.fail(rows, number, message);
  }
}

}  // namespace

void RemoveReportWriterTable(Run& run, std::string_view table, std::string_view field) {
  Open<GDATA00C> tables(run);
  Open<GDATA00D> fields(run);
  Open<GUSER07B> columns(run);
  Open<GUSER08B> criteria(run);
  const std::string t = kvr::rtrim(table), f = kvr::rtrim(field);
  run.begin("Remove Report Writer Table: " + t + " Field: " + f, 256);
  tables->clearBuffer();
  tables.rec().TABNAME = t;
  if (tables->tryFetch(GDATA00C::TABNAMEK) != Level::Benign) {
    run.warn("Unable to Read Table record for Table: " + t + "\n" + kvr::rtrim(tables->errorText()));
    run.end();
    return;
  }
  fields->clearBuffer();
  fields.rec().TABNUMB = tables.rec().TABNUMB;
  fields.rec().FLDNAME = f;
  if (fields->tryFetch(GDATA00D::TABNUMBFLDNAMEK) != Level::Benign) {
    run.warn("Unable to Read Field record for Table: " + t + " Field: " + f + "\n" + kvr::rtrim(fields->errorText()));
    run.end();
    return;
  }
  const std::uint32_t number = fields.rec().FLDNUMB;
  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "GUSER07B,GUSER08B");
  tx.begin(87);
  deleteAll(run, *columns, GUSER07B::FLDNUMBK, number, 88, "Unable to Delete User Report Definition Record");
  deleteAll(run, *criteria, GUSER08B::FLDNUMBK, number, 89, "Unable to Delete Selection Criteria Detail Record");
  tx.commit(87);
  run.end();
}

void SetCompulsorySystemOptions(Run& run) {
  Open<GDATA03A> parameters(run);
  run.begin("Set Compulsory Options in System Parameters Table", 0);
  // The record with the installation's defaults when there is none.
  kvr::app::addDefaultSystemParameters(run.ctx(), run.programFolder(), 102, "Unable to Add System Parameter record");
  auto& p = parameters.rec();
  parameters->clearBuffer();
  if (!kvr::inOrder(*parameters, -1).first()) run.fail(*parameters, 103, "Unable to Read System Parameter record");
  if (p.LINESPPP == 0 || p.LINESPPL == 0) {
    p.LINESPPP = 47;
    p.LINESPPL = 37;
    if (parameters->tryUpdate() != Level::Benign)
      run.fail(*parameters, 104, "Unable to Update System Parameter record");
  }
  if (p.DEFDXEXPOPT[1] == 0 || p.DEFDXEXPOPT[6] == 0 || p.DEFDXEXPOPT[7] == 0) {
    kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "GDATA03A");
    tx.begin(105);
    p.DEFDXEXPOPT[1] = p.DEFDXEXPOPT[6] = p.DEFDXEXPOPT[7] = 1;
    if (parameters->tryUpdate() != Level::Benign)
      run.fail(*parameters, 106, "Unable to Update System Parameter record");
    tx.commit(105);
  }
  if (p.ASEBCKDAYS == 0) {
    kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "GDATA03A");
    tx.begin(107);
    p.ASEBCKDAYS = 40;
    if (parameters->tryUpdate() != Level::Benign)
      run.fail(*parameters, 108, "Unable to Update System Parameter record");
    tx.commit(107);
  }
  run.end();
}

void RemoveOldRuntimeFiles(Run& run) {
  static const char* files[] = {"autonet.exe", "c6fm2x.dll",   "c60asc.dll",   "c60ascx.dll", "c60bas.dll",
                                "c60basx.dll", "c60clpx.dll",  "c60cpxml.dll", "c60db3x.dll", "c60db4x.dll",
                                "c60defx.dll", "c60dfif.dll",  "c60dfifx.dll", "c60dos.dll",  "c60dosx.dll",
                                "c60igx.dll",  "c60metx.dll",  "c60offx.dll",  "c60olex.dll", "c60run.dll",
                                "c60runx.dll", "c60statx.dll", "c60tps.dll",   "c60tpsx.dll", "c60xmlty.dll",
                                "pwutil.dll",  "s6tpsx.dll",   "zlib.dll",     "dssw2.tps"};
  run.begin("Remove the Files of the Previous Runtime", 256);
  for (const char* name : files) {
    std::error_code ec;
    const fs::path file = fs::path(run.programFolder()) / name;
    if (fs::exists(file, ec)) fs::remove(file, ec);
  }
  run.end();
}

}  // namespace kvr::utility
