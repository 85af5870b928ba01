#include "animals/calving/progenyname.h"

#include <algorithm>

#include "animals/master/formrules.h"
#include "animals/master/reading.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/text.h"
#include "tables/ADATA01C.h"
#include "tables/ADMAST99.h"
#include "tables/HDATA01C.h"

namespace kvr::animals::calving {

namespace {

// The first `length` characters of the text, left-justified.
std::string leading(const std::string& text, std::uint8_t length) {
  std::string t = text;
  const auto first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first);
  return t.substr(0, std::min<std::size_t>(t.size(), length));
}

std::string zeroFilled(unsigned value, std::uint8_t length) {
  if (length < 1 || length > 4) return {};
  std::string digits = std::to_string(value);
  if (digits.size() < length) digits.insert(0, length - digits.size(), '0');
  return digits.substr(digits.size() - length);
}

bool numeric(const std::string& text) {
  const std::string t = kvr::common::trimText(text);
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The prefix or suffix valid on the date, cut to `length`; nothing when none.
bool validPrefix(kvr::Context& ctx, std::uint32_t herdBreed, kvr::Date date, std::uint8_t length, std::string* text) {
  kvr::common::Use<kvr::db::HDATA01C> ps(ctx);
  ps->clearBuffer();
  ps.rec().BRDNUMB = herdBreed;
  ps.rec().ACTDATE = date;
  ps->setFrom(kvr::db::HDATA01C::BRDNUMBACTDATEK);
  if (ps->previous() != kvr::Level::Benign) return false;
  const auto& r = ps.rec();
  if (r.BRDNUMB != herdBreed || date < r.ACTDATE || (r.ENDDATE != 0 && r.ENDDATE < date)) return false;
  *text = leading(std::string(r.PRESUFFIX.view()), length);
  return true;
}

// The biological dam's cow family: its name and highest sequence number.
bool damFamily(kvr::Context& ctx, std::uint32_t dam, std::string* name, std::uint16_t* seq) {
  std::uint32_t family = 0;
  if (dam == 0 ||
      !lookUp<kvr::db::ADMAST99>(
          ctx, kvr::db::ADMAST99::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = dam; }, [&](auto& r) { family = r.FAMILY; }) ||
      family == 0)
    return false;
  return lookUp<kvr::db::ADATA01C>(
      ctx, kvr::db::ADATA01C::CFAMNUMBK, [&](auto& r) { r.CFAMNUMB = family; },
      [&](auto& r) {
        *name = std::string(r.FAMILY.view());
        *seq = r.SEQNO;
      });
}

}  // namespace

NameRule nameRule(const kvr::db::HDATA01B::Record& hb, const std::string& previousSeparator) {
  NameRule r;
  r.prefixAt = hb.NAMEPRESUF;
  r.familyAt = hb.NAMEFAMILY;
  r.familySeqAt = hb.NAMESEQNO;
  r.sireAt = hb.NAMEBULL;
  r.identityAt = hb.NAMEIDNO;
  r.prefixLength = hb.LGTHPRESUF;
  r.familyLength = hb.LGTHFAMILY;
  r.familySeqLength = hb.LGTHSEQNUMB;
  r.sireLength = hb.LGTHBULL;
  r.identityLength = hb.LGTHIDNO;
  r.separator = master::separatorOf(hb.NAMESEPER.view(), previousSeparator);
  r.stripIdentity = hb.STRIPIDNO != 0;
  r.herdBreed = hb.BRDNUMB;
  return r;
}

std::string structuredName(kvr::Context& ctx, const NameRule& rule, const NameSource& src, NameState& state) {
  std::string name;
  for (int at = 1; at <= 5; ++at) {
    auto append = [&](const std::string& text) {
      name = at == 1 ? kvr::rtrim(text) : kvr::rtrim(name) + rule.separator + kvr::rtrim(text);
    };
    if (rule.prefixAt == at) {
      validPrefix(ctx, rule.herdBreed, src.calfDate, rule.prefixLength, &state.prefix);
      append(state.prefix);
    }
    if (rule.familyAt == at) {
      std::string family;
      std::uint16_t seq = 0;
      if (damFamily(ctx, src.biologicalDam, &family, &seq)) append(leading(family, rule.familyLength));
    }
    if (rule.familySeqAt == at) {
      std::string family;
      std::uint16_t seq = 0;
      if (damFamily(ctx, src.biologicalDam, &family, &seq)) {
        state.familySeq = static_cast<std::uint16_t>(seq + 1);
        const std::string t = zeroFilled(state.familySeq, rule.familySeqLength);
        if (!t.empty()) append(t);
      }
    }
    if (rule.sireAt == at) append(leading(src.sireIdentity, rule.sireLength));
    if (rule.identityAt == at) {
      std::string id = src.identity;
      if (numeric(id) && rule.stripIdentity) {
        const std::string t = kvr::common::trimText(id);
        const auto nz = t.find_first_not_of('0');
        id = nz == std::string::npos ? "0" : t.substr(nz);
      }
      append(leading(id, rule.identityLength));
    }
  }
  return name.substr(0, std::min<std::size_t>(name.size(), 65));
}

}  // namespace kvr::animals::calving
