// The calving form: one calving of a dam added, changed or viewed. It opens
// in the state the request needs (a new calving primed from the dam, with the
// questions about a lactating or not pregnant dam; a changed calving with its
// head locked), derives from the calf date the mating, the parents, the
// lactation number, the dam's age, dry period and intercalving period, takes
// the progeny's identity and description codes, checks the whole before it
// is saved and hands a new calving to the posting.
#pragma once

#include <cstdint>
#include <string>

#include "animals/calving/calvingrules.h"
#include "animals/calving/posting.h"
#include "core/datetime.h"
#include "tables/ADATA01A.h"
#include "tables/HDATA01B.h"
#include "ui/formdecl.h"

namespace kvr::animals::calving {

// What the calving form holds besides the calving record (made before the
// window's entries, which are bound to it).
struct CalvingFormValues {
  kvr::Date matDate = 0;
  std::string sireIden, sireName, gdamIden, gdamName, breedName, herdName, progHerdName;
  int matingCount = 0;
  bool parentsFound = false;
  bool abortion = false;
  bool okChecked = false;
  bool clearBarren = false;
  bool milkingSystem = false;
  bool clearNormal = false, clearFlushing = false;
  // The linked milking system's dictionary (kept for the systems whose
  // numbers the form checks).
  std::string dictCode, dictVersion;
  // The electronic chip numbers, all 24 characters of the animal records.
  std::string damElectronic, progenyElectronic;
};

class UpdCalvingStats : private CalvingFormValues, public ui::DeclaredForm {
 public:
  // `dam`: the calving animal (0: the one in the calving record's buffer).
  UpdCalvingStats(kvr::Context& context, std::uint32_t dam, QWidget* parent = nullptr);

  const CalvingFormValues& values() const { return *this; }
  // The entry of the control name ("CALFDATE", "GENCODE" ...).
  ui::Field& control(const char* name) const;
  // The code an entry shows, clipped.
  std::string code(const char* name) const;

  // The handlers of the entries and the check before saving (each tells its
  // refusal and puts the focus on the control to correct).
  bool calfDateAccepted();
  bool progenyBornAccepted();
  bool progenyHerdAccepted();
  bool genderAccepted();
  bool requiredRegistrationAccepted();
  bool hornPollAccepted();
  bool eyePigmentAccepted();
  bool damMilkMachineAccepted();
  bool progenyMilkMachineAccepted();
  bool activityTagAccepted();
  bool preSaveCheck();
  bool post(int request);

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;

 private:
  kvr::db::ADREP01A::Record& calving() const;
  bool refuse(const char* name);
  bool warn(const char* name, const std::string& text);
  bool focusOn(Focus focus);
  void serviceDetails();
  void clearMating();
  bool identityTaken();
  bool lockHead();
  bool milkMachineAccepted(const char* name);

  std::uint32_t damNumber_ = 0;
  kvr::db::ADATA01A::Record dam_{};
  kvr::db::HDATA01B::Record damHerdBreed_{};
  kvr::db::HDATA01B::Record progenyHerdBreed_{};
};

// Opens the calving form for the request (the calving in the buffer of
// ADREP01A for change and view) on the dam; answers the response.
int openCalvingForm(kvr::Context& ctx, int request, std::uint32_t dam, QWidget* parent = nullptr);

}  // namespace kvr::animals::calving
