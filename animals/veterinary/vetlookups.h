// The look-up entries the veterinary forms share: system codes and user codes
// of a category, herd operators and dispensary items, each opening its
// selection list when the code is not found (and on F4), and the operator
// responsibility checks with their messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/errorhandler.h"
#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "tables/HDATA01B.h"

#include "ui/fields.h"

namespace kvr::animals::vet {

ui::LookupSpec systemCodeLookup(ui::Binding number, std::string category, std::string breed = "000");
ui::LookupSpec userCodeLookup(ui::Binding number, std::string category);
ui::LookupSpec operatorLookup(ui::Binding number);
ui::LookupSpec dispensaryItemLookup(ui::Binding number);

inline constexpr std::string_view kNoTreatmentResponsibility =
    "This Operator does not have the Medical Treatment Responsibility";
inline constexpr std::string_view kNoPdResponsibility =
    "This Operator does not have Pregnancy Determination\nor Post Partum Examination Responsibility";
inline constexpr std::string_view kNoPpeResponsibility =
    "This Operator does not have the Post Partum Examination Responsibility";

// Whether the operator (0: none, allowed) holds one of the responsibility
// codes; otherwise the warning is shown and the answer is false.
bool operatorHolds(Context& ctx, std::uint16_t op, std::initializer_list<std::string_view> codes,
                   std::string_view refusal);

// A "Warning" box with the information icon (line breaks as given).
void warnBox(std::string_view text);
// A question captioned "Warning" with Yes and No, No the default: true for
// Yes.
bool askBox(std::string_view text, std::string_view title = "Warning");

// What a form of an animal's health records reads when it opens: the
// animal, its gender code, the health activity with its category and the
// herd/breed parameters.
struct FormSubject {
  db::ADATA01A::Record animal{};
  std::string gender;
  db::ADMED01A::Record activity{};
  std::string category;  // of the activity's reference ("" when it has none)
  db::HDATA01B::Record herdBreed{};
};
struct SubjectReading {
  std::string_view procedure;
  std::uint32_t animal = 0;
  std::uint32_t activity = 0;  // 0: no health activity is read
  // A missing activity reference: a warning that closes the form (on), or
  // a halt with number 2 (off).
  bool referenceWarns = true;
  // A missing herd/breed record: a warning that closes the form (0), or a
  // halt with this number.
  std::uint16_t herdBreedNumber = 0;
  bool readHerdBreed = true;
};
// The subject, or none when the form must close (told).
std::optional<FormSubject> readSubject(Context& ctx, const SubjectReading& reading);

// Runs the work of one operation (a check, an opening, a store): a failure
// that ends the operation (told by the error handler, which rolled back the
// open transaction) answers false instead of leaving the window's event.
template <class F>
bool endsOperation(F&& work) {
  try {
    return work();
  } catch (const common::ProgramHalted&) {
    return false;
  }
}

// Accepts every entry of the window once more, in window order (the OK
// validation pass); false at the first that keeps the focus.
bool acceptEveryEntry(ui::FieldWindow& window);

// The caption of a form for an animal: the text, the identity and " - " name.
std::string captionFor(std::string_view text, Context& ctx, std::uint32_t animal);

}  // namespace kvr::animals::vet
