// Identity numbers and breed checks: the registration number's check digit,
// the structured tattoo number, the herdbook section a progeny may get from
// its dam, whether two breeds may be crossed, whether a treatment group suits
// an animal, and whether days in milk lie in the herd/breed's window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/text.h"
#include "table/table.h"

namespace kvr::common {

// 1 when the last digit is the check digit of the others (the first, third,
// fifth ... digit doubled, less 9 above 9); 0 for a blank text, more than ten
// characters or any character that is not a digit.
std::uint8_t VALIDATEREGISTRATIONNUMBER(std::string_view number);

// The tattoo number rebuilt from an existing one / built anew: the herd
// designation mark (the given one, else the one valid on the birth date),
// padded to four, the two-digit year and the four-digit sequence.
String<10> ReconTattooNumber(Context& ctx, std::uint16_t herd, std::string_view tattoo, std::string_view hdm,
                             std::string_view year, std::string_view sequence, std::string_view herdSequence,
                             std::string_view breed, Date birth);
String<10> BuildTattooNumber(Context& ctx, std::uint16_t herd, std::string_view identity, std::string_view hdm,
                             std::string_view year, std::string_view sequence, std::string_view herdSequence,
                             std::string_view breed, Date birth, std::uint32_t animal);

// 1 when the progeny's section follows from its biological dam's; 0 with the
// warning in `warning` otherwise.
std::uint8_t CheckHerdbookSection(Context& ctx, std::uint32_t dam, std::string_view progenyIdentity,
                                  std::string_view breed, std::string_view progenySection, std::string& warning);

// 1 when the two breeds may be crossed; 0 with the message otherwise.
std::uint8_t CheckSpecieCode(Context& ctx, std::string_view breed1, std::string_view breed2, std::string& message);

// 1 when the treatment group suits the animal; -1 .. -8 with the message.
std::int16_t CheckTreatmentGroup(Context& ctx, std::uint32_t animal, std::string_view group, std::string& message);

// 1 when the days exceed the minimum lactation length (or it is 0) and do not
// exceed the maximum.
std::uint8_t CheckDaysInMilkOMR(Context& ctx, std::uint16_t herd, std::string_view breed, std::uint16_t days);

}  // namespace kvr::common
