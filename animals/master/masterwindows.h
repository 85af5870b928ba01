// The windows of the animal master records: the master browse, the read-only
// views of one animal (master record, breed composition, pedigree) and the
// progeny browse. Each window takes its animal from the call that starts it.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animals/master/pedigree.h"
#include "animals/master/progeny.h"
#include "common/select/animalselect.h"
#include "tables/ADATA01A.h"
#include "ui/browse.h"
#include "ui/dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace kvr::animals {

// Reads the animal's master record; a missing record is told ("Unable to read
// Animal record:" and the reason) and answers false.
bool readAnimalOrTell(Context& ctx, std::uint32_t animal, db::ADATA01A::Record& out);
// "<prefix><identity>[ - <name>]", both without trailing blanks.
std::string animalTitle(std::string_view prefix, const db::ADATA01A::Record& animal);

// ---- the master browse -----------------------------------------------------------------------

// The popup items that start another procedure for the highlighted animal:
// text, object name, procedure (empty for a separator; a submenu's items
// follow its heading, whose procedure is empty and whose `submenu` is set).
struct TopicItem {
  const char* text;
  const char* name;
  const char* procedure;
  int submenu = 0;  // 1: a submenu heading, 2: an item of the last submenu
};
extern const std::vector<TopicItem> kMasterTopics;

class BrwMasterRecords : public ui::Browse {
 public:
  // `app`: the login session, whose operator level decides the Insert and
  // Delete keys, the double-click and the menu's insert, edit and delete.
  BrwMasterRecords(Context& ctx, long app);
  // The operator level (the login's, unless set).
  void setOperatorLevel(int level) { level_ = level; }

  const common::AnimalFilter& filterValues() const { return filter_.values; }
  bool filterOn() const { return filter_.on(); }
  QPushButton* filterButton() const { return filterBtn_; }
  void setAnimalFilter();
  // The highlighted animal (0 none) and its herd.
  std::uint32_t animal() const { return animal_; }
  std::uint16_t herd() const { return herd_; }
  // Starts the procedure for the highlighted animal.
  void startTopic(const std::string& procedure);
  // The popup menu item of that object name (null when none).
  QAction* menuItem(const QString& name) const;

 protected:
  bool opening() override;
  void tabChanged(int tab) override;
  void menuOpening() override;
  int callForm() override;
  void rowActivated(int row) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool supervisor() const;
  void takeHighlighted();
  QPushButton* filterBtn_ = nullptr;
  common::AnimalFilterTabs filter_;
  std::uint32_t animal_ = 0;
  std::uint16_t herd_ = 0;
  std::vector<std::pair<QAction*, std::string>> topicActions_;
  std::vector<std::pair<QAction*, QPushButton*>> requestActions_;
  long app_ = 0;
  int level_ = -1;
};

// ---- the views -------------------------------------------------------------------------------

// The looked-up texts of the master record view.
struct MasterRecordTexts {
  std::string title, herdName, breedName, familyName;
  std::array<std::string, 3> idParts;
  // gender, registration status, identification method, herdbook section,
  // colour, country, horn/poll, eye pigmentation, ease of milking,
  // temperament, in-herd status: code and description.
  std::array<std::string, 11> codes, descriptions;
  std::string wisaCode, wisaDescription;
  std::array<std::string, 3> blackMarks, blackMarkDescriptions;
  std::string prodGroup, prodGroupDescription, feedGroup, feedGroupDescription;
  std::array<std::string, 3> parentIdentity, parentName;  // sire, biological dam, surrogate dam
};
MasterRecordTexts masterRecordTexts(Context& ctx, const db::ADATA01A::Record& animal);

class ViewMasterRecords : public ui::View {
 public:
  ViewMasterRecords(Context& ctx, std::uint32_t animal);
  const MasterRecordTexts& texts() const { return texts_; }

 protected:
  bool load() override;

 private:
  std::uint32_t animalNumber_;
  db::ADATA01A::Record animal_{};
  MasterRecordTexts texts_;
};

struct BreedShare {
  std::string breedName;
  std::string percentage;  // four decimals, as stored
  std::string breedCode;
};
struct BreedCompositionSlot {
  std::uint32_t animal = 0;
  std::string identity;
  std::vector<BreedShare> shares;  // in breed-code order
};
// The animal and its 14 ancestors (pedigree order); false after telling a
// share whose breed is not in the breed table.
bool breedComposition(Context& ctx, std::uint32_t animal, std::array<BreedCompositionSlot, 15>& positions);
extern const std::array<const char*, 15> kBreedCompositionCaptions;

class ViewBreedComposition : public ui::View {
 public:
  ViewBreedComposition(Context& ctx, std::uint32_t animal);
  QTableWidget* list(int slot) const { return lists_[slot]; }
  QLineEdit* identity(int slot) const { return identities_[slot]; }

 protected:
  bool load() override;

 private:
  std::uint32_t animal_;
  std::array<QTableWidget*, 15> lists_{};
  std::array<QLineEdit*, 15> identities_{};
};

class ViewAnimalPedigree : public ui::View {
 public:
  ViewAnimalPedigree(Context& ctx, std::uint32_t animal);
  QPlainTextEdit* card(int position) const { return cards_[position]; }
  QPushButton* printButton() const { return print_; }

 protected:
  bool load() override;

 private:
  void print();
  std::uint32_t animal_;
  std::array<QPlainTextEdit*, 15> cards_{};
  QPushButton* print_ = nullptr;
};

// ---- the progeny browse ----------------------------------------------------------------------

class BrwProgenyRecords : public ui::Window {
 public:
  BrwProgenyRecords(Context& ctx, std::uint32_t animal, std::uint16_t herd);

  std::uint32_t parent() const { return parent_; }
  const ProgenyPanel& panel() const { return panel_; }
  const std::vector<ProgenyRow>& rows() const { return rows_; }
  const ProgenyTotals& totals() const { return totals_; }
  QLineEdit* identityEntry() const { return identity_; }
  QTableWidget* list() const { return list_; }
  // The widget that shows a panel item (by its key, e.g. "InHerd").
  QLineEdit* panelField(const std::string& key) const;
  // Loads the parent with the identity number typed in the entry.
  void loadTyped();
  // Moves to the previous / next animal in identity-number order.
  void step(bool forward);
  // Writes the listed progeny to the export folder under the name given;
  // false after telling why.
  bool exportTo(const std::string& name);

 protected:
  bool opening() override;
  bool closing(int response) override;

 private:
  void loadParent(std::uint32_t animal);
  void showPanel();
  void showRows();
  void showMenu(const QPoint& at);
  void exportPressed();
  std::uint32_t parent_ = 0;
  std::uint16_t herd_ = 0;
  bool female_ = false;
  ProgenyPanel panel_;
  std::vector<ProgenyRow> rows_;
  ProgenyTotals totals_;
  QLineEdit* identity_ = nullptr;
  QTableWidget* list_ = nullptr;
  std::vector<std::pair<std::string, QLineEdit*>> panelFields_;
  std::vector<std::pair<std::string, QLabel*>> panelPrompts_;
  QLineEdit* totalFields_[4] = {};
};

}  // namespace kvr::animals
