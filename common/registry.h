// The breed registry's short codes for facts that the system keeps as system
// codes: encoders from the internal number to the registry's code, one per
// category, and the decoder of the registry's lactation termination code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// Lactation termination reason; "??" for a code the registry has none for.
String<2> EncodeRegisAuthorityLTRC(Context& ctx, std::uint16_t termination, std::uint16_t lactationDays);

// The internal number of the registry's termination code. A blank or invalid
// code decodes as "000" and leaves a message (naming the identity and the
// calving date) in `message`, which the caller reports as a fault of the row.
std::uint16_t DecodeRegisAuthorityLTRC(Context& ctx, std::string_view registryCode, std::string_view identity,
                                       Date calvingDate, std::string& message);

String<1> EncodeRegisAuthorityGENC(Context& ctx, std::uint16_t gender);
String<1> EncodeRegisAuthorityBRSC(Context& ctx, std::uint16_t birthStatus);
String<2> EncodeRegisAuthorityCOLC(Context& ctx, std::string_view breed, std::uint16_t colour);
// Code "013" with both the transaction and the text given also fills the
// culling code of the transaction into *cullingCode.
String<2> EncodeRegisAuthorityCANC(Context& ctx, std::uint16_t cancellation,
                                   std::optional<std::uint32_t> historyTransaction = std::nullopt,
                                   std::string* cullingCode = nullptr);
String<1> EncodeRegisAuthorityIMPC(Context& ctx, std::uint16_t impregnation);
String<1> EncodeRegisAuthorityDYSC(Context& ctx, std::uint16_t dystocia);
// The culling reason of the transaction's first cull and mortality row.
String<2> EncodeRegisAuthorityCULC(Context& ctx, std::uint32_t historyTransaction);
// "P" positive, else "U" to be rechecked, else "O".
String<1> EncodeRegisAuthorityPDRS(std::uint8_t result, std::uint8_t recheck);

}  // namespace kvr::common
