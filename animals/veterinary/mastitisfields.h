// The entries of a mastitis record that the health activity form and the
// mastitis case form share: the operator, the four quarter statuses, the
// udder and quarter values, the CMCT results and the quarter codes, bound to
// the context's ADMED01C buffer; and the locking of a dead quarter.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "animals/veterinary/healthrecords.h"
#include "ui/fields.h"

namespace kvr::animals::vet {

class MastitisFields {
 public:
  // `section` begins the part of the window with that title (a tab or a
  // group) and `end` ends it; the udder part comes first, then one per
  // quarter. `udderExtra` adds entries at the top of the udder part.
  MastitisFields(ui::FieldWindow& window, std::function<void(const QString&)> section, std::function<void()> end,
                 std::function<void()> udderExtra = {});

  ui::Field& operatorField() const { return *operator_; }
  ui::Field& status(int q) const { return *status_[static_cast<std::size_t>(q)]; }
  // Measurements and CMCT locked (a dead quarter); the status option too
  // when `statusToo`.
  void lock(int q, bool locked, bool statusToo);
  // The status of the quarter as chosen: a dead quarter has its values
  // cleared and locked.
  void statusChanged(int q);
  Quarters statuses() const;
  void clear();
  // The codes shown for the numbers of the record in the buffer.
  void showStored();

 private:
  ui::FieldWindow& window_;
  db::ADMED01C::Record& rec() const;
  ui::Field* operator_ = nullptr;
  std::array<ui::Field*, 4> status_{};
  std::array<std::array<ui::Field*, 4>, 4> values_{};  // SCC, conductivity, lactose, CMCT
  std::array<ui::Field*, 12> codeFields_{};
  std::string operatorIden_;
  std::array<std::string, 12> codes_{};
};

}  // namespace kvr::animals::vet
