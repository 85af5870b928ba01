// The deviation form: one fault that the classifier noted on a linear
// classification, a "DEVC" system code of the animal's breed. A new row
// without a code is refused at OK; a code the classification already carries
// is refused by the table's key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/form.h"

namespace kvr::animals::genetics {

inline constexpr std::string_view kDeviationForm = "UpdAnimalDeviation";
inline constexpr std::string_view kDeviationRequired = "A Deviation Code is required";

class DeviationForm : public ui::Form {
 public:
  DeviationForm(Context& ctx, std::uint32_t classification, std::string breed, std::uint32_t animal,
                QWidget* parent = nullptr);
  ui::Field* codeField() const { return code_; }

 protected:
  void primeRecord() override;
  bool store(int request) override;

 private:
  std::uint32_t classification_;
  std::string codeText_;  // as typed
  ui::Field* code_ = nullptr;
};

// With the request in ctx.globalRequest and, for change and delete, the row
// in the ADGEN01C buffer; the animal names the window. A classification of 0
// closes at once.
int UpdAnimalDeviation(Context& ctx, std::uint32_t classification, std::string_view breed, std::uint32_t animal,
                       QWidget* parent = nullptr);

}  // namespace kvr::animals::genetics
