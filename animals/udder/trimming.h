// Saving one hoof trimming: its header and the rows of its ticked claws are
// written in one transaction, the trimming's number taken inside it, so two
// stations saving at once get distinct numbers and a failure leaves the
// trimming as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table.h"
#include "tables/ADMED11A.h"
#include "tables/ADMED11B.h"

namespace kvr::animals {

// The claws in the order their rows are written: foot and claw letter.
struct ClawPlace {
  const char* foot;
  const char* claw;
};
inline constexpr ClawPlace kClawWriteOrder[8] = {{"LF", "I"}, {"LF", "O"}, {"LR", "I"}, {"LR", "O"},
                                                 {"RF", "I"}, {"RF", "O"}, {"RR", "I"}, {"RR", "O"}};

// Insert: the header gets the next trimming number; change: the header is
// updated and its old claw rows are replaced by `claws`. The claw rows get
// the header's number. Answers the trimming's number; a failure is told
// through the error handler (the transaction rolled back).
std::uint32_t saveTrimming(Context& ctx, db::ADMED11A::Record header, const std::string& remarks,
                           std::vector<db::ADMED11B::Record> claws, bool insert);

}  // namespace kvr::animals
