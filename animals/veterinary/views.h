// The read-only veterinary views of an animal, offered in the popups of the
// per-animal topic browses: the whole health record (activities with the
// records of the highlighted one) and every mastitis result in one list.
#pragma once

#include "animals/frame/animalview.h"
#include "animals/veterinary/healthdetails.h"

namespace kvr::animals::vet {

extern const AnimalViewDecl kVeterinaryView;
extern const AnimalViewDecl kMastitisView;

// The health record view: the activity list of the view frame with the
// records of the highlighted activity under it (the examination list of its
// category only) and a filter on one health activity.
class VeterinaryView : public AnimalView {
 public:
  VeterinaryView(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);
  HealthDetails& details() const { return *details_; }
  bool applyFilter(const std::vector<std::uint32_t>& activities) { return details_->applyFilter(activities); }
  QPushButton* filterButton() const { return filter_; }

 protected:
  void rowChanged(int row) override;

 private:
  HealthDetails* details_ = nullptr;
  QPushButton* filter_ = nullptr;
};

}  // namespace kvr::animals::vet
