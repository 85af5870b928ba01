#include "animals/reproduction/eventclean.h"

#include "animals/reproduction/postings.h"
#include "common/errorhandler.h"
#include "common/transaction.h"
#include "core/decimal.h"
#include "table/range.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01E.h"
#include "tables/ADMED01F.h"
#include "tables/GUSER02B.h"

namespace kvr::animals::repro {

namespace {

constexpr std::string_view kTables = "ADMED01A,ADMED01B,ADMED01C,ADMED01D,ADMED01E,ADMED01F,GUSER02B";

void giveBack(Context& ctx, std::string_view procedure, std::uint32_t item, const Dec& dosage) {
  if (item == 0 || dosage <= Dec()) return;
  auto& items = ctx.access<db::GUSER02B>();
  items.open();
  items.rec.DPENNUMB = item;
  if (items.tryFetch(db::GUSER02B::DPENNUMBK) == Level::Benign &&
      (!items.rec.DPENUNITS.set(items.rec.DPENUNITS.value() + dosage) || items.tryUpdate() != Level::Benign))
    common::fatalTableError(ctx, procedure, 71, items, "Unable to Update Dispensary Item Record");
  items.close();
}

// Deletes every record of T whose key starts with the activity number.
template <class T>
void deleteAll(Context& ctx, std::string_view procedure, int key, std::uint32_t activity, std::string_view message,
               std::uint16_t number) {
  auto& fm = ctx.access<T>();
  fm.open();
  for (;;) {
    fm.clearBuffer();
    const auto* r = range(fm, key, activity).first();
    if (!r) break;
    if constexpr (std::is_same_v<T, db::ADMED01B>) giveBack(ctx, procedure, r->DPENNUMB, r->DOSAGE.value());
    if constexpr (std::is_same_v<T, db::ADMED01D>) {
      const std::uint32_t exam = r->OVANUMB;
      deleteAll<db::ADMED01E>(ctx, procedure, db::ADMED01E::OVANUMBK, exam, "Unable to Delete Ovary Substance record",
                              number);
    }
    if (fm.tryDeleteRecord() != Level::Benign) common::fatalTableError(ctx, procedure, number, fm, message);
  }
  fm.close();
}

}  // namespace

bool removeEventActivities(Context& ctx, std::string_view procedure, const std::vector<std::uint32_t>& activities) {
  if (activities.empty()) return true;
  reachTables(ctx, {&db::ADMED01A::def(), &db::ADMED01B::def(), &db::ADMED01C::def(), &db::ADMED01D::def(),
                    &db::ADMED01E::def(), &db::ADMED01F::def(), &db::GUSER02B::def()});
  common::WriteTransaction tx(ctx, procedure, kTables);
  if (!tx.begin(70, "The health activities of the event were not removed.")) return false;
  auto& headers = ctx.access<db::ADMED01A>();
  headers.open();
  for (std::uint32_t activity : activities) {
    headers.rec.AILNUMB = activity;
    if (headers.tryFetch(db::ADMED01A::AILNUMBK) != Level::Benign) continue;
    deleteAll<db::ADMED01B>(ctx, procedure, db::ADMED01B::AILNUMBTREATDATETIMEK, activity,
                            "Unable to Delete Treatment Detail record", 72);
    deleteAll<db::ADMED01C>(ctx, procedure, db::ADMED01C::AILNUMBMASTDATEK, activity,
                            "Unable to Delete Mastitis record", 73);
    deleteAll<db::ADMED01D>(ctx, procedure, db::ADMED01D::AILNUMBEXAMDATEK, activity,
                            "Unable to Delete Ovary Status record", 74);
    deleteAll<db::ADMED01F>(ctx, procedure, db::ADMED01F::AILNUMBEXAMDATEK, activity,
                            "Unable to Delete Post Partum record", 75);
    headers.rec.AILNUMB = activity;
    if (headers.tryFetch(db::ADMED01A::AILNUMBK) != Level::Benign || headers.tryDeleteRecord() != Level::Benign)
      common::fatalTableError(ctx, procedure, 76, headers, "Unable to Delete Treatment Header record");
  }
  headers.close();
  tx.commit(70);
  return true;
}

}  // namespace kvr::animals::repro
