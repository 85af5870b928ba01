// Herd operator look-ups: whether an operator holds a responsibility, all of
// an operator's responsibility codes as one text, and an operator's identity
// and name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// 1 when the operator holds at least one of the given responsibility codes
// (three-character external codes).
std::uint8_t ChkHOprResponsibility(Context& ctx, std::uint16_t op, std::string_view code,
                                   std::optional<std::string_view> code2 = std::nullopt,
                                   std::optional<std::string_view> code3 = std::nullopt,
                                   std::optional<std::string_view> code4 = std::nullopt,
                                   std::optional<std::string_view> code5 = std::nullopt);

// The operator's codes in code-number order joined by "/" (at most 50, with a
// warning when there are more); empty for an operator without a row.
std::string GetHerdOperatorResponsibilities(Context& ctx, std::uint16_t op);

// The most codes GetHerdOperatorResponsibilities returns.
inline constexpr int kMaxResponsibilities = 50;

// The operator's identity (blanks for 0 or a number without a row); the name
// into *name.
String<6> GetHOprIdenName(Context& ctx, std::uint32_t op, std::string* name = nullptr);

}  // namespace kvr::common
