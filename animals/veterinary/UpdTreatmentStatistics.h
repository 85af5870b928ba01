// The treatment form: adds, changes or deletes one treatment of a health
// activity. A new treatment gets the dispensary item's dosage, withdrawal and
// course proposed, and is stored together with the lowering of the item's
// stock; a change or a delete never moves stock.
#pragma once

#include <optional>
#include <string>

#include "tables/ADATA01A.h"
#include "tables/ADMED01A.h"
#include "tables/GUSER02B.h"
#include "ui/form.h"

namespace kvr::animals::vet {

class TreatmentForm : public ui::Form {
 public:
  TreatmentForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, std::optional<Date> date,
                QWidget* parent = nullptr);
  ui::Field* entryNamed(const QString& name) const;

 protected:
  bool opening() override;
  void primeRecord() override;
  bool acceptChecks() override;
  bool store(int request) override;

 private:
  bool dateAccepted();
  bool itemAccepted();
  bool dosageAccepted();
  bool quarterAccepted();
  bool insertProposals() const;

  std::uint32_t animalNumber_, activityNumber_;
  std::optional<Date> date_;
  db::ADATA01A::Record animal_{};
  db::ADMED01A::Record activity_{};
  std::string gender_, category_;
  std::uint16_t medOperator_ = 0;
  bool okFlag_ = false;
  std::string itemCode_, quarterCode_, operator_;
};

// Adds (ctx.globalRequest 1), changes (2) or deletes (3) a treatment of the
// health activity (for change and delete the treatment in the buffer of
// ADMED01B); the response.
int UpdTreatmentStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity,
                           std::optional<Date> date = std::nullopt, QWidget* parent = nullptr);

}  // namespace kvr::animals::vet
