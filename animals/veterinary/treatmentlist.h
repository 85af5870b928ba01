// The treatments of a health activity on one date, as the examination and
// mastitis forms list them, with the Insert, Edit and Delete buttons that open
// the treatment form for the highlighted one.
#pragma once

#include <functional>
#include <vector>

#include "core/datetime.h"
#include "tables/ADMED01B.h"
#include "ui/window.h"

class QTableWidget;
class QPushButton;

namespace kvr::animals::vet {

class TreatmentList {
 public:
  // `date` answers the date whose treatments are listed; the buttons are
  // guarded by the window's access items `firstItem` .. `firstItem` + 2.
  TreatmentList(ui::Window& window, std::uint32_t animal, std::uint32_t healthActivity, std::function<Date()> date,
                int firstItem);
  QWidget* widget() const { return box_; }
  QTableWidget* list() const { return list_; }
  void reload();
  const std::vector<db::ADMED01B::Record>& rows() const { return rows_; }
  void press(int request);

 private:
  void load();
  ui::Window& window_;
  std::uint32_t animal_, activity_;
  std::function<Date()> date_;
  QWidget* box_ = nullptr;
  QTableWidget* list_ = nullptr;
  QPushButton *insert_ = nullptr, *edit_ = nullptr, *delete_ = nullptr;
  std::vector<db::ADMED01B::Record> rows_;
};

}  // namespace kvr::animals::vet
