// The animal master form: adds, changes or deletes one animal.
//
// Started by name ("UpdMasterRecords") with the animal in the call
// (ProcedureCall::animal) and the request as its first text argument ("1"
// insert, "2" change, "3" delete); it runs modally in the caller's context
// and leaves its answer in the context's globalResponse (1 completed, 2
// cancelled). A delete asks and deletes without showing the form.
//
// OK runs the acceptance checks in order and saves the animal with
// everything that goes with it in one transaction (formsave.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "animals/master/formrules.h"
#include "animals/master/formsave.h"
#include "ui/form.h"

namespace kvr::animals::master {

class UpdMasterRecords : public kvr::ui::Form {
 public:
  UpdMasterRecords(kvr::Context& ctx, int operatorLevel = 3, QWidget* parent = nullptr);

  // The entries by their field names ("BRDCODE", "GENDER", "SIREIDENNUMB" ...).
  kvr::ui::Field* field(const QString& name) const;
  const IdentityParts& identityParts() const { return parts_; }

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool deleteCheck() override;
  bool store(int request) override;
  void completed(int request) override;

 private:
  // How a code entry is written before its look-up.
  enum class Blank { Digits, Zeros, Nines, Clears, AsTyped };
  kvr::ui::Field& codeEntry(const QString& prompt, const char* name, const char* category, bool breedSpecific,
                            std::string& code, int numberField, Blank blank = Blank::Digits,
                            std::function<bool()> after = {});
  kvr::ui::Field& userCodeEntry(const QString& prompt, const char* name, const char* category, std::string& code,
                                int numberField, std::function<bool()> after);
  void familyEntry();
  kvr::ui::Field& groupEntry(const QString& prompt, const char* name, bool production);
  kvr::ui::Field& parentEntry(const QString& prompt, const char* name, std::string& identity, std::uint32_t& number,
                              const char* genderCode, const char* listType);
  void recallFromHistory();
  void onF4(kvr::ui::Field& f, std::function<void()> open);
  void readHerdBreed();
  bool breedAccepted();
  void primeIdentity();
  // The states of the controls for the gender accepted last.
  void genderStates();
  bool inHerdStatusAccepted();
  bool classificationRatingAccepted(kvr::ui::Field& f);
  void dateState(const char* name, bool editable, kvr::Date& date);
  bool okChecks();
  bool okDateChecks();
  bool okFemaleChecks();
  bool okCalvingReconciliation();
  bool okPregnancyReconciliation();
  bool okParentChecks();
  kvr::db::ADATA01A::Record& rec();

  int operatorLevel_;
  IdentityParts parts_;
  IdentityLayout layout_;
  std::uint32_t herdBreedNumber_ = 0;
  std::string herdBreedStatus_;
  std::uint16_t minBredAge_ = 0, minGestation_ = 0, avgGestation_ = 0;
  std::uint16_t herdBreedCountry_ = 0;
  std::uint16_t minRest_ = 0, minRestHighProducer_ = 0, minRestFirst_ = 0;
  std::string gender_, regStatus_, idnMethod_, hbSection_, colour_, country_, inHerd_, eye_, wisa_;
  std::string prodGroup_, feedGroup_, family_, hornPoll_, easeMilk_, temperament_;
  std::array<std::string, 3> blackMarks_;
  std::uint8_t milkings_ = 0;
  bool female_ = false;
  std::string sireId_, damId_, surrogateId_;
  std::uint32_t sire_ = 0, dam_ = 0, surrogate_ = 0;
  OnEntry entry_;
  std::uint16_t inHerdOnEntry_ = 0;
  SequenceKey sequence_;
  bool accepted_ = false;
};

// Starts the form in the context for the request (the animal's record in the
// context's ADATA01A buffer for change and delete); answers the response.
int openMasterForm(kvr::Context& ctx, int request, int operatorLevel);

}  // namespace kvr::animals::master
