// The linear classification form: one unofficial classification of a cow,
// its date, classifier, a score per trait that her breed offers and the
// deviations the classifier noted. A new classification's header is added
// when the form opens (so that deviations can be attached) and removed with
// its scores and deviations when the form closes without completing; OK
// saves the header together with its full score set. A delete request asks
// and deletes the classification without opening the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animals/genetics/classification.h"
#include "tables/ADATA01A.h"
#include "ui/form.h"

namespace kvr::ui {
class DetailList;
}

namespace kvr::animals::genetics {

class ClassificationForm : public ui::Form {
 public:
  // With the request in ctx.globalRequest and, for change, the header in
  // the ADGEN01A buffer.
  ClassificationForm(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

  std::uint32_t classification() const { return classification_; }
  ui::Field* dateField() const { return date_; }
  ui::Field* scoreField(std::size_t i) const { return scores_[i]; }
  ui::DetailList* deviations() const { return deviations_; }
  // The deviation list's buttons: Insert 1, Edit 2, Delete 3.
  void deviationButton(int request);
  void addMultipleDeviations();

 protected:
  bool opening() override;
  void primeRecord() override;
  bool acceptChecks() override;
  bool store(int request) override;
  bool closing(int response) override;

 private:
  bool dateAccepted();
  bool scoreAccepted(std::size_t i);
  void showTraits(bool insert);

  std::uint32_t animalNumber_;
  db::ADATA01A::Record animal_{};
  std::string breed_;
  DateFacts facts_;
  std::vector<Trait> traits_;
  std::array<std::uint16_t, kMaxTraits> values_{};
  std::array<ui::Field*, kMaxTraits> scores_{};
  bool insert_ = false;
  bool completed_ = false;
  std::uint32_t classification_ = 0;
  std::uint8_t running_ = 0;
  ui::Field* date_ = nullptr;
  ui::DetailList* deviations_ = nullptr;
};

// A delete request deletes the header in the ADGEN01A buffer with its
// scores and deviations (after the question) and answers at once.
int UpdLinearClassifications(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

}  // namespace kvr::animals::genetics
