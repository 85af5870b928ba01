// What the reproduction forms post besides the cycle record, each in one
// place: the semen straws taken from (or given back to) a sire's stock with
// the re-order warning, the growth records measured at an event, the barren
// status cleared, a production or feeding group change with its history, and
// the sire recommended for the next service.
//
// The writes run inside the caller's transaction and read each record again
// there, so that two stations posting at once both count; a failing table
// is told through the error handler with the caller's procedure name and
// ends the operation (the transaction is rolled back).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"
#include "tables/ADATA01A.h"
#include "tables/ADREP03A.h"
#include "tables/HDATA01B.h"

namespace kvr::animals::repro {

// Opens and closes each table once, so that a transaction begun afterwards
// reaches their databases (a table first used inside a transaction whose
// database was not reached is refused).
void reachTables(Context& ctx, std::initializer_list<const TableDef*> tables);

// ---- semen stock

// Takes `straws` (negative: gives them back) from the stock detail and from
// the sire's stock header, and adds them to the header's straws used (and,
// for a flushing, to those used for embryos). The header's new stock; none
// when the sire has no header.
std::optional<Dec> postSemenStock(Context& ctx, std::string_view procedure, std::uint32_t stockDetail,
                                  std::uint32_t sire, const Dec& straws, bool flushing);

// Adds `count` (negative: takes away) to the embryo transfers of the sire's
// stock header, when he has one.
void countEmbryoTransfer(Context& ctx, std::string_view procedure, std::uint32_t sire, int count);

// Adds `count` (negative: takes away) to the positive conceptions by
// insemination of the sire's stock header, when he has one.
void countConception(Context& ctx, std::string_view procedure, std::uint32_t sire, int count);

// The re-order level of the sire: the limited-availability level when one of
// his semen agents marks his semen with `limitedCode`, else the usual one.
int reorderLevel(Context& ctx, std::uint32_t sire, const db::HDATA01B::Record& params, std::uint16_t limitedCode);

// A number without trailing zeros: 8.5, 12.
std::string plainNumber(const Dec& value);

// Shows the re-order warning when the stock is below the level (not at it).
// Called after the commit.
void warnBelowReorder(const Dec& stock, int level);

// ---- growth at an event

struct GrowthAtEvent {
  std::uint16_t mass = 0, massOperator = 0;
  std::uint16_t height = 0, heightOperator = 0;
  Dec condition;  // one decimal; 0: none
  std::uint16_t conditionOperator = 0;
};

// Adds the mass (with its daily gains), height and condition score records
// that are set, dated on the event.
void addGrowthRecords(Context& ctx, std::string_view procedure, const db::ADATA01A::Record& animal, Date date,
                      const GrowthAtEvent& growth);

// ---- barren status

// The marker of the block of barren reasons in an animal's remarks.
inline constexpr std::string_view kBarrenMarker = "\"/ Reason(s) for marking an Animal Barren:";

// Marks the animal fertile again and takes the block of barren reasons out
// of its remarks; the new remarks.
std::string clearBarrenStatus(db::ADATA01A::Record& animal, std::string_view remarks);

// ---- groups

struct GroupChange {
  std::uint32_t production = 0, feeding = 0;
  Date productionDate = 0, feedingDate = 0;
};

// Moves the animal in the buffer of ADATA01A (the caller writes it) to the
// groups that differ from its own, and adds a history record for each such
// change into a group (a group emptied leaves the animal without one and
// adds no history: a history row names the group entered).
void changeGroups(Context& ctx, std::string_view procedure, db::ADATA01A::Record& animal, const GroupChange& groups);

// ---- sire recommendation

struct Recommendation {
  std::uint32_t sire = 0;
  std::uint16_t code = 0;
};

// The sire for the next service of an animal with `services` services in
// the lactation: the first sire until the first choice's count is used, then
// the second (when set), then the third, the second or the first; with
// `fourth` the fourth sire once all three counts are used.
Recommendation recommendedSire(const db::ADREP03A::Record& r, int services, int first, int second, int third,
                               bool fourth);

// The animal's newest recommendation (of the type, when given); none when it
// has none.
std::optional<db::ADREP03A::Record> newestRecommendation(Context& ctx, std::uint32_t animal,
                                                         std::optional<char> type = std::nullopt);

}  // namespace kvr::animals::repro
