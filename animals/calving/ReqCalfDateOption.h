// The choice how to go on with a calf date that does not fit the dam's
// expected calf date or the gestation limits: keep it with the mating found
// (2), enter another calf date (4), or keep it and pick another mating (16).
#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog.h"

namespace kvr::animals::calving {

class CalfDateOptionWindow : public kvr::ui::Dialog {
 public:
  CalfDateOptionWindow(kvr::Context& ctx, const std::string& message);
  // The result of the option chosen (2 until another is chosen).
  std::uint8_t result() const;
  kvr::ui::Field& options() { return *options_; }
  kvr::ui::Field& message() { return *message_; }

 private:
  std::string option_ = "1";
  std::string message_text_;
  kvr::ui::Field* options_ = nullptr;
  kvr::ui::Field* message_ = nullptr;
};

std::uint8_t ReqCalfDateOption(kvr::Context& ctx, const std::string& message);

}  // namespace kvr::animals::calving
