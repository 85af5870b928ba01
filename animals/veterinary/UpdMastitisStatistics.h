// The mastitis case form: one mastitis record of a health activity, with the
// treatments given under it on the record's date. A new record that marks a
// quarter dead marks it dead on the animal too, in the same transaction.
#pragma once

#include <memory>

#include "animals/veterinary/mastitisfields.h"
#include "animals/veterinary/treatmentlist.h"
#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "ui/form.h"

namespace kvr::animals::vet {

class MastitisForm : public ui::Form {
 public:
  MastitisForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent = nullptr);
  ~MastitisForm() override;
  MastitisFields& quarters() const { return *fields_; }
  TreatmentList& treatments() const { return *treatments_; }
  ui::Field* dateField() const { return date_; }

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool store(int request) override;

 private:
  Date latestDate() const;

  std::uint32_t animalNumber_, activityNumber_;
  db::ADATA01A::Record animal_{};
  db::ADMED01A::Record activity_{};
  std::uint16_t medOperator_ = 0;
  std::unique_ptr<MastitisFields> fields_;
  std::unique_ptr<TreatmentList> treatments_;
  ui::Field* date_ = nullptr;
};

int UpdMastitisStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent = nullptr);

}  // namespace kvr::animals::vet
