// What the veterinary browse and the veterinary view show of the highlighted
// health activity: its treatments with their total cost, its mastitis
// results, ovary examinations and post-partum examinations, each a list of
// its own with the highlighted record's remarks.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "table/table.h"

class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QTabWidget;

namespace kvr::ui {
class Browse;
class DetailList;
}  // namespace kvr::ui

namespace kvr::animals::vet {

class HealthDetails : public QWidget {
 public:
  enum List { Treatments, Mastitis, Ovary, PostPartum };
  // `byCategory`: only the examination list of the activity's category is
  // shown (the view); otherwise all four (the browse).
  HealthDetails(Context& ctx, bool byCategory, QWidget* parent = nullptr);
  ~HealthDetails() override;

  // Shows the records of the health activity (0: none) of that category.
  void showActivity(std::uint32_t activity, const std::string& category);
  std::uint32_t activity() const { return activity_; }
  ui::DetailList& list(List which) const { return *lists_[which]; }
  // Whether the list's tab is shown.
  bool shown(List which) const;
  const Dec& totalCost() const { return total_; }
  QLineEdit* totalField() const { return totalField_; }
  // The widget the list's buttons go beside.
  QWidget* box(List which) const { return boxes_[which]; }
  // Puts the highlighted record of the list into the context's buffers.
  bool loadCurrent(List which);

  // Follows the highlighted health activity of the browse (its table
  // ADMED01A) and filters it on one activity through the button, which
  // opens the activity selection list; `shown` runs after each change.
  void attach(ui::Browse& browse, std::string procedure, std::uint16_t activityError, QPushButton* filter,
              std::function<void()> shown = {});
  // Shows the records of the browse's highlighted activity.
  void showHighlighted();
  // The filter chosen: one activity filters, none removes the filter; more
  // are refused (false, after the warning).
  bool applyFilter(const std::vector<std::uint32_t>& activities);

 private:
  Context& ctx_;
  bool byCategory_;
  std::uint32_t activity_ = 0;
  Dec total_;
  QTabWidget* tabs_ = nullptr;
  std::array<ui::DetailList*, 4> lists_{};
  std::array<QWidget*, 4> boxes_{};
  std::array<QPlainTextEdit*, 4> remarks_{};
  QLineEdit* totalField_ = nullptr;
  ui::Browse* browse_ = nullptr;
  std::string procedure_;
  std::uint16_t activityError_ = 0;
  QPushButton* filter_ = nullptr;
  std::function<void()> shown_;
  std::uint32_t filterActivity_ = 0;
};

}  // namespace kvr::animals::vet
