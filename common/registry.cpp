#include "common/registry.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "table/range.h"
#include "tables/ADHISCUL.h"
#include "tables/GDSCDE99.h"

namespace kvr::common {

namespace {

bool oneOf(const String<3>& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (code == c) return true;
  return false;
}

// "000".."999" as a number; -1 for any other text.
int codeNumber(const String<3>& code) {
  std::string_view v = code.view();
  if (v.size() != 3) return -1;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Whether the two-digit termination value is one the registry and the system
// share: 00-24, 32-34, 36-38, 40-46, 48, 49.
bool sharedTermination(int n) {
  return (n >= 0 && n <= 24) || (n >= 32 && n <= 34) || (n >= 36 && n <= 38) || (n >= 40 && n <= 46) || n == 48 ||
         n == 49;
}

std::string twoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

String<2> EncodeRegisAuthorityLTRC(Context& ctx, std::uint16_t termination, std::uint16_t lactationDays) {
  String<3> code = termination == 0 ? String<3>("000") : GetExtSystemCodeData(ctx, termination);
  int n = codeNumber(code);
  if (n >= 0 && n <= 99 && sharedTermination(n)) return String<2>(twoDigits(n));
  if (code == "907") return String<2>("05");
  if (code == "902") return String<2>("08");
  if (code == "060" || code == "908") return String<2>("60");
  if (oneOf(code, {"817", "818", "819"})) {
    if (lactationDays < 240) return String<2>("02");
    if (lactationDays <= 270) return String<2>("11");
    return String<2>("01");
  }
  return String<2>("??");
}

std::uint16_t DecodeRegisAuthorityLTRC(Context& ctx, std::string_view registryCode, std::string_view identity,
                                       Date calvingDate, std::string& message) {
  message.clear();
  std::string code = trimText(registryCode);
  std::string details = " (" + rtrim(identity) + " Calf Date: " + dateText(calvingDate) + ")";
  std::string system = "000";
  if (code.empty()) {
    message = "No Lactation Termination Reason was Supplied:-" + details;
  } else {
    // Only digits make a number; anything else, and any value above 99, is
    // not a termination code.
    int n = 0;
    for (char c : code) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        n = -1;
        break;
      }
      n = std::min(n * 10 + (c - '0'), 1000);
    }
    if (n >= 0 && n <= 99 && (sharedTermination(n) || n == 60))
      system = "0" + twoDigits(n);
    else
      message = "Invalid Termination Code: " + rtrim(registryCode) + details;
  }
  Use<db::GDSCDE99> codes(ctx);
  codes.rec().CATEGORY = "LTRC";
  codes.rec().BRDCODE = "000";
  codes.rec().SYSCODE = system;
  mustFetch(*codes, db::GDSCDE99::CATEGORYBREEDSYSCODEK, "DecodeRegisAuthorityLTRC", 10,
            "Unable to read Termination Reason: " + system + " System Code record");
  return codes.rec().SCNUMBER;
}

String<1> EncodeRegisAuthorityGENC(Context& ctx, std::uint16_t gender) {
  if (gender == 0) return {};
  String<3> code = GetExtSystemCodeData(ctx, gender);
  if (oneOf(code, {"001", "003"})) return String<1>("F");
  if (oneOf(code, {"002", "004"})) return String<1>("M");
  return {};
}

String<1> EncodeRegisAuthorityBRSC(Context& ctx, std::uint16_t birthStatus) {
  String<3> code = GetExtSystemCodeData(ctx, birthStatus);
  if (oneOf(code, {"001", "002", "003", "004", "005", "006"})) return String<1>("1");
  if (code == "011") return String<1>("2");
  if (code == "012") return String<1>("3");
  if (oneOf(code, {"021", "022", "023", "024", "025", "026"})) return String<1>("4");
  if (oneOf(code, {"031", "032", "033", "034", "035", "036"})) return String<1>("5");
  return {};
}

String<2> EncodeRegisAuthorityCOLC(Context& ctx, std::string_view breed, std::uint16_t colour) {
  String<3> code = GetExtSystemCodeData(ctx, colour);
  String<3> b(breed);
  if (b == "JSE") return String<2>(code == "001" ? "14" : "13");
  if (b == "HST" || b == "FLD") {
    if (code == "000") return String<2>("12");
    if (code == "001") return String<2>("4");
    return String<2>("1");
  }
  return String<2>("1");
}

String<2> EncodeRegisAuthorityCANC(Context& ctx, std::uint16_t cancellation,
                                   std::optional<std::uint32_t> historyTransaction, std::string* cullingCode) {
  String<3> code = GetExtSystemCodeData(ctx, cancellation);
  if (oneOf(code, {"001", "002"})) return String<2>("03");
  if (code == "011") return String<2>("01");
  if (code == "012") return String<2>("05");
  if (code == "013") {
    if (historyTransaction && cullingCode) *cullingCode = EncodeRegisAuthorityCULC(ctx, *historyTransaction).str();
    return String<2>("02");
  }
  if (code == "014") return String<2>("03");
  if (code == "015") return String<2>("05");
  return {};
}

String<1> EncodeRegisAuthorityIMPC(Context& ctx, std::uint16_t impregnation) {
  if (impregnation == 0) return {};
  String<3> code = GetExtSystemCodeData(ctx, impregnation);
  if (oneOf(code, {"001", "002", "005"})) return String<1>("1");
  if (oneOf(code, {"003", "006", "007"})) return String<1>("2");
  if (code == "004") return String<1>("3");
  return {};
}

String<1> EncodeRegisAuthorityDYSC(Context& ctx, std::uint16_t dystocia) {
  String<3> code = GetExtSystemCodeData(ctx, dystocia);
  if (oneOf(code, {"010", "012", "020", "022"})) return String<1>("1");
  if (oneOf(code, {"011", "013", "021", "023"})) return String<1>("2");
  if (oneOf(code, {"014", "015", "024", "025"})) return String<1>("3");
  if (oneOf(code, {"016", "017", "026", "027"})) return String<1>("5");
  if (code == "040") return String<1>("4");
  return {};
}

String<2> EncodeRegisAuthorityCULC(Context& ctx, std::uint32_t historyTransaction) {
  std::uint16_t reason;
  {
    Use<db::ADHISCUL> culls(ctx);
    const auto* cull = range(*culls, db::ADHISCUL::HISNUMBK, historyTransaction).first();
    if (!cull) return {};
    reason = cull->CULLREASON;
  }
  static const char* const registry[] = {"31", "4",  "29", "25", "6",  "31", "53", "27", "27", "26", "28", "27",
                                         "33", "34", "25", "32", "43", "44", "46", "48", "51", "47", "54"};
  int n = codeNumber(GetExtSystemCodeData(ctx, reason));
  if (n >= 1 && n <= 23) return String<2>(registry[n - 1]);
  return {};
}

String<1> EncodeRegisAuthorityPDRS(std::uint8_t result, std::uint8_t recheck) {
  if (result == 1) return String<1>("P");
  if (recheck == 1) return String<1>("U");
  return String<1>("O");
}

}  // namespace kvr::common
