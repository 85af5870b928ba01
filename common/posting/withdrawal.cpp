#include "common/posting/withdrawal.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "table/range.h"
#include "tables/ADMAST99.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01B.h"
#include "tables/ADMED01C.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/HDHBRB99.h"

namespace kvr::common {

namespace {

constexpr const char* kProcedure = "GetMilkWithdrawalStatus";
constexpr Time kNoon = timeFromHms(12, 0);

using Flags = std::array<std::uint8_t, 4>;

// A moment as one comparable number: the date, then the time of day.
std::int64_t moment(Date d, Time t) {
  return static_cast<std::int64_t>(d) * (kTimeDay + 1) + t;
}

bool isMorning(Time t) {
  return t < kNoon;
}

// The day's schedule: the milkings of milking day d in the order in which they
// take place (the afternoon ones on d, the morning ones on d + 1).
struct Schedule {
  int n = 0;
  std::array<Time, 4> times{};
  std::array<int, 4> order{};  // milking indexes (0-based) in the order they take place

  Schedule(int milkings, const std::array<Time, 4>& t) : n(milkings), times(t) {
    std::iota(order.begin(), order.end(), 0);
    if (valid())
      std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) {
        return std::pair(isMorning(times[a]), times[a]) < std::pair(isMorning(times[b]), times[b]);
      });
  }
  bool valid() const { return n >= 1 && n <= 4; }
  std::int64_t when(Date day, int i) const { return moment(day + (isMorning(times[i]) ? 1 : 0), times[i]); }
};

// Period rule: the milkings of day D that take place from (ds, ts) to (de, te).
Flags periodFlags(const Schedule& s, Date day, Date ds, Time ts, Date de, Time te) {
  Flags f{};
  const std::int64_t from = moment(ds, ts), to = moment(de, te);
  for (int i = 0; i < s.n; ++i) {
    const std::int64_t w = s.when(day, i);
    if (w >= from && w <= to) f[i] = 1;
  }
  return f;
}

// Milkings rule: the `count` milkings that follow the treatment at (td, tt),
// a milking at exactly tt included; the flags of those that belong to day D.
Flags milkingsFlags(const Schedule& s, Date day, Date td, Time tt, std::uint32_t count) {
  Flags f{};
  const std::int64_t start = moment(td, tt);
  std::uint32_t seen = 0;
  // Milking day td - 1 is the first whose (morning) milkings can follow a
  // treatment on td; each milking day's milkings come before the next day's.
  for (Date d = td - 1; d <= day && seen < count; ++d) {
    for (int k = 0; k < s.n && seen < count; ++k) {
      const int i = s.order[k];
      if (s.when(d, i) < start) continue;
      ++seen;
      if (d == day) f[i] = 1;
    }
  }
  return f;
}

bool any(const Flags& f) {
  return std::any_of(f.begin(), f.end(), [](std::uint8_t v) { return v != 0; });
}

void merge(Flags& into, const Flags& f) {
  for (int i = 0; i < 4; ++i)
    if (f[i]) into[i] = 1;
}

std::string identity(const db::ADMAST99::Record& a) {
  return std::string(a.IDENNUMB.view());
}

// The quarters of a treatment given to single quarters: the mastitis quarters
// of a mastitis incident, else those of its treatment location, else all four.
Flags treatmentQuarters(Context& ctx, const db::ADMED01A::Record& incident, const db::ADMED01B::Record& treatment,
                        const std::string& ident) {
  const Flags all{1, 1, 1, 1};
  if (treatment.MLKWREGION == "U") return all;
  Flags q{};
  if (incident.AHNUMBER != 0) {
    Use<db::GUAHAC99> activities(ctx);
    activities->rec.AHNUMBER = incident.AHNUMBER;
    mustFetch(*activities, db::GUAHAC99::AHNUMBERK, kProcedure, 9,
              "Unable to Read Animal Health Activity record (" + ident + ")");
    if (activities->rec.AHACODE != 0) {
      Use<db::GDSCDE99> codes(ctx);
      codes->rec.SCNUMBER = activities->rec.AHACODE;
      mustFetch(*codes, db::GDSCDE99::SCNUMBERK, kProcedure, 10,
                "Unable to Read Animal Health Activity Category System Code record (" + ident + ")");
      if (codes->rec.SYSCODE == "MAS") {
        Use<db::ADMED01C> mastitis(ctx);
        mastitis->rec.MASTDATE = treatment.TREATDATE;
        for (const auto& m : range(*mastitis, db::ADMED01C::AILNUMBMASTDATEK, incident.AILNUMB)) {
          if (m.MASTDATE < treatment.TREATDATE) continue;
          if (m.RFQSTATUS == "M") q[0] = 1;
          if (m.RHQSTATUS == "M") q[1] = 1;
          if (m.LFQSTATUS == "M") q[2] = 1;
          if (m.LHQSTATUS == "M") q[3] = 1;
        }
      }
    }
  }
  if (!any(q) && treatment.TREATLOC != 0) {
    Use<db::GDSCDE99> codes(ctx);
    codes->rec.SCNUMBER = treatment.TREATLOC;
    mustFetch(*codes, db::GDSCDE99::SCNUMBERK, kProcedure, 11,
              "Unable to Read Treatment Location System Code record (" + ident + ")");
    static const char* const kLocations[15] = {"1",  "2",  "3",   "4",   "12",  "13",  "14",  "23",
                                               "24", "34", "123", "124", "134", "234", "1234"};
    const std::string code(codes->rec.SYSCODE.view());
    if (code.size() == 3 && code[0] == '0' && code >= "001" && code <= "015") {
      const int n = std::stoi(code);
      for (const char* c = kLocations[n - 1]; *c; ++c) q[*c - '1'] = 1;
    }
  }
  return any(q) ? q : all;
}

}  // namespace

std::uint8_t GetMilkWithdrawalStatus(Context& ctx, std::uint32_t animal, std::uint16_t /*lactation*/, Date date,
                                     std::uint8_t milkings, std::uint8_t& withheld,
                                     const std::array<Time, 4>& milkingTimes, std::array<std::uint8_t, 4>& milkingFlags,
                                     std::array<std::uint8_t, 4>& quarterFlags) {
  withheld = 0;
  milkingFlags.fill(0);
  quarterFlags.fill(0);

  Use<db::ADMAST99> master(ctx);
  master->rec.ANIMNUMB = animal;
  mustFetch(*master, db::ADMAST99::ANIMNUMBK, kProcedure, 3,
            "Unable to Read Master Animal record (animal number " + std::to_string(animal) + ")");
  const db::ADMAST99::Record cow = master->rec;
  const std::string ident = identity(cow);

  Use<db::HDHBRB99> herdBreed(ctx);
  herdBreed->rec.HRDNUMB = cow.HRDNUMB;
  herdBreed->rec.BRDCODE = cow.BRDCODE;
  mustFetch(*herdBreed, db::HDHBRB99::HRDNUMBBRDCODEK, kProcedure, 4,
            "Unable to Read Herd/Breed Parameter record (" + ident + ")");
  const std::uint16_t colostrumDays = herdBreed->rec.MINLACTLEN;

  const Schedule schedule(milkings, milkingTimes);
  Flags flags{}, quarters{};
  bool reached = false;  // a period reaches day D or D + 1 (for a schedule that cannot be read)
  Flags reachedQuarters{};

  // A period from (ds, ts) to (de, te) with its quarters.
  auto period = [&](Date ds, Time ts, Date de, Time te, auto quartersOf) {
    if (de < date || ds > date + 1) return;
    if (!schedule.valid()) {
      reached = true;
      merge(reachedQuarters, quartersOf());
      return;
    }
    const Flags f = periodFlags(schedule, date, ds, ts, de, te);
    if (any(f)) {
      merge(flags, f);
      merge(quarters, quartersOf());
    }
  };

  // The colostrum period after the calving, all four quarters.
  const Date calved = cow.LASTCALFDATE;
  if (calved != 0 && colostrumDays > 0)
    period(calved, timeFromHms(0, 0, 1), calved + colostrumDays, timeFromHms(23, 59, 59), [] {
      return Flags{1, 1, 1, 1};
    });

  // Every treatment of the animal whose withdrawal reaches the day, whatever
  // the date and lactation of its incident.
  Use<db::ADMED01A> incidents(ctx);
  incidents->rec.LACTNUMB = 0;
  incidents->rec.AILDATE = 0;
  for (const auto& read : range(*incidents, db::ADMED01A::ANIMLACTNUMBAILDATEK, animal)) {
    const db::ADMED01A::Record incident = read;
    Use<db::ADMED01B> treatments(ctx);
    treatments->rec.TREATDATE = 0;
    treatments->rec.TREATTIME = 0;
    for (const auto& treatment : range(*treatments, db::ADMED01B::AILNUMBTREATDATETIMEK, incident.AILNUMB)) {
      const db::ADMED01B::Record t = treatment;
      if (t.MLKWDRAW == 0 || t.TREATDATE == 0) continue;
      auto quartersOf = [&] { return treatmentQuarters(ctx, incident, t, ident); };
      if (t.MLKWCATEG == "M") {
        // At least one milking a day: the withdrawal ends within MLKWDRAW
        // milking days after the one before the treatment.
        if (t.TREATDATE > date + 1 || static_cast<std::int64_t>(t.TREATDATE) + t.MLKWDRAW < date) continue;
        if (!schedule.valid()) {
          reached = true;
          merge(reachedQuarters, quartersOf());
          continue;
        }
        const Flags f = milkingsFlags(schedule, date, t.TREATDATE, t.TREATTIME, t.MLKWDRAW);
        if (any(f)) {
          merge(flags, f);
          merge(quarters, quartersOf());
        }
      } else {
        period(t.TREATDATE, t.TREATTIME, t.TREATDATE + t.MLKWDRAW, t.TREATTIME, quartersOf);
      }
    }
  }

  if (reached) {
    ctx.errors().messageBox(
        "Warning...",
        "The Number of Milkings is Invalid (" + std::to_string(milkings) + ") for Animal: " + cow.IDENNUMB.utf8(),
        Icon::Exclamation);
    withheld = 1;
    milkingFlags.fill(1);
    quarterFlags = reachedQuarters;
    return 1;
  }
  for (int i = 0; i < schedule.n && i < 4; ++i)
    if (flags[i]) {
      withheld = 1;
      milkingFlags[i] = 1;
    }
  if (withheld) quarterFlags = quarters;
  return 0;
}

}  // namespace kvr::common
