// The stored financial group selections: which feeding groups count as calf
// rearing and which production groups as heifer calves, young, open,
// pregnant and steam-up heifers, as the multiple-selection windows stored
// them under the categories "$CR", "$HC", "$YH", "$OH", "$PH" and "$SH".
// ViewSelectedFinancialGroups loads them, shows them and asks whether they
// are to be used as they are ("A") or selected again ("R").
#pragma once

#include <QTableWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "table/table.h"
#include "ui/dialog.h"

namespace kvr::common {

struct FinancialGroup {
  std::uint32_t number = 0;
  std::string code;         // 8 characters
  std::string description;  // 68 characters
};

// The six kinds, in this order.
enum FinancialKind : int {
  CalfRearingFeeding = 0,    // "$CR", feeding groups
  HeiferCalfProduction,      // "$HC"
  YoungHeiferProduction,     // "$YH"
  OpenHeiferProduction,      // "$OH"
  PregnantHeiferProduction,  // "$PH"
  HeiferSteamUpProduction,   // "$SH"
};

struct FinancialGroupSelections {
  char answer = 'R';                                  // 'A' accept the pre-selected groups, 'R' select them again
  std::array<std::vector<FinancialGroup>, 6> groups;  // by FinancialKind, each in group-code order
  bool empty() const;
};

// The stored selections of the six kinds (a stored group that no longer
// exists is skipped), each sorted by group code.
std::array<std::vector<FinancialGroup>, 6> loadFinancialGroups(Context& ctx);

class ViewSelectedFinancialGroupsWindow : public ui::Dialog {
 public:
  ViewSelectedFinancialGroupsWindow(Context& ctx, const std::array<std::vector<FinancialGroup>, 6>& groups);
  char answer() const { return answer_.empty() ? 'R' : answer_[0]; }
  QTableWidget* list(int kind) const { return lists_[kind]; }
  QString countText(int kind) const;
  ui::Field& options() { return *options_; }

 private:
  std::string answer_ = "A";
  std::array<QTableWidget*, 6> lists_{};
  std::array<QString, 6> counts_;
  ui::Field* options_ = nullptr;
};

// Loads the six kinds. None stored: answer "R" without a window. Otherwise
// the window shows them and the answer is the one chosen when it closes.
FinancialGroupSelections ViewSelectedFinancialGroups(Context& ctx);

}  // namespace kvr::common
