#include "animals/udder/trimming.h"

#include "common/errorhandler.h"
#include "common/transaction.h"
#include "table/range.h"
#include "tables/ADATA01A.h"
#include "tables/GUSER06A.h"

namespace kvr::animals {

namespace {
constexpr const char* kProcedure = "UpdHoofCareStats";
}

std::uint32_t saveTrimming(Context& ctx, db::ADMED11A::Record header, const std::string& remarks,
                           std::vector<db::ADMED11B::Record> claws, bool insert) {
  auto& heads = ctx.access<db::ADMED11A>();
  auto& rows = ctx.access<db::ADMED11B>();
  // The tables the header's rules read are opened before the transaction
  // begins: a placement is not attached inside one.
  auto& animals = ctx.access<db::ADATA01A>();
  auto& operators = ctx.access<db::GUSER06A>();
  FileManager* used[] = {&heads, &rows, &animals, &operators};
  for (FileManager* f : used) f->open();
  struct Closer {
    FileManager* const (&files)[4];
    ~Closer() {
      for (FileManager* f : files) f->close();
    }
  } closer{used};
  common::WriteTransaction tx(ctx, kProcedure, "ADMED11A, ADMED11B");
  if (!tx.begin(1, "The hoof trimming was not saved.")) return 0;
  if (insert) {
    heads.rec = header;
    heads.rec.HHNUMB = 0;
    heads.setMemo(0, remarks);
    if (heads.insertNextNumber(db::ADMED11A::HHNUMBK, false) != Level::Benign)
      common::fatalTableError(ctx, kProcedure, 2, heads, "Unable to Add Hoof Care Header record");
  } else {
    heads.clearBuffer();
    heads.rec.HHNUMB = header.HHNUMB;
    if (heads.tryFetch(db::ADMED11A::HHNUMBK) != Level::Benign)
      common::fatalTableError(ctx, kProcedure, 3, heads, "Unable to Read Hoof Care Header record");
    heads.rec = header;
    heads.setMemo(0, remarks);
    if (heads.tryUpdate() != Level::Benign)
      common::fatalTableError(ctx, kProcedure, 4, heads, "Unable to Update Hoof Care Header record");
    for (auto& old : range(rows, db::ADMED11B::HHNUMBK, header.HHNUMB)) {
      (void)old;
      if (rows.tryDeleteRecord() != Level::Benign)
        common::fatalTableError(ctx, kProcedure, 5, rows, "Unable to Delete Hoof Care Detail record");
    }
  }
  const std::uint32_t number = heads.rec.HHNUMB;
  for (const ClawPlace& place : kClawWriteOrder)
    for (auto& claw : claws)
      if (rtrimView(claw.FOODID.str()) == place.foot && rtrimView(claw.CLAWID.str()) == place.claw) {
        rows.rec = claw;
        rows.rec.HHNUMB = number;
        if (rows.tryInsert() != Level::Benign)
          common::fatalTableError(ctx, kProcedure, static_cast<std::uint16_t>(6 + (&place - kClawWriteOrder)), rows,
                                  "Unable to Add Hoof Care Detail record");
      }
  tx.commit(14, "Unable to Logout Relevant Table(s)");
  return number;
}

}  // namespace kvr::animals
