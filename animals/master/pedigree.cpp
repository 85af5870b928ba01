#include "animals/master/pedigree.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/animals.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "animals/master/reading.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADBCMP99.h"
#include "tables/ADMAST01.h"
#include "tables/ADMAST99.h"
#include "tables/ADOEST99.h"
#include "tables/ADPCLO99.h"
#include "tables/ADPCLU99.h"
#include "tables/ADPEDIG1.h"
#include "tables/ADTDRS99.h"

namespace kvr::animals {

using common::Use;
namespace db = kvr::db;

namespace {

constexpr std::size_t kCardLimit = 8192;
const char* const kEol = "\r\n";

std::string zeroFilled(std::int64_t value, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", digits, static_cast<long long>(value));
  return b;
}

std::string shortNumber(std::int64_t value) {
  return std::to_string(value);
}

// Two decimals; zero-filled to `width` positions (decimal point included)
// when width is given.
std::string twoDecimals(const Dec& value, int width = 0) {
  std::string t = value.toString(2);
  if (width > 0 && static_cast<int>(t.size()) < width) t.insert(0, static_cast<std::size_t>(width) - t.size(), '0');
  return t;
}

std::string rule(int width, char c = '*') {
  return std::string(static_cast<std::size_t>(width), c);
}

std::int64_t average(std::int64_t total, int count) {
  return count ? (total + count / 2) / count : 0;
}

class Card {
 public:
  void line(const std::string& text) { append(text + kEol); }
  // Whether the text ends in a rule: the second and third characters before
  // the final line break are asterisks.
  bool endsInRule() const {
    if (text_.size() < 4) return false;
    const std::size_t n = text_.size() - 2;  // at the final CR LF
    return text_[n - 1] == '*' && text_[n - 2] == '*';
  }
  void ruleUnlessThere(int width) {
    if (!endsInRule()) line(rule(width));
  }
  std::string take() { return std::move(text_); }

 private:
  void append(const std::string& piece) {
    if (text_.size() >= kCardLimit) return;
    text_ += piece.substr(0, kCardLimit - text_.size());
  }
  std::string text_;
};

void unofficialSection(Context& ctx, Card& card, const db::ADATA01A::Record& a) {
  Use<db::ADPCLU99> lact(ctx);
  int counted = 0;
  std::int64_t milk = 0, est = 0, fat = 0, prot = 0, lac = 0;
  bool first = true;
  for (auto& r : range(fromStart(lact), db::ADPCLU99::ANIMNUMBLACTNUMBK, a.ANIMNUMB)) {
    if (first) {
      card.line(rule(74));
      card.line(" Un-Official Lactation Statistics");
      card.line(rule(74));
      card.line(" LN  Days     Milk     305d      BFat (%)       Prot (%)      Lact (%)");
      first = false;
    }
    card.line(" " + zeroFilled(r.LACTNUMB, 2) + "  " + zeroFilled(r.LACTLENGTH, 4) + "   " + zeroFilled(r.TOTMILK, 5) +
              "   " + zeroFilled(r.EST300DAY, 5) + "  " + zeroFilled(r.TOTBFAT, 4) + " (" +
              twoDecimals(r.BFATPERC.value(), 4) + ")  " + zeroFilled(r.TOTPROT, 4) + " (" +
              twoDecimals(r.PROTPERC.value(), 4) + ")  " + zeroFilled(r.TOTLACT, 4) + " (" +
              twoDecimals(r.LACTPERC.value(), 4) + ")");
    if (r.TOTMILK != 0) {
      ++counted;
      milk += r.TOTMILK;
      est += r.EST300DAY;
      fat += r.TOTBFAT;
      prot += r.TOTPROT;
      lac += r.TOTLACT;
    }
  }
  if (counted > 1) {
    auto values = [](std::int64_t m, std::int64_t e, std::int64_t f, std::int64_t p, std::int64_t l) {
      return zeroFilled(m, 6) + "  " + zeroFilled(e, 6) + "  " + zeroFilled(f, 5) + std::string(9, ' ') +
             zeroFilled(p, 5) + std::string(11, ' ') + zeroFilled(l, 5);
    };
    card.line(rule(99, '-'));
    card.line(" Tot" + std::string(9, ' ') + values(milk, est, fat, prot, lac));
    card.line(" Ave" + std::string(8, ' ') +
              values(average(milk, counted), average(est, counted), average(fat, counted), average(prot, counted),
                     average(lac, counted)));
  }
  if (a.LACTSTATUS != 0) {
    Use<db::ADTDRS99> tests(ctx);
    std::vector<db::ADTDRS99::Record> rows;
    for (auto& t : range(fromStart(tests), db::ADTDRS99::ANIMNUMBCALFMEASDATEK, a.ANIMNUMB, a.LASTCALFDATE))
      rows.push_back(t);
    // Latest test first.
    std::reverse(rows.begin(), rows.end());
    if (!rows.empty()) {
      card.ruleUnlessThere(74);
      card.line(" OMR Test-Day Results");
      card.line(rule(57));
      card.line("  Meas Date   BFat    Prot    Lact    Urea     SCC");
    }
    for (const auto& t : rows)
      card.line(" " + common::dateText(t.MEASDATE) + "   " + twoDecimals(t.BFATPERC.value(), 4) + "   " +
                twoDecimals(t.PROTPERC.value(), 4) + "   " + twoDecimals(t.LACTPERC.value(), 4) + "   " +
                twoDecimals(t.UREA.value(), 5) + "   " + zeroFilled(t.SOMCELL, 5));
    card.ruleUnlessThere(57);
  }
  card.ruleUnlessThere(74);
}

void officialSection(Context& ctx, Card& card, const db::ADATA01A::Record& a, bool in305) {
  Use<db::ADPCLO99> lact(ctx);
  int counted = 0;
  std::int64_t milk = 0, fat = 0, prot = 0, lac = 0;
  bool first = true;
  for (auto& r : range(fromStart(lact), db::ADPCLO99::ANIMNUMBLACTNUMBK, a.ANIMNUMB)) {
    if (first) {
      card.ruleUnlessThere(94);
      card.line(in305 ? " Official Lactation Statistics (305 Day Production Values)"
                      : " Official Lactation Statistics (Actual Production Values)");
      card.line(rule(94));
      card.line(" LN  Days     Milk     BFat (%)       Prot (%)      Lact (%)    MIdx   FIdx   PIdx    Ter");
      first = false;
    }
    const std::int64_t days = in305 ? std::min<std::int64_t>(r.LACTLENGTH, 305) : r.LACTLENGTH;
    const std::int64_t m = in305 ? r.MILK305D : r.TOTMILK;
    const std::int64_t f = in305 ? r.BFAT305D : r.TOTBFAT;
    const std::int64_t p = in305 ? r.PROT305D : r.TOTPROT;
    const std::int64_t l = in305 ? r.LACT305D : r.TOTLACT;
    const Dec fp = in305 ? r.BFATP305D.value() : r.BFATPERC.value();
    const Dec pp = in305 ? r.PROTP305D.value() : r.PROTPERC.value();
    const Dec lp = in305 ? r.LACTP305D.value() : r.LACTPERC.value();
    card.line(" " + zeroFilled(r.LACTNUMB, 2) + "  " + zeroFilled(days, 4) + "   " + zeroFilled(m, 5) + "  " +
              zeroFilled(f, 4) + " (" + twoDecimals(fp) + ")  " + zeroFilled(p, 4) + " (" + twoDecimals(pp) + ")  " +
              zeroFilled(l, 4) + " (" + twoDecimals(lp) + ")   " + zeroFilled(r.MILKIND, 3) + "    " +
              zeroFilled(r.BFATIND, 3) + "    " + zeroFilled(r.PROTIND, 3) + "    " + systemCodeOf(ctx, r.TERMCODE));
    if (m != 0) {
      ++counted;
      milk += m;
      fat += f;
      prot += p;
      lac += l;
    }
  }
  if (counted > 1) {
    auto values = [](std::int64_t m, std::int64_t f, std::int64_t p, std::int64_t l) {
      return zeroFilled(m, 6) + "  " + zeroFilled(f, 5) + std::string(10, ' ') + zeroFilled(p, 5) +
             std::string(12, ' ') + zeroFilled(l, 5);
    };
    card.line(rule(125, '-'));
    card.line(" Tot" + std::string(10, ' ') + values(milk, fat, prot, lac));
    card.line(" Ave" + std::string(9, ' ') +
              values(average(milk, counted), average(fat, counted), average(prot, counted), average(lac, counted)));
  }
  card.line(rule(94));
}

void femaleStatusLines(Context& ctx, Card& card, const db::ADATA01A::Record& a, Date today) {
  if (a.LACTSTATUS == 1)
    card.line(" Lactation Status: Lactating - Lact. No.: " + shortNumber(a.LACTNUMB));
  else if (a.LACTNUMB != 0)
    card.line(" Lactation Status: Dry - Lact. No.: " + shortNumber(a.LACTNUMB));
  else
    card.line(" Lactation Status: Heifer");
  if (a.LACTNUMB != 0) {
    std::string l = " Last Calf Date: " + common::dateText(a.LASTCALFDATE);
    if (a.LACTSTATUS == 1) l += "  DiM: " + std::to_string(static_cast<std::int64_t>(today) - a.LASTCALFDATE);
    card.line(l);
  }
  const auto matings = matingsNewestFirst(ctx, a.ANIMNUMB, a.LACTNUMB);
  if (a.PREGSTATUS != 0) {
    std::int64_t dic = 0;
    for (const auto& r : matings)
      if (r.MATDATE != 0 && r.PDDATE != 0 && r.PDRESULT != 0) {
        dic = static_cast<std::int64_t>(today) - r.OESDATE;
        break;
      }
    card.line(dic != 0 ? " Pregnancy Status: Pregnant  DiC: " + shortNumber(dic) : " Pregnancy Status: Pregnant");
    card.line(" Exp Calf Date: " + common::dateText(a.EXPCALFDATE));
    if (a.LACTSTATUS != 0) card.line(" Proj Dry Date: " + common::dateText(a.PROJDRYDATE));
  } else {
    const auto served = std::count_if(matings.begin(), matings.end(), [](const auto& r) { return r.MATDATE != 0; });
    card.line(served ? " Pregnancy Status: Open (" + shortNumber(served) + "m)" : " Pregnancy Status: Open");
  }
  card.line(std::string(" Fertility Status: ") + (a.FERTSTATUS == 1 ? "Fertile" : "Barren"));
  card.line(std::string(" High Producer Sts: ") + (a.HPSTATUS == 1 ? "High Producer" : "Average Producer"));
  card.line(std::string(" OMR Participation: ") + (a.OMRSTATUS == 1 ? "OMR Participant" : "Not OMR Participant"));
}

std::string classification(Context& ctx, const db::ADATA01A::Record& a) {
  std::string udderText, finalText;
  const std::int16_t udder = common::GetUdderScore(ctx, a.ANIMNUMB, a.BRDCODE.str(), nullptr, &udderText);
  const std::int16_t final = common::GetFinalClass(ctx, a.ANIMNUMB, a.BRDCODE.str(), nullptr, &finalText);
  std::string text;
  if (udder != 0) text = rtrim(udderText) + ": " + shortNumber(udder);
  if (final != 0) {
    text = udder != 0 ? rtrim(text) + "    " + rtrim(finalText) : rtrim(finalText);
    text += ": " + shortNumber(final);
  }
  return text;
}

}  // namespace

PedigreeSlots pedigreeSlots(Context& ctx, std::uint32_t animal) {
  PedigreeSlots positions{};
  positions[0] = animal;
  Use<db::ADPEDIG1> pedigree(ctx);
  for (int k = 0; k < 7; ++k) {
    if (positions[k] == 0) continue;
    pedigree.rec().ANIMNUMB = positions[k];
    if (pedigree->tryFetch(db::ADPEDIG1::ANIMNUMBK) != Level::Benign) continue;
    positions[2 * k + 1] = pedigree.rec().SIRENUMB;
    positions[2 * k + 2] = pedigree.rec().GDAMNUMB;
  }
  return positions;
}

std::string pedigreeBreedText(Context& ctx, std::uint32_t animal, std::string_view breedCode) {
  const std::string breed = rtrim(breedCode);
  static const char* const kCrosses[] = {"DXD", "DXB", "BXB", "GXG", "SXS"};
  if (std::none_of(std::begin(kCrosses), std::end(kCrosses), [&](const char* c) { return breed == c; })) return breed;
  Use<db::ADBCMP99> shares(ctx);
  std::optional<db::ADATA01D::Record> largest;
  for (auto& s : range(fromStart(shares), db::ADBCMP99::ANIMNUMBBRDCODEK, animal))
    if (!largest || s.PERCENTAGE.value() > largest->PERCENTAGE.value()) largest = s;
  if (!largest) return breed;
  const Dec share = largest->PERCENTAGE.value();
  if (share == Dec(50)) {
    Use<db::ADPEDIG1> pedigree(ctx);
    pedigree.rec().ANIMNUMB = animal;
    if (pedigree->tryFetch(db::ADPEDIG1::ANIMNUMBK) != Level::Benign || pedigree.rec().SIRENUMB == 0) return breed;
    Use<db::ADMAST01> sire(ctx);
    sire.rec().ANIMNUMB = pedigree.rec().SIRENUMB;
    if (sire->tryFetch(db::ADMAST01::ANIMNUMBK) != Level::Benign) return breed;
    return rtrim(sire.rec().BRDCODE.str()) + " (50%)";
  }
  std::string percent = share.toString();
  if (percent.find('.') != std::string::npos) {
    percent.erase(percent.find_last_not_of('0') + 1);
    if (percent.back() == '.') percent.pop_back();
  }
  return rtrim(largest->BRDCODE.str()) + " (" + percent + "%)";
}

std::string pedigreeCard(Context& ctx, std::uint32_t animal, Date today) {
  db::ADATA01A::Record a{};
  {
    Use<db::ADMAST99> master(ctx);
    master.rec().ANIMNUMB = animal;
    if (animal == 0 || master->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) return {};
    a = master.rec();
  }
  std::string inHerdText, regText;
  const std::string gender = systemCodeOf(ctx, a.GENDER);
  const std::string inHerd = systemCodeOf(ctx, a.INHRDSTATUS, &inHerdText);
  systemCodeOf(ctx, a.REGSTATUS, &regText);

  Card card;
  card.line(" Farm Identity: " + rtrim(a.IDENNUMB.str()));
  card.line(" Name: " + rtrim(a.NAME.str()));
  card.line(" Born: " + common::dateText(a.BRTDATE));
  card.line(rtrim(" Herd: " + std::to_string(a.HRDNUMB) + std::string(8, ' ') +
                  "Brd.: " + pedigreeBreedText(ctx, a.ANIMNUMB, a.BRDCODE.str())));
  card.line(" In-Herd Status: " + inHerdText);
  card.line(" Registration Sts: " + regText);
  if (!a.REGNUMB.blank())
    card.line(" Registration No.: " + common::trimText(a.REGNUMB.str()));
  else if (!a.PTSNUMB.blank())
    card.line(" PTS Number: " + common::trimText(a.PTSNUMB.str()));

  if (gender != "001" && gender != "003") {
    card.line(std::string(" Fertility Status: ") + (a.FERTSTATUS == 1 ? "Fertile" : "Sterile"));
    card.line(std::string(" Active Breeding Sire: ") + (a.ACTSTATUS == 1 ? "Active Breeding Sire" : "Not in Use"));
    return card.take();
  }
  const std::string classes = classification(ctx, a);
  if (inHerd == "000" || inHerd == "001") femaleStatusLines(ctx, card, a, today);
  if (!rtrim(classes).empty()) card.line(" " + common::trimText(classes));
  unofficialSection(ctx, card, a);
  officialSection(ctx, card, a, false);
  officialSection(ctx, card, a, true);
  return card.take();
}

}  // namespace kvr::animals
