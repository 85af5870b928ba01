// The rules and the storing of an animal's historical transactions: the
// checks of a cancellation code, a transaction date and a termination reason,
// the default termination reason, the barren reasons taken over as culling
// reasons, and the writes that go together, each in one transaction: a new
// transaction record (numbered inside it), the removal of an unfinished one
// with its reasons, the reasons that replace a transaction's reasons, and the
// completion that takes an animal out of the herd or back in.
//
// The completion of a new transaction writes, all together or not at all,
// the posting of the daily milkings up to the transaction date, the ended
// lactation, the animal master record, the deletion of a non-participant's
// milkings and test days, the deletion of the reasons that the code does not
// keep, the birth record's registration follow-up and the history record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "tables/ADHIS01A.h"

namespace kvr::animals::history {

inline constexpr std::string_view kCancellationForm = "UpdHistoricalStats";
inline constexpr std::string_view kCullingForm = "UpdCullingReasons";
inline constexpr std::string_view kMortalityForm = "UpdMortalityReasons";

// ---- cancellation codes

// 000 and 001 bring the animal back; 020 is an acquisition; 999 is refused.
bool isReinstatement(std::string_view code);
// Codes that take the animal out of the herd (002 among them).
bool isLeavingCode(std::string_view code);
// 011 to 015: the animal is out of the herd.
bool isCancelledStatus(std::string_view code);
// A typed code: blank becomes "000", digits only get three digits.
std::string normalCode(std::string_view typed);

// The refusal of a cancellation code (empty when it may be used); an insert
// also refuses 015 for a female participant and a second cancellation.
std::string cancelCodeRefusal(std::string_view code, bool insert, std::string_view gender, bool participant,
                              std::string_view inHerdStatus);
// Whether the code brings back a cancelled animal (asked before it is used).
bool asksReinstatement(std::string_view code, std::string_view inHerdStatus);
inline constexpr std::string_view kReinstateQuestion = "The animal was Cancelled !\rMust it be Re-Instated...";
// Whether a new transaction with the code ends a lactating animal's
// lactation (the termination reason is then asked for).
bool endsLactation(std::string_view code, const db::ADATA01A::Record& animal);

// ---- the transaction date

struct DateCheck {
  std::string refusal;              // empty when the date may be used
  bool endsLactation = false;       // the lactation is ended at completion
  std::uint16_t lactationDays = 0;  // transaction date minus the calving date
};
// The checks of a transaction date in their order; the ones after the birth
// date only for a new transaction. Reads the animal's transactions, its
// current lactation, test days and daily milkings.
DateCheck checkTransactionDate(Context& ctx, const db::ADATA01A::Record& animal, std::string_view code, Date date,
                               bool insert);

// ---- the termination reason

// The "LTRC" code proposed for the cancellation code and lactation length:
// its internal number (0 when the table has none), code and description.
struct Termination {
  std::uint16_t number = 0;
  std::string code, description;
};
Termination defaultTermination(Context& ctx, std::string_view cancelCode, std::uint16_t lactationDays,
                               std::uint16_t herdBreedDefault);
// The refusal of a termination reason for the code (empty when allowed).
std::string terminationRefusal(std::string_view cancelCode, std::string_view terminationCode);

// ---- reasons

// The barren block of the animal's remarks (without its two opening and two
// closing characters), empty when there is none.
std::string barrenReasons(std::string_view remarks);
// The culling codes in square brackets in that text.
std::vector<std::string> barrenCodes(std::string_view text);
inline constexpr std::string_view kBarrenQuestion = "Must the following Reasons be used as the Culling Reasons?\r\r";
// Replaces the transaction's reasons by the culling reasons with those codes,
// in one transaction; false (nothing changed) on a failure, told.
bool replaceWithCullingReasons(Context& ctx, std::uint32_t transaction, const std::vector<std::string>& codes);

// The reasons' check at OK for a died (011) or culled (013) transaction: rows
// of another category are deleted, each with its message in `told`; the
// answer is the refusal when no row of the right category remains.
std::string checkReasons(Context& ctx, std::uint32_t transaction, std::string_view code,
                         std::vector<std::string>* told);

// A reason row: refused without a code (its message), else written at once.
std::string storeReason(Context& ctx, std::string_view procedure, bool insert, std::uint32_t transaction,
                        std::uint16_t reason, std::uint16_t userReason, std::string_view remarks);

// ---- transaction records

// Adds the record of a new transaction of the animal, numbered inside the
// transaction that adds it; 0 when it could not be added (told).
std::uint32_t addTransaction(Context& ctx, std::uint32_t animal);
// Removes an unfinished transaction with its reasons in one transaction.
bool removeTransaction(Context& ctx, std::uint32_t transaction);

// ---- completion

// The animal's remarks with its identity numbers kept as lines; none when
// they would not fit the 1024 characters of the memo.
std::optional<std::string> remarksWithIdentities(const db::ADATA01A::Record& animal, std::string_view remarks);

struct Completion {
  db::ADHIS01A::Record record{};        // the transaction as entered
  std::string remarks;                  // its remarks
  bool insert = false;                  // a new transaction (else only the record is written)
  std::uint16_t terminationReason = 0;  // LTRC internal number
  std::uint16_t lactationDays = 0;
};
inline constexpr std::string_view kLeavingNeedsDate = "A Transaction Date is required when the Animal leaves the Herd";
inline constexpr std::string_view kIdentitiesDoNotFit =
    "The Animal's Identity Numbers cannot be kept in its Remarks:\rthe Remarks would be longer than 1024 characters";
// The checks that come before any write (empty when none refuses).
std::string completionRefusal(Context& ctx, const Completion& c);
// Writes the completion in one transaction; false (nothing written) on a
// refusal or failure, which is told.
bool complete(Context& ctx, Completion& c);

// A test seam: called with the name of each write of the completion just
// after it is made, inside the transaction.
void setCompletionStepHook(std::function<void(std::string_view)> hook);

}  // namespace kvr::animals::history
