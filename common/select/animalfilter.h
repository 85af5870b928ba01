// The animal filter window "Select Master Animal Record Filters": the user
// ticks any of 27 filter categories (herd, breed, coded attributes, groups,
// statuses, lactation number, animal category, classification rating, cow
// family) and gives each ticked category one value. Coded values are looked
// up in their tables as they are entered, and a value that is not found opens
// its selection list.
//
// The window works on a copy of the caller's filter and writes it back only
// when the user presses Filter and every check passes (answer 1); otherwise
// the caller's filter is untouched (answer 0). It writes no table.
//
// The filter has the layout of the stored animal filter (SDATA01A): item i of
// `selected` is category i; the values of the categories sit in `status`,
// `codes`, `groups`, `breeds`, `category` and `clsRating` as the comments of
// AnimalFilter tell. A caller whose arrays are shorter (fewer items) passes
// their lengths as the extent: elements beyond it count as 0 or blank when the
// window opens and are not written back.
#pragma once

#include <QPushButton>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"
#include "tables/ADATA01A.h"
#include "ui/dialog.h"

namespace kvr::common {

struct AnimalFilter {
  // Item i (1-based) is filter category i: 1 herd, 2 in-herd status, 3 where-
  // is-animal, 4 gender, 5 registration status, 6 identification method, 7
  // herdbook section, 8 colour, 9 country, 10 ease of milking, 11 temperament,
  // 12 production group, 13 feeding group, 14 breed code, 15-21 the statuses
  // (pregnancy, lactation, fertility, high producer, official milk recording,
  // veterinary, active breeding sire), 22 lactation number, 23 animal
  // category, 24 classification rating, 25 cow family, 26 horn/poll, 27 eye
  // pigmentation.
  std::array<std::uint8_t, 27> selected{};
  std::array<std::uint8_t, 7> status{};  // items 15-21: 1 marked
  // [0] herd number, [1]..[10] the code numbers of items 2..11, [11] the
  // lactation number, [12] horn/poll, [13] eye pigmentation.
  std::array<std::uint16_t, 14> codes{};
  std::array<std::uint32_t, 3> groups{};  // production group, feeding group, cow family
  // The breeds the code lists of items 6, 7, 8 were chosen from, [3] the
  // breed code of item 14, [4] the breed of item 27 (3 characters each).
  std::array<std::string, 5> breeds;
  std::string category;   // item 23 (4 characters)
  std::string clsRating;  // item 24 (6 characters)
};

// How many elements of each array the caller holds.
struct FilterExtent {
  std::size_t selected = 27, status = 7, codes = 14, groups = 3, breeds = 5, texts = 2;
};

// Whether the animal satisfies item `item` (1..27) of the filter (whatever its
// flag says), and whether it satisfies every ticked item up to `items`.
bool animalFilterItem(int item, const db::ADATA01A::Record& animal, const AnimalFilter& filter);
bool animalPassesFilter(const db::ADATA01A::Record& animal, const AnimalFilter& filter, int items = 27);

class SelAnimalFiltersWindow : public ui::Dialog {
 public:
  enum class Kind { Herd, Breed, SystemCode, UserCode, Group, Status, Number, Text, Family };
  struct Item {
    int number = 0;  // 1..27
    Kind kind = Kind::Number;
    const char* label = "";
    const char* tip = "";
    const char* category = "";  // system and user codes: the category
    bool blankIs000 = false;    // a blank code means "000"
    bool zeroFill = true;       // a numeric code is written with three digits
    int value = -1;             // index into codes / groups / status / the texts
    int breed = -1;             // the breed (index into breeds) of a breed-specific code
    int description = -1;       // index of its description
    ui::Field* check = nullptr;
    ui::Field* entry = nullptr;  // the value (code, number, text, status check box)
    ui::Field* breedEntry = nullptr;
    ui::Field* descField = nullptr;
  };

  // A looked-up value (code, number, description) and where such values
  // come from (defined with the window).
  struct Coded;
  struct CodeSource;

  SelAnimalFiltersWindow(Context& ctx, const AnimalFilter& filter, std::string_view callerName = {},
                         FilterExtent extent = {});
  ~SelAnimalFiltersWindow() override;

  // The window's values (the caller's only after Filter).
  const AnimalFilter& values() const { return w_; }
  const Item& item(int number) const { return *items_[number - 1]; }
  QPushButton* eraseButton() const { return erase_; }
  QPushButton* filterButton() const { return okButton(); }
  std::string code(int item) const;  // the code (group code, family name) shown for an item
  std::string descriptionOf(int item) const;
  std::string familyName() const { return code(25); }
  // The number kept for a looked-up item (herd, code, group or family number).
  std::uint32_t numberOf(int item) const { return number(*items_[item - 1]); }
  // Whether the item's value controls are in use (ticked).
  bool active(int item) const;
  void erase();

 protected:
  bool opening() override;
  bool closing(int response) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void declare();
  void arrange(QWidget* page, const std::vector<int>& order);
  void setActive(Item& it, bool on);
  void clearItem(Item& it);
  void showStored(Item& it);
  bool ticked(const Item& it) const { return w_.selected[it.number - 1] != 0; }
  bool checked(Item& it);
  bool accepted(Item& it);
  void listed(Item& it, bool breedEntry);
  bool acceptHerd(Item& it);
  bool acceptBreed(Item& it, bool breedEntry);
  bool acceptCode(Item& it);
  bool needHerd(Item& it);
  bool filterChecks();
  CodeSource source(const Item& it) const;
  CodeSource herdBreeds() const;
  void put(Item& it, const Coded& value);
  std::uint32_t number(const Item& it) const;
  void setNumber(Item& it, std::uint32_t n);
  std::string breedName(std::string_view breed) const;
  std::string& breedOf(Item& it) { return w_.breeds[it.breed]; }
  std::string& codeText(Item& it) { return codes_[it.number - 1]; }
  void setDescription(Item& it, std::string text);
  bool herdHasBreed(std::string_view breed);

  AnimalFilter w_;
  std::array<std::string, 27> codes_;  // the code, group code or family name shown for an item
  std::array<std::string, 16> desc_;
  std::vector<Item*> items_;
  std::vector<Item> store_;
  std::string caller_;
  QPushButton* erase_ = nullptr;
  std::vector<const TableDef*> opened_;
  bool female_ = false, male_ = false;
};

// Copies the window's values into the caller's filter, as far as the extent
// reaches.
void writeBack(const AnimalFilter& from, AnimalFilter& to, const FilterExtent& extent);

// Shows the window; 1 when the user pressed Filter and every check passed
// (`filter` then holds the window's values, as far as the extent reaches),
// else 0 (`filter` untouched). `callerName` "BrwFemaleRecords" or
// "BrwMaleRecords" disables the categories that do not apply to the list.
std::uint8_t SelAnimalFilters(Context& ctx, AnimalFilter& filter, std::string_view callerName = {},
                              FilterExtent extent = {});

}  // namespace kvr::common
