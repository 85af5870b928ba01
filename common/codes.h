// System and user code look-ups: the internal number of a coded attribute to
// its external three-character code and description and back, the
// descriptions of the system-code categories, and four look-ups of the same
// kind. Each reads through an alias of its own (GDSCDE99, GUSCDE99, HDHBRB99,
// GUSER12BZ, HDGRTP99), so the caller's buffers stay as they were. A row that
// must exist and does not is fatal (GLOBALERRORHANDLER with halt).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// The external code of a system code (blanks for number 0); its description
// and breed, left-justified without trailing blanks, into the given texts.
String<3> GetExtSystemCodeData(Context& ctx, std::uint16_t number, std::string* description = nullptr,
                               std::string* breed = nullptr);

// The internal number of the system code with that category, breed and code.
std::uint16_t GetIntSystemCodeData(Context& ctx, std::string_view category, std::string_view breed,
                                   std::string_view code, std::string* description = nullptr);

// The description of a four-letter category, or "Unrecognisable Catagory".
std::string GETSYSTEMCODECATDESCRIPTION(std::string_view category);

// The user code of a user-code number (blanks for number 0).
String<3> GetExtUserCodeData(Context& ctx, std::uint16_t number, std::string* description = nullptr,
                             std::string* category = nullptr);

// The external code of the herd/breed's default country (blanks when none).
String<3> GetDefaultCountry(Context& ctx, std::uint16_t herd, std::string_view breed);

// The milking systems' two-character breed code, "??" when none is linked.
String<2> GetEMMBreedCode(Context& ctx, std::string_view breed);

// The code of a production group (blanks for 0 or a group without a row); its
// description as stored into *description.
String<8> GetExtProdGroupCode(Context& ctx, std::uint32_t group, std::string* description = nullptr);

}  // namespace kvr::common
