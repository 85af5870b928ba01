// Small choice windows that forms of other areas call to ask for one choice:
// the sire recommendation agency, the kind of milking system, the days until
// a post-partum recheck, and a mortality category with one of its reasons.
#pragma once

#include <QRadioButton>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/select/herdselect.h"
#include "table/table.h"
#include "ui/dialog.h"

namespace kvr::common {

// A window with one group of radio buttons and a "Next" button; it answers
// the value chosen when it closes, however it was closed.
class OptionChoiceWindow : public ui::Dialog {
 public:
  OptionChoiceWindow(Context& ctx, std::string procedure, const QString& title, const QString& groupTitle,
                     const std::vector<std::pair<QString, std::string>>& choices);
  std::uint8_t value() const { return value_; }
  ui::Field& options() { return *options_; }

 private:
  std::uint8_t value_ = 1;
  ui::Field* options_ = nullptr;
};

class SelPPERecheckDaysWindow : public ui::Dialog {
 public:
  // The four recheck intervals of the herd/breed parameters.
  SelPPERecheckDaysWindow(Context& ctx, const std::array<std::uint16_t, 4>& days);
  // The days of the chosen option (0: at the next visit, and after Cancel).
  std::int16_t result() const;
  ui::Field& options() { return *options_; }
  QPushButton* executeButton() const { return execute_; }

 protected:
  bool opening() override;

 private:
  void execute();
  std::array<std::uint16_t, 4> params_{};
  std::array<std::uint16_t, 5> slots_{};
  std::uint8_t choice_ = 0;
  ui::Field* options_ = nullptr;
  QPushButton* execute_ = nullptr;
};

// The mortality categories (system codes "MOCC") and, beside them, the
// reasons of the highlighted category (the user codes whose category is the
// category's code), both copied into the work tables WRKTAB05 and WRKTAB06
// while the window is open. The column headings of both lists sort them, each
// list's sort kept in the settings under the procedure name.
namespace decl {
extern const ui::SelectListDecl SelMortalityReason;
}  // namespace decl

class SelMortalityReasonWindow : public ui::LinkedSelectList {
 public:
  explicit SelMortalityReasonWindow(Context& ctx);
  std::uint16_t category() const { return category_; }
  std::uint16_t reason() const { return reason_; }

 protected:
  bool opening() override;
  bool closing(int response) override;

 private:
  bool fill();
  std::uint16_t category_ = 0, reason_ = 0;
};

// 1 ABS, 2 Semex, 3 World Wide Sires.
std::uint8_t SelSireRecommendationAgent(Context& ctx);
// 1 DeLaval, 2 AfiFarm, 3 Packo/Tracker, 4 Dairymaster, 5 CSV file.
std::uint8_t SelElectronicMilkMachine(Context& ctx);
// The days until the post-partum recheck of the herd and breed; 0 for the next
// visit, on Cancel and when the herd/breed has no recheck days.
std::int16_t SelPPERecheckDays(Context& ctx, std::uint16_t herd, std::string_view breed);
// A mortality category (system-code number) and reason (user-code number);
// both 0 unless the answer is RequestCompleted. Answers the window's response
// (also left in the context's globalResponse).
int SelMortalityReason(Context& ctx, std::uint16_t& category, std::uint16_t& reason);

}  // namespace kvr::common
