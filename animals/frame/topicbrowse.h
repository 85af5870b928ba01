// The per-animal topic browse frame. Every topic browse of the animal
// records (calvings, reproduction, production, veterinary, udder and hoof,
// growth, genetics, history) is a TopicBrowse: the animal status panel above
// the topic's own list(s), the identity entry with its look-up, Up and Down
// to the previous or next animal, the Pedigree button, the right-click popup
// of the read-only views of the same animal, the insert guard and the access
// rights. A topic adds its table, columns, buttons and forms, and states how
// it differs from the others in its TopicSettings.
//
// The current animal belongs to the window: it comes with the ProcedureCall
// that starts the browse and goes with every call the browse makes (views,
// the pedigree, the topic's forms through animal()), so two open browses
// never act on each other's animal.
//
//   class BrwTestDayResults : public kvr::animals::TopicBrowse {
//    public:
//     BrwTestDayResults(kvr::Context& c, const kvr::ProcedureCall& call)
//         : TopicBrowse(c, call, settings(), ADPRD04A::def()) {
//       addTab("Test Days", ADPRD04A::ANIMNUMBCALFMEASDATEDK);
//       addColumn("Meas Date", ADPRD04A::F_MEASDATE, "@d06B");
//       setForm([this](kvr::Context& c) { return UpdTestDayResults(c, animal()).run(); });
//     }
//   };
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animals/frame/animalstatus.h"
#include "animals/frame/statuspanel.h"
#include "login/procedures.h"
#include "ui/browse.h"

class QPushButton;

namespace kvr::animals {

// An entry of the view popup: the view's procedure and its menu text.
struct ViewItem {
  std::string procedure;
  QString text;
};
// The read-only views of an animal, in the popup's order.
const std::vector<ViewItem>& viewCatalogue();

// Which animals Up and Down pass over.
//   General: while the in-herd female list is open, every animal that is not
//     a female (gender codes) in the herd (in-herd codes); while the male
//     list is open, every female; otherwise none.
//   FemaleOnly: always every male (gender codes); while the in-herd female
//     list is open also every animal not in the herd (in-herd codes).
enum class Stepping { General, FemaleOnly };

// The error numbers a browse reports its failures with.
struct FrameErrorNumbers {
  std::uint16_t genderOnOpening = 1;
  std::uint16_t animalOnChange = 2;
  std::uint16_t genderOnChange = 3;
  std::uint16_t inHerdGuard = 8;  // the in-herd code of the insert guard
  StatusErrorNumbers status{};    // in-herd 4, impregnation 5, activity 6, category 7
};

struct TopicSettings {
  std::string procedure;    // error reports, rights, window position
  std::string titlePrefix;  // "Update Veterinary Statistics for: "
  // The gender system codes ("GENC") the browse admits; empty: any animal.
  // Another gender is refused with the gender message.
  std::vector<std::string> acceptedGenders{};
  std::string genderMessage{};
  // The gender codes that get the female status words; other animals get
  // the male words (sterile, active, not in use).
  std::vector<std::string> femaleGenders{"001", "003"};
  std::string sterile = "Sterile", active = "Active", notInUse = "Not in Use";
  // Up and Down; the codes read when the window opens ("GENC" and "CANC",
  // breed "000"). Empty: the stepping's own (General: genders "001", "003",
  // in herd "000"; FemaleOnly: males "002", "004", in herd "000", "001").
  Stepping stepping = Stepping::General;
  std::vector<std::string> stepGenders{};
  std::vector<std::string> stepInHerd{};
  // Up and Down pass over the animals of other genders than the accepted
  // ones as well, so that a step never reaches an animal the browse refuses.
  bool stepOnlyAccepted = false;
  // The insert guard: an animal whose in-herd code is above "001" refuses
  // every insert with this message.
  std::string inHerdMessage{};
  // Off: any animal shown may get an insert, whatever its in-herd code.
  bool inHerdGuard = true;
  // The animal selection list's type for the identity look-up ("G", "F").
  std::string lookupListType = "G";
  FrameErrorNumbers errors{};
  // The access items after "Access" (the topic's buttons).
  std::vector<std::string> accessItems{};
  // The browse's own view, left out of the popup ("" none); no popup at all
  // when viewPopup is off.
  std::string ownView{};
  bool viewPopup = true;
  // The pedigree view the Pedigree button starts.
  std::string pedigreeProcedure = "ViewAnimalPedigree";
};

class TopicBrowse : public ui::Browse {
  Q_OBJECT
 public:
  // The list is ranged on the animal through the first component of each
  // tab's key, which must be the animal number.
  TopicBrowse(Context& context, const ProcedureCall& call, TopicSettings settings, const TableDef& primary,
              QWidget* parent = nullptr);
  ~TopicBrowse() override;

  const TopicSettings& settings() const { return settings_; }
  // The animal shown (0 none), its herd and status.
  std::uint32_t animal() const { return animal_; }
  std::uint16_t herd() const { return herd_; }
  const AnimalStatus& status() const { return status_; }
  AnimalStatusPanel& panel() { return *panel_; }
  QPushButton* pedigreeButton() const { return pedigree_; }
  // A call that carries the animal shown, for the procedures this browse
  // starts.
  ProcedureCall callForAnimal() const;

  // The identity entry accepted: the animal of that identity (the selection
  // list when none has it; a blank entry reloads the animal shown).
  void identityAccepted();
  // Up (-1) and Down (+1).
  void step(int direction);
  // Makes the animal the one shown; false when it is refused or cannot be
  // read (the window is then empty).
  bool showAnimal(std::uint32_t animal);
  // Reads the master record again and shows the quarters anew (after an
  // update of the quarters).
  void refreshQuarters();
  // Starts a procedure by name with the animal shown (a view, the pedigree).
  void startForAnimal(const std::string& procedure);
  // The insert guard: true when an insert may go on.
  bool insertAllowed();
  // The operator's level (3 may use Insert, Delete, double click and the
  // popup in the list); taken from the caller's login session.
  int operatorLevel() const { return level_; }
  void setOperatorLevel(int level) { level_ = level; }

 protected:
  // After the animal shown changed (also to none).
  virtual void animalChanged() {}
  bool opening() override;
  int callForm() override;
  void menuOpening() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Master;
  std::optional<Master> readMaster(std::uint32_t animal, bool atOpening);
  bool display(const Master& master, bool atOpening);
  void empty(bool blankIdentity);
  void readStepCodes();
  bool passes(std::uint32_t gender, std::uint32_t inHerd) const;
  StatusSettings statusSettings() const;
  void rangeOnAnimal();

  TopicSettings settings_;
  std::uint32_t animal_ = 0;
  std::uint16_t herd_ = 0;
  long appNumber_ = 0;
  int level_ = 3;
  AnimalStatus status_;
  AnimalStatusPanel* panel_ = nullptr;
  QPushButton* pedigree_ = nullptr;
  std::vector<std::uint16_t> stepGenders_, stepInHerd_, acceptedNumbers_;
};

}  // namespace kvr::animals
