// The veterinary topic browse: the animal's health activities under the
// status panel and, for the highlighted one, its treatments (with their total
// cost), mastitis results, ovary and post-partum examinations, each list with
// its Insert, Edit and Delete; a filter on one health activity.
#pragma once

#include <QPushButton>

#include <array>
#include <vector>

#include "animals/frame/topicbrowse.h"
#include "animals/veterinary/healthdetails.h"

namespace kvr::animals::vet {

class BrwMedicalStats : public TopicBrowse {
 public:
  BrwMedicalStats(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr);

  HealthDetails& details() const { return *details_; }
  // The highlighted health activity (0 none).
  std::uint32_t activity() const { return details_->activity(); }
  // The buttons of a dependent list: Insert, Edit, Delete.
  QPushButton* button(HealthDetails::List list, int request) const {
    return buttons_[list][static_cast<std::size_t>(request - 1)];
  }
  QPushButton* filterButton() const { return filter_; }
  // The filter chosen in the selection list: one activity filters, none
  // removes the filter; more are refused (false, after the warning).
  bool applyFilter(const std::vector<std::uint32_t>& activities) { return details_->applyFilter(activities); }
  // The form of a dependent list for the request, on the highlighted
  // activity.
  void dependent(HealthDetails::List list, int request);

 protected:
  void rowChanged(int row) override;
  void animalChanged() override;
  int callForm() override;

 private:
  void showHighlighted();
  void enableButtons();

  HealthDetails* details_ = nullptr;
  std::array<std::array<QPushButton*, 3>, 4> buttons_{};
  QPushButton* filter_ = nullptr;
};

}  // namespace kvr::animals::vet
