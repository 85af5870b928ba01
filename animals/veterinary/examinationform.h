// The ovary examination form (ADMED01D, with its substances) and the
// post-partum examination form (ADMED01F) of a health activity: the same
// window over two tables. A new examination is written with its substances
// only when OK is pressed, in one transaction; Cancel leaves nothing behind.
#pragma once

#include <memory>
#include <vector>

#include "animals/veterinary/examfields.h"
#include "animals/veterinary/treatmentlist.h"
#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "tables/ADMED01E.h"
#include "ui/form.h"

class QTableWidget;

namespace kvr::animals::vet {

template <class T>
class ExaminationForm : public ui::Form {
 public:
  static constexpr bool kOvary = std::is_same_v<T, db::ADMED01D>;
  ExaminationForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent = nullptr);
  ~ExaminationForm() override;

  ExamFields<T>& exam() const { return *fields_; }
  TreatmentList& treatments() const { return *treatments_; }
  ui::Field* dateField() const { return date_; }
  // The substances of a new examination, kept until OK.
  const std::vector<db::ADMED01E::Record>& pendingSubstances() const { return pending_; }
  QTableWidget* substanceList() const { return substances_; }
  // The substance buttons: insert (1), change (2) or delete (3) the
  // highlighted substance.
  void substance(int request);
  void reloadSubstances();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool store(int request) override;

 private:
  std::uint32_t animalNumber_, activityNumber_;
  db::ADATA01A::Record animal_{};
  db::ADMED01A::Record activity_{};
  std::string examType_;
  bool okFlag_ = false;
  std::unique_ptr<ExamFields<T>> fields_;
  std::unique_ptr<TreatmentList> treatments_;
  ui::Field* date_ = nullptr;
  QTableWidget* substances_ = nullptr;
  std::vector<db::ADMED01E::Record> pending_, shown_;
};

extern template class ExaminationForm<db::ADMED01D>;
extern template class ExaminationForm<db::ADMED01F>;

int UpdPostPartumStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity,
                            QWidget* parent = nullptr);

}  // namespace kvr::animals::vet
