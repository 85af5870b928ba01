#include "animals/master/formrules.h"

#include <algorithm>
#include <initializer_list>

#include "common/codes.h"
#include "common/identity.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/text.h"
#include "tables/ADBCMP99.h"
#include "tables/ADMAST99.h"
#include "tables/GDBCDE99.h"
#include "tables/GDSCDE99.h"
#include "tables/HDATA01D.h"
#include "tables/HDATA01E.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::master {

using kvr::common::Use;

namespace {

bool oneOf(std::string_view code, std::initializer_list<const char*> codes) {
  code = kvr::rtrimView(code);
  return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

// The value written with leading zeros to `length` digits (empty for a
// length outside 1..max).
std::string zeroFilled(std::uint64_t value, int length, int max) {
  if (length < 1 || length > max) return {};
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < length) digits.insert(0, static_cast<std::size_t>(length) - digits.size(), '0');
  return digits.substr(digits.size() - static_cast<std::size_t>(length));
}

std::uint64_t numericValue(std::string_view text) {
  std::uint64_t v = 0;
  for (char c : kvr::common::trimText(text)) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// The herd's counter of that year (9999: the running counter); 0 when none.
std::uint32_t counterValue(kvr::Context& ctx, std::uint16_t herd, std::uint16_t year, bool* found) {
  Use<kvr::db::HDATA01E> seq(ctx);
  seq.rec().HRDNUMB = herd;
  seq.rec().YEAR = year;
  *found = seq->tryFetch(kvr::db::HDATA01E::HRDNUMBYEARK) == kvr::Level::Benign;
  return *found ? seq.rec().SEQNUMB : 0;
}

std::string percentText(const kvr::Dec& d) {
  return d.normalized().toString();
}

}  // namespace

std::string separatorOf(std::string_view code, const std::string& previous) {
  const std::string digit = kvr::rtrim(std::string(code));
  if (digit == "1") return " ";
  if (digit == "2") return "-";
  if (digit == "3") return "+";
  if (digit == "4") return "/";
  if (digit == "5") return {};
  return previous;
}

IdentityLayout identityLayout(const kvr::db::HDATA01B::Record& hb, const std::string& previous) {
  IdentityLayout l;
  l.hdmPart = hb.IDNOHDM;
  l.yearPart = hb.IDNOYEAR;
  l.seqPart = hb.IDNOSEQNO;
  l.herdSeqPart = hb.IDNOSEQNOH;
  l.hdmLength = hb.LGTHHDM;
  l.yearLength = hb.LGTHYEAR;
  l.seqLength = hb.LGTHSEQNO;
  l.herdSeqLength = hb.LGTHSEQNOH;
  l.separator = separatorOf(hb.IDNOSEPER.view(), previous);
  return l;
}

std::string assembleIdentityNumber(const IdentityLayout& l, const IdentityParts& parts) {
  std::string number;
  for (int p = 1; p <= 3; ++p) {
    const std::string& part = parts[static_cast<std::size_t>(p - 1)];
    auto append = [&](const std::string& text) {
      if (p == 1) {
        number = text;
      } else {
        number = kvr::rtrim(number) + l.separator + text;
      }
    };
    if (l.hdmPart == p) append(kvr::rtrim(part));
    if (l.yearPart == p) {
      std::string t = zeroFilled(numericValue(part), l.yearLength, 4);
      if (!t.empty()) append(t);
    }
    if (l.seqPart == p) {
      std::string t = zeroFilled(numericValue(part), l.seqLength, 4);
      if (!t.empty()) append(t);
    }
    if (l.herdSeqPart == p) {
      std::string t = zeroFilled(numericValue(part), l.herdSeqLength, 6);
      if (!t.empty()) append(t);
    }
  }
  return number.substr(0, std::min<std::size_t>(number.size(), 14));
}

void primeIdentityParts(kvr::Context& ctx, const IdentityLayout& l, std::uint16_t herd, std::uint32_t herdBreedNumber,
                        kvr::Date birth, IdentityParts& parts) {
  auto part = [&](std::uint8_t p) -> std::string* {
    return p >= 1 && p <= 3 ? &parts[static_cast<std::size_t>(p - 1)] : nullptr;
  };
  if (std::string* hdm = part(l.hdmPart); hdm && kvr::rtrimView(*hdm).empty()) {
    Use<kvr::db::HDATA01D> marks(ctx);
    marks.rec().BRDNUMB = herdBreedNumber;
    marks.rec().ACTDATE = birth;
    marks->setFrom(kvr::db::HDATA01D::BRDNUMBACTDATEK);
    // The first mark at or before the birth date, going backwards.
    if (marks->previous() == kvr::Level::Benign) {
      const auto& m = marks.rec();
      if (m.BRDNUMB == herdBreedNumber && m.ACTDATE <= birth && (m.ENDDATE == 0 || m.ENDDATE >= birth))
        *hdm = kvr::rtrim(m.HDM.view());
    }
  }
  if (std::string* year = part(l.yearPart); year && numericValue(*year) == 0) {
    std::string y = zeroFilled(static_cast<std::uint64_t>(kvr::yearOf(birth)), 4, 4);
    *year = l.yearLength == 2 ? y.substr(2, 2) : y;
  }
  auto nextOf = [&](std::string* target, std::uint16_t counterYear, int length, int max) {
    if (!target || numericValue(*target) != 0) return;
    bool found = false;
    const std::uint32_t current = counterValue(ctx, herd, counterYear, &found);
    *target = zeroFilled(found ? current + 1ULL : 1ULL, length, max);
  };
  nextOf(part(l.seqPart), static_cast<std::uint16_t>(kvr::yearOf(birth)), l.seqLength, 4);
  nextOf(part(l.herdSeqPart), 9999, l.herdSeqLength, 6);
}

SequenceKey copyIdentityParts(const IdentityLayout& l, const IdentityParts& parts, kvr::db::ADATA01A::Record& a) {
  SequenceKey key;
  if (kvr::rtrim(a.STRUCTIDNO.view()) != "S") {
    a.HDM = "";
    a.YEAR = "";
    a.SEQNUMB = "";
    return key;
  }
  auto part = [&](std::uint8_t p) { return parts[static_cast<std::size_t>(p - 1)]; };
  if (l.hdmPart >= 1 && l.hdmPart <= 3) a.HDM = part(l.hdmPart).substr(0, 4);
  if (l.yearPart >= 1 && l.yearPart <= 3) {
    a.YEAR = part(l.yearPart).substr(0, 4);
    key.year = static_cast<std::uint16_t>(kvr::yearOf(a.BRTDATE));
  }
  if (l.seqPart >= 1 && l.seqPart <= 3) {
    a.SEQNUMB = part(l.seqPart).substr(0, 4);
    key.year = static_cast<std::uint16_t>(kvr::yearOf(a.BRTDATE));
    key.number = static_cast<std::uint32_t>(numericValue(part(l.seqPart)));
  }
  if (l.herdSeqPart >= 1 && l.herdSeqPart <= 3) {
    a.SEQNOHRD = part(l.herdSeqPart).substr(0, 6);
    key.year = 9999;
    key.number = static_cast<std::uint32_t>(numericValue(part(l.herdSeqPart)));
  }
  return key;
}

bool isCrossbredCode(std::string_view breed) {
  return oneOf(breed, {"HXH", "SXS", "GXG", "BXB", "DXB", "DXD"});
}

std::vector<BreedShare> parentShares(kvr::Context& ctx, std::uint32_t sire, std::uint32_t dam) {
  std::vector<BreedShare> shares;
  const kvr::Dec two(2);
  for (std::uint32_t parent : {sire, dam}) {
    if (parent == 0) continue;
    Use<kvr::db::ADBCMP99> comp(ctx);
    comp.rec().ANIMNUMB = parent;
    comp.rec().BRDCODE = "";
    comp->setRange(kvr::db::ADBCMP99::ANIMNUMBBRDCODEK, 1);
    while (comp->next() == kvr::Level::Benign) {
      const std::string breed = kvr::rtrim(comp.rec().BRDCODE.view());
      const kvr::Dec half = comp.rec().PERCENTAGE.value().divide(two, 4);
      auto it = std::find_if(shares.begin(), shares.end(), [&](const BreedShare& s) { return s.breed == breed; });
      if (it == shares.end())
        shares.push_back({breed, half});
      else
        it->percentage = it->percentage + half;
    }
  }
  std::sort(shares.begin(), shares.end(), [](const BreedShare& a, const BreedShare& b) { return a.breed < b.breed; });
  return shares;
}

std::vector<BreedShare> compositionFor(const std::vector<BreedShare>& shares, bool bothParents,
                                       std::string_view breed) {
  const bool crossbred = isCrossbredCode(breed);
  if (!shares.empty() && (bothParents || crossbred)) return shares;
  if (crossbred) return {};
  return {{kvr::rtrim(breed), kvr::Dec(100)}};
}

std::optional<std::string> breedCodeRefusal(kvr::Context& ctx, std::uint16_t herd, std::string_view breedCode,
                                            std::uint32_t sire, std::uint32_t dam) {
  const std::string breed = kvr::rtrim(breedCode);
  auto parentBreed = [&](std::uint32_t parent) {
    Use<kvr::db::ADMAST99> a(ctx);
    a.rec().ANIMNUMB = parent;
    kvr::common::mustFetch(*a, kvr::db::ADMAST99::ANIMNUMBK, kFormProcedure, parent == sire ? 4 : 5,
                           parent == sire ? "Unable to read Sire record" : "Unable to read Biological Dam record");
    return kvr::rtrim(a.rec().BRDCODE.view());
  };
  const std::string sireBreed = parentBreed(sire), damBreed = parentBreed(dam);
  auto fldHst = [](const std::string& b) { return b == "FLD" || b == "HST"; };
  static const std::string kSameAsParents = "The Breed Code of the Progeny must be the same as that of the Parents";
  if (sireBreed != damBreed) {
    if (fldHst(sireBreed) && fldHst(damBreed)) {
      if (!fldHst(breed)) return kSameAsParents;
      return std::nullopt;
    }
    if (isCrossbredCode(breed)) return std::nullopt;
    std::vector<BreedShare> shares = parentShares(ctx, sire, dam);
    if (shares.empty()) return std::nullopt;  // nothing to compare with
    // Highest share first; of equal shares the first breed in code order.
    std::stable_sort(shares.begin(), shares.end(),
                     [](const BreedShare& a, const BreedShare& b) { return a.percentage > b.percentage; });
    const BreedShare& top = shares.front();
    std::string name;
    {
      Use<kvr::db::GDBCDE99> breeds(ctx);
      breeds.rec().BRDCODE = top.breed;
      kvr::common::mustFetch(*breeds, kvr::db::GDBCDE99::BRDCODEK, kFormProcedure, 15,
                             "Unable to Read Breed record for: " + top.breed);
      name = kvr::rtrim(breeds.rec().BREEDNAME.view());
    }
    if (breed != top.breed)
      return name + " is the Breed with the Highest Composition (" + percentText(top.percentage) + "%)";
    Use<kvr::db::HDHBRB99> hb(ctx);
    hb.rec().HRDNUMB = herd;
    hb.rec().BRDCODE = top.breed;
    kvr::common::mustFetch(*hb, kvr::db::HDHBRB99::HRDNUMBBRDCODEK, kFormProcedure, 16,
                           "Unable to Read Herd/Breed Parameter record of Progeny");
    const kvr::Dec minimum = hb.rec().PBPERCENTAGE.value();
    if (top.percentage < minimum)
      return "The " + name + " Breed represents only " + percentText(top.percentage) + "% of the Animal's Breed\r" +
             "Composition and the Minimum Pure Bred Composition requirement is " + percentText(minimum) + "%.";
    return std::nullopt;
  }
  if (fldHst(sireBreed)) return fldHst(breed) ? std::nullopt : std::optional<std::string>(kSameAsParents);
  return breed == sireBreed ? std::nullopt : std::optional<std::string>(kSameAsParents);
}

std::optional<std::string> herdbookSectionRefusal(std::string_view registrationStatus, std::string_view section) {
  if (oneOf(registrationStatus, {"002", "004"}) && !oneOf(section, {"091", "999"}))
    return std::string("The Herdbook Section of a Recorded/Commercial Animal must be \"091\" or \"999\"");
  if (oneOf(registrationStatus, {"001", "003", "006", "007"})) {
    const std::string s = kvr::common::trimText(section);
    const bool numeric = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!numeric || std::stoi(s) > 90)
      return std::string("The Herdbook Section of a Registered Animal must be < \"091\"");
  }
  return std::nullopt;
}

bool calvedBeforeMinimumBredAge(kvr::Date birth, kvr::Date lastCalf, std::uint16_t minBredAgeMonths,
                                std::uint16_t minGestationDays) {
  // Days of age against months x 30.4375 + days, compared in ten-thousandths.
  const std::int64_t ageDays = kvr::daysBetween(birth, lastCalf);
  const std::int64_t limit =
      static_cast<std::int64_t>(minBredAgeMonths) * 304375 + static_cast<std::int64_t>(minGestationDays) * 10000;
  return ageDays * 10000 < limit;
}

std::optional<std::string> registrationNumberQuestion(kvr::Context& ctx, std::uint16_t herd, std::string_view breed,
                                                      std::string_view number, bool performanceTest) {
  if (kvr::rtrimView(number).empty()) return std::nullopt;
  if (kvr::common::trimText(kvr::common::GetDefaultCountry(ctx, herd, breed).view()) != "ZA") return std::nullopt;
  if (kvr::common::VALIDATEREGISTRATIONNUMBER(number) == 1) return std::nullopt;
  const std::string n = kvr::rtrim(number);
  if (performanceTest)
    return "The Number '" + n + "' is not a Valid SA Performance Test Scheme Number.\r\r" +
           "                     Answer 'Yes' to Accept it or 'No' to Correct it";
  return "The Number '" + n + "' is not a Valid SA Registration Number.\r\r" +
         "             Answer 'Yes' to Accept it or 'No' to Correct it";
}

std::optional<std::string> quarterRefusal(std::uint16_t lactation, std::string_view status) {
  status = kvr::rtrimView(status);
  if (lactation != 0 && status == "N")
    return std::string("The 'Not Applicable' Quarter status is not applicable to Cows");
  if (lactation == 0 && status == "A") return std::string("The 'Active' Quarter status is not applicable to Heifers");
  return std::nullopt;
}

std::optional<std::string> groupDateRefusal(kvr::Date date, kvr::Date birth, kvr::Date lastChange, bool production) {
  if (date == 0) return std::nullopt;
  const std::string group = production ? "Production" : "Feeding";
  if (date < birth) return "The Animal cannot be in a " + group + " Group before it was born";
  if (date > kvr::today()) return "The " + group + " Group Date Cannot be a Date in the Future";
  if (lastChange != 0 && date < lastChange)
    return "The Last " + group + " Group Change was on " + kvr::common::dateText(lastChange) + "\r" +
           "The New Date must be On or After the Last Date.";
  return std::nullopt;
}

std::string barrenQuestion() {
  return std::string("If the Reason(s) for marking the animal barren can be attributed\rto culling reasons, answer, ") +
         "\"Yes\"" +
         " to this question. The function\rwill then add the selected culling reasons to the remarks field of\rthe "
         "animal. If the reason for marking the animal barren has nothing\rto do with culling reason(s), answer, " +
         "\"No\"" +
         ". You must then add your\rown reasons for marking the animal barren to the remarks field.\r\rIf the "
         "function has added culling reason(s) to the remarks field,\rplease DO NOT REMOVE the " +
         "\"/ ... \\\"" +
         " characters or anything in between\rfrom the remarks field if you want them to be printed on the "
         "Barren\rAttention List report or for the program to allocate them by default\rwhen the animal is actually "
         "culled.";
}

std::string withoutBarrenReasons(std::string_view remarks) {
  return kvr::common::STRIPMEMOTEXT(1, remarks, kBarrenHeading);
}

BarrenRemarks withBarrenReasons(kvr::Context& ctx, std::string_view remarks, const std::vector<std::uint32_t>& codes) {
  constexpr std::size_t kRemarksLength = 1024;
  std::string kept = kvr::rtrim(remarks);
  if (kept.find(kBarrenHeading) != std::string::npos) kept = kvr::rtrim(withoutBarrenReasons(kept));
  std::string block;
  if (!codes.empty()) {
    block = kBarrenHeading;
    for (std::uint32_t n : codes) {
      Use<kvr::db::GDSCDE99> code(ctx);
      code.rec().SCNUMBER = static_cast<std::uint16_t>(n);
      if (code->tryFetch(kvr::db::GDSCDE99::SCNUMBERK) != kvr::Level::Benign) continue;
      block += "\r\n[" + kvr::rtrim(code.rec().SYSCODE.view()) + "] - " + kvr::rtrim(code.rec().SCDESCRIP.view());
    }
    block += " \\\"";
  }
  if (kept.size() + block.size() > kRemarksLength)
    return {kept,
            "There is not enough place in the Remarks field to add\rthe selected culling reasons why the animal "
            "is Barren\rLength of Original Remarks = " +
                std::to_string(kept.size()) + "\rLength of Culling Remarks = " + std::to_string(block.size()) +
                "\rLength of Remarks Field = 1024"};
  std::string result = kept.empty() || block.empty()                                       ? kept + block
                       : kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\r\n") == 0 ? kept + block
                                                                                           : kept + "\r\n" + block;
  if (result.size() > kRemarksLength) result.resize(kRemarksLength);
  return {result, std::nullopt};
}

}  // namespace kvr::animals::master
