#include "common/operators.h"

#include <algorithm>
#include <vector>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "table/range.h"
#include "tables/GDSCDE99.h"
#include "tables/GUHOPR99.h"
#include "tables/GUSER06B.h"
#include "tables/GUSER06BZ.h"

namespace kvr::common {

std::uint8_t ChkHOprResponsibility(Context& ctx, std::uint16_t op, std::string_view code,
                                   std::optional<std::string_view> code2, std::optional<std::string_view> code3,
                                   std::optional<std::string_view> code4, std::optional<std::string_view> code5) {
  // Que:HOprResp: the operator's codes, sorted.
  std::vector<String<3>> held;
  std::vector<std::uint16_t> numbers;
  {
    Use<db::GUSER06B> responsibilities(ctx);
    responsibilities.rec().RESPCODE = 0;
    for (auto& r : range(*responsibilities, db::GUSER06B::HOPRNUMBRESPCODEK, op)) numbers.push_back(r.RESPCODE);
  }
  {
    Use<db::GDSCDE99> codes(ctx);
    for (std::uint16_t n : numbers) {
      codes.rec().SCNUMBER = n;
      mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "ChkHOprResponsibility", 2,
                "Unable to Read Responsibility System Code record (" + std::to_string(n) + ")");
      held.push_back(codes.rec().SYSCODE);
    }
  }
  std::sort(held.begin(), held.end());
  auto holds = [&](std::string_view c) { return std::binary_search(held.begin(), held.end(), String<3>(c)); };
  bool found = holds(code);
  for (const auto& c : {code2, code3, code4, code5})
    if (!found && c) found = holds(*c);
  return found ? 1 : 0;
}

std::string GetHerdOperatorResponsibilities(Context& ctx, std::uint16_t op) {
  std::string result;
  std::string identity;
  {
    Use<db::GUHOPR99> operators(ctx);
    operators.rec().HOPRNUMB = op;
    if (operators->tryFetch(db::GUHOPR99::HOPRNUMBK) != Level::Benign) return result;
    identity = operators.rec().HOPRIDEN.str();
  }
  std::vector<std::uint16_t> numbers;
  bool tooMany = false;
  {
    Use<db::GUSER06BZ> responsibilities(ctx);
    responsibilities.rec().RESPCODE = 0;
    for (auto& r : range(*responsibilities, db::GUSER06BZ::HOPRNUMBRESPCODEK, op)) {
      if (static_cast<int>(numbers.size()) == kMaxResponsibilities) {
        tooMany = true;
        break;
      }
      numbers.push_back(r.RESPCODE);
    }
  }
  {
    Use<db::GDSCDE99> codes(ctx);
    for (std::uint16_t n : numbers) {
      codes.rec().SCNUMBER = n;
      mustFetch(*codes, db::GDSCDE99::SCNUMBERK, "GetHerdOperatorResponsibilities", 1,
                "Unable to Read Responsibility System Code record (" + identity + ")");
      if (!result.empty()) result += "/";
      result += codes.rec().SYSCODE.str();
    }
  }
  if (tooMany) {
    const std::string limit = std::to_string(kMaxResponsibilities);
    ctx.errors().messageBox("Warning",
                            "The Herd Operator (" + identity + ") has more than " + limit + " Responsibilities!\n" +
                                "The Function (GetHerdOperatorResponsibilities) can Handle only " + limit + "\n" +
                                "and has therfore NOT selected all the Operator Responsibility Codes!",
                            Icon::Information);
  }
  return result.substr(0, 250);
}

String<6> GetHOprIdenName(Context& ctx, std::uint32_t op, std::string* name) {
  String<6> result;
  if (name) name->clear();
  // A number beyond the operator numbers names no operator.
  if (op == 0 || op > 0xFFFF) return result;
  Use<db::GUHOPR99> operators(ctx);
  operators.rec().HOPRNUMB = static_cast<std::uint16_t>(op);
  if (operators->tryFetch(db::GUHOPR99::HOPRNUMBK) != Level::Benign) return result;
  result = operators.rec().HOPRIDEN;
  if (name) *name = std::string(operators.rec().HOPRNAME.raw());
  return result;
}

}  // namespace kvr::common
