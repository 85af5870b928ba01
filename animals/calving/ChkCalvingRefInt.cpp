#include "animals/calving/ChkCalvingRefInt.h"

#include "animals/calving/tablework.h"
#include "animals/master/formsave.h"
#include "common/errorhandler.h"
#include "common/transaction.h"
#include "core/datetime.h"
#include "core/errors.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADPRD01A.h"
#include "tables/ADPRD02A.h"
#include "tables/ADPRD03A.h"
#include "tables/ADPRD04A.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP01C.h"

namespace kvr::animals::calving {

namespace {

constexpr const char* kRefused = "Referential Integrity Delete Error...";

void deleteDependants(kvr::Context& ctx, const kvr::db::ADREP01A::Record& c) {
  using namespace kvr::db;
  const std::uint32_t dam = c.ANIMNUMB;
  const char* p = kDeleteProcedure;
  deleteRange<ADREP01C>(
      ctx, p, ADREP01C::BNOTNUMBK, 1, [&](auto& r) { r.BNOTNUMB = c.BNOTNUMB; }, kEveryRecord, 2,
      "Unable to Delete Birth Notification Log");
  if (c.DAMPGNUMB != 0)
    deleteRange<ADATA01E>(
        ctx, p, ADATA01E::ANIMNUMBPGDATETIMEDK, 2,
        [&](auto& r) {
          r.ANIMNUMB = dam;
          r.PGDATE = c.DAMPGDATE;
          r.PGTIME = kvr::kLastTime;  // newest first: from the day's last time
        },
        [&](auto& r) { return r.PRODNUMB == c.DAMPGNUMB; }, 3, "Unable to Delete Production Group Log");
  if (c.DAMFGNUMB != 0)
    deleteRange<ADATA01F>(
        ctx, p, ADATA01F::ANIMNUMBFGDATETIMEDK, 2,
        [&](auto& r) {
          r.ANIMNUMB = dam;
          r.FGDATE = c.DAMFGDATE;
          r.FGTIME = kvr::kLastTime;
        },
        [&](auto& r) { return r.FEEDNUMB == c.DAMFGNUMB; }, 4, "Unable to Delete Feeding Group Log");
  if (c.DAMMASS != 0)
    deleteRange<ADGRW01A>(
        ctx, p, ADGRW01A::ANIMNUMBMEASDATEK, 2,
        [&](auto& r) {
          r.ANIMNUMB = dam;
          r.MEASDATE = c.DAMWMEASDATE;
        },
        kEveryRecord, 5, "Unable to Delete Mass records");
  if (c.DAMHEIGHT != 0)
    deleteRange<ADGRW02A>(
        ctx, p, ADGRW02A::ANIMNUMBMEASDATEK, 2,
        [&](auto& r) {
          r.ANIMNUMB = dam;
          r.MEASDATE = c.DAMHMEASDATE;
        },
        kEveryRecord, 6, "Unable to Delete Height record");
  if (!c.DAMCONDS.isZero())
    deleteRange<ADGRW03A>(
        ctx, p, ADGRW03A::ANIMNUMBEVALDATEK, 2,
        [&](auto& r) {
          r.ANIMNUMB = dam;
          r.EVALDATE = c.DAMCSEVALDATE;
        },
        kEveryRecord, 7, "Unable to Delete Condition Score record");
  auto ofCalfDate = [&](auto& r) {
    r.ANIMNUMB = dam;
    r.CALFDATE = c.CALFDATE;
  };
  deleteRange<ADPRD02A>(ctx, p, ADPRD02A::ANIMNUMBCALFDATEK, 2, ofCalfDate, kEveryRecord, 8,
                        "Unable to Delete Un-Official Completed Lactations");
  deleteRange<ADPRD03A>(ctx, p, ADPRD03A::ANIMNUMBCALFMEASDATETIMEK, 2, ofCalfDate, kEveryRecord, 9,
                        "Unable to Delete Daily Milk Yields");
  deleteRange<ADPRD04A>(ctx, p, ADPRD04A::ANIMNUMBCALFMEASDATEK, 2, ofCalfDate, kEveryRecord, 10,
                        "Unable to Delete Test-Day Results");
}

}  // namespace

std::uint8_t ChkCalvingRefInt(kvr::Context& ctx, std::uint32_t number) {
  using namespace kvr::db;
  master::OpenTables tables(
      ctx, {&ADREP01A::def(), &ADREP01C::def(), &ADATA01E::def(), &ADATA01F::def(), &ADGRW01A::def(), &ADGRW02A::def(),
            &ADGRW03A::def(), &ADPRD01A::def(), &ADPRD02A::def(), &ADPRD03A::def(), &ADPRD04A::def()});
  auto& calvings = ctx.access<ADREP01A>();
  calvings.clearBuffer();
  calvings.rec.BNOTNUMB = number;
  if (calvings.tryFetch(ADREP01A::BNOTNUMBK) != kvr::Level::Benign) return 0;
  const ADREP01A::Record c = calvings.rec;
  if (c.PROGNUMB != 0) {
    kvr::messageBox(kRefused,
                    "A Master Animal record was created for this Calving...\r\rIt cannot be deleted while this "
                    "reference exists !");
    return 3;
  }
  auto& official = ctx.access<ADPRD01A>();
  official.clearBuffer();
  official.rec.ANIMNUMB = c.ANIMNUMB;
  official.rec.CALFDATE = c.CALFDATE;
  if (official.tryFetch(ADPRD01A::ANIMNUMBCALFDATEK) == kvr::Level::Benign) {
    kvr::messageBox(kRefused,
                    "There is an Official Completed Lactation for this Calving...\r\rIt cannot be deleted while this "
                    "reference exists !");
    return 3;
  }
  if (kvr::messageBox("Confirm Delete...", "Are you sure you want to delete the highlighted record?",
                      kvr::Icon::Question, {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) != 1)
    return 3;

  kvr::common::WriteTransaction tx(ctx, kDeleteProcedure, "10-Tables");
  if (!tx.begin(1, "The calving was not deleted.")) return 3;
  deleteDependants(ctx, c);
  calvings.clearBuffer();
  calvings.rec.BNOTNUMB = number;
  if (calvings.tryFetch(ADREP01A::BNOTNUMBK) == kvr::Level::Benign && calvings.tryDeleteRecord() != kvr::Level::Benign)
    kvr::common::fatalTableError(ctx, kDeleteProcedure, 11, calvings, "Unable to Delete Calving record");
  tx.commit(1);
  return 0;
}

}  // namespace kvr::animals::calving
