// The cancellation form: one historical transaction of an animal, added,
// changed or deleted. A new transaction's record is added when the form
// opens (so that its reasons can be attached) and removed with its reasons
// when the form closes without completing; OK runs every check first and
// then writes the completion in one transaction.
#pragma once

#include <cstdint>
#include <string>

#include "tables/ADATA01A.h"
#include "ui/form.h"

namespace kvr::ui {
class DetailList;
}

namespace kvr::animals::history {

class CancellationForm : public ui::Form {
 public:
  // With the request in ctx.globalRequest and, for change and delete, the
  // transaction in the ADHIS01A buffer.
  CancellationForm(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

  std::uint32_t transaction() const { return transaction_; }
  ui::DetailList* reasons() const { return reasons_; }
  ui::Field* codeField() const { return code_; }
  ui::Field* dateField() const { return date_; }
  ui::Field* terminationField() const { return termField_; }
  // The reasons list's buttons: Insert 1, Edit 2, Delete 3.
  void reasonButton(int request);
  void markRejectedAsAccepted();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool store(int request) override;
  bool closing(int response) override;

 private:
  std::string code() const;
  bool codeAccepted();
  bool dateAccepted();
  void showCode();
  void showFlags();

  std::uint32_t animalNumber_;
  db::ADATA01A::Record animal_{};
  std::string animalRemarks_;
  std::string inHerd_, gender_;
  std::string codeText_, terminationText_;  // as typed
  bool insert_ = false;
  bool completed_ = false;
  bool barrenTaken_ = false;
  std::uint32_t transaction_ = 0;
  std::uint16_t termination_ = 0;
  std::uint16_t lactationDays_ = 0;
  ui::Field* code_ = nullptr;
  ui::Field* date_ = nullptr;
  ui::Field* termField_ = nullptr;
  ui::Field* days_ = nullptr;
  ui::Field* flag_ = nullptr;
  ui::DetailList* reasons_ = nullptr;
  QPushButton* rejAcc_ = nullptr;
};

int UpdHistoricalStats(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

}  // namespace kvr::animals::history
