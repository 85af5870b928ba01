// The health activity form: one new health activity of an animal in one
// step, with the dispensary items of its treatment (one line each, kept by
// the window itself) and, by its category, one mastitis, ovary or
// post-partum examination; OK stores them all in one transaction.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animals/veterinary/healthrecords.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01F.h"
#include "tables/HDATA01B.h"
#include "ui/form.h"

class QTableWidget;
class QPushButton;

namespace kvr::animals::vet {

class MastitisFields;
template <class T>
class ExamFields;

class HealthActivityForm : public ui::Form {
 public:
  // The entry whose control has that object name.
  ui::Field* entryNamed(const QString& name) const { return fieldNamed(name); }
  HealthActivityForm(Context& ctx, std::uint32_t animal, std::optional<Date> date, std::optional<std::string> category,
                     QWidget* parent = nullptr);
  ~HealthActivityForm() override;

  // The number of the stored activity (0 until one was stored).
  std::uint32_t result() const { return result_; }
  const std::vector<TreatmentLine>& lines() const { return lines_; }
  // Replaces the treatment lines with one line per item (the items chosen
  // in the selection list).
  void chooseItems(const std::vector<std::uint32_t>& items);
  // Deletes every line (after the question).
  void deleteLines();
  // The line's dosage or quarter code as typed in the list: false when the
  // code is refused (told).
  bool editDosage(int row, const Dec& dosage);
  bool editQuarter(int row, const std::string& code);
  Quarters proposedQuarters() const { return proposed_; }
  QTableWidget* lineList() const { return list_; }
  // Whether the examination tab of "MAS", "OVA" or "PPE" can be used.
  bool examinationTab(std::string_view category) const;

 protected:
  bool opening() override;
  bool store(int request) override;
  bool acceptChecks() override;
  bool closing(int response) override;

 private:
  void buildHeader();
  void buildMastitis();
  void buildOvary(bool postPartum);
  void buildTreatments();
  bool categoryAccepted();
  bool activityAccepted();
  bool openActivityList();
  bool ailDateAccepted();
  void configureTabs();
  void initMastitis();
  void clearMastitis();
  void clearOvary();
  void clearPostPartum();
  void insertLines();
  void showLines();
  void keepCallerBuffers();
  void restoreCallerBuffers();
  ui::Field* fieldNamed(const QString& name) const;
  // The quarter statuses of the Mastitis tab.
  Quarters tabQuarters() const;

  std::uint32_t animalNumber_;
  std::optional<Date> date_;
  std::optional<std::string> defaultCategory_;
  db::ADATA01A::Record animal_{};
  db::HDATA01B::Record herdBreed_{};
  std::string gender_;
  std::uint32_t result_ = 0;
  bool checksPassed_ = false;

  // Header.
  std::string category_, activityCode_, activityDesc_;
  std::uint16_t categoryNumber_ = 0, treatGroup_ = 0;
  // The examinations and the treatment (stored together).
  NewActivity activity_;
  std::string tOperator_;
  std::unique_ptr<MastitisFields> mastitis_;
  std::unique_ptr<ExamFields<db::ADMED01D>> ovary_;
  std::unique_ptr<ExamFields<db::ADMED01F>> postPartum_;
  std::array<FileManager::Saved, 3> callerBuffers_;  // the caller's mastitis, ovary and post-partum buffers
  Quarters proposed_{'H', 'H', 'H', 'H'};
  std::vector<TreatmentLine> lines_;
  QTableWidget* list_ = nullptr;
  bool filling_ = false;
};

}  // namespace kvr::animals::vet
