#include "common/groups.h"

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "table/range.h"
#include "tables/ADATA01EZ.h"
#include "tables/ADATA01FZ.h"
#include "tables/GDATA03A.h"
#include "tables/HDGRTP99.h"

namespace kvr::common {

namespace {

constexpr Date kHighestDate = std::numeric_limits<Date>::max();
constexpr Time kHighestTime = std::numeric_limits<Time>::max();

// The latest production-group change of the animal on or before the date.
bool latestPG(Context& ctx, std::uint32_t animal, Date date, std::uint32_t& group, Date& changed) {
  Use<db::ADATA01EZ> history(ctx);
  history.rec().PGDATE = date;
  history.rec().PGTIME = kHighestTime;
  const auto* latest = range(*history, db::ADATA01EZ::ANIMNUMBPGDATETIMEDK, animal).first();
  if (!latest) return false;
  group = latest->PRODNUMB;
  changed = latest->PGDATE;
  return true;
}

bool latestFG(Context& ctx, std::uint32_t animal, Date date, std::uint32_t& group, Date& changed) {
  Use<db::ADATA01FZ> history(ctx);
  history.rec().FGDATE = date;
  history.rec().FGTIME = kHighestTime;
  const auto* latest = range(*history, db::ADATA01FZ::ANIMNUMBFGDATETIMEDK, animal).first();
  if (!latest) return false;
  group = latest->FEEDNUMB;
  changed = latest->FGDATE;
  return true;
}

}  // namespace

std::uint32_t GetPGasonDateSupplied(Context& ctx, std::uint32_t animal, Date date) {
  if (animal == 0) return 0;
  std::uint32_t group = 0;
  Date changed = 0;
  return latestPG(ctx, animal, date, group, changed) ? group : 0;
}

std::uint32_t GetFGasonDateSupplied(Context& ctx, std::uint32_t animal, Date date) {
  if (animal == 0) return 0;
  std::uint32_t group = 0;
  Date changed = 0;
  return latestFG(ctx, animal, date, group, changed) ? group : 0;
}

Date GetLastPGChangeDate(Context& ctx, std::uint32_t animal, std::uint32_t* group) {
  if (group) *group = 0;
  if (animal == 0) return 0;
  std::uint32_t g = 0;
  Date changed = 0;
  if (!latestPG(ctx, animal, kHighestDate, g, changed)) return 0;
  if (group) *group = g;
  return changed;
}

Date GetLastFGChangeDate(Context& ctx, std::uint32_t animal, std::uint32_t* group) {
  if (group) *group = 0;
  if (animal == 0) return 0;
  std::uint32_t g = 0;
  Date changed = 0;
  if (!latestFG(ctx, animal, kHighestDate, g, changed)) return 0;
  if (group) *group = g;
  return changed;
}

Time GetPGMilkTime(Context& ctx, std::uint32_t group, Date date, std::uint16_t milking) {
  if (group == 0 || date == 0 || milking > 4) return kNoMilkingTime;
  db::HDGRTP99::Record g;
  {
    Use<db::HDGRTP99> groups(ctx);
    groups.rec().GROUPNUMB = group;
    mustFetch(*groups, db::HDGRTP99::GROUPNUMBK, "GetPGMilkTime", 1, "Unable to read Production Group record");
    g = groups.rec();
  }
  // The season letters as the caller read them into its system-parameter buffer.
  const auto& p = ctx.access<db::GDATA03A>().rec;
  const String<1>* months[12] = {&p.JANUARY, &p.FEBRUARY, &p.MARCH,     &p.APRIL,   &p.MAY,      &p.JUNE,
                                 &p.JULY,    &p.AUGUST,   &p.SEPTEMBER, &p.OCTOBER, &p.NOVEMBER, &p.DECEMBER};
  int month = monthOf(date);
  if (month < 1 || month > 12 || milking == 0) return kNoMilkingTime;
  int season = 0;
  const String<1>& letter = *months[month - 1];
  if (letter == "S")
    season = 1;
  else if (letter == "M")
    season = 2;
  else if (letter == "A")
    season = 3;
  else if (letter == "W")
    season = 4;
  if (season == 0) return kNoMilkingTime;
  const Time times[4][4] = {{g.SPR1STMILK, g.SPR2NDMILK, g.SPR3RDMILK, g.SPR4THMILK},
                            {g.SUM1STMILK, g.SUM2NDMILK, g.SUM3RDMILK, g.SUM4THMILK},
                            {g.AUT1STMILK, g.AUT2NDMILK, g.AUT3RDMILK, g.AUT4THMILK},
                            {g.WIN1STMILK, g.WIN2NDMILK, g.WIN3RDMILK, g.WIN4THMILK}};
  Time t = times[season - 1][milking - 1];
  return t == 0 ? kNoMilkingTime : t;
}

}  // namespace kvr::common
