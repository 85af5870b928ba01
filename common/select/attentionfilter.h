// The attention-list filter window "Select Attention List Filters": 35
// attention categories of which at most one is ticked at a time; the last,
// "Animal Identity", comes with an identity number entry looked up in the
// animal master table. The window works on a copy of the caller's flags and
// writes them back, with the chosen animal's number when "Animal Identity" is
// ticked, only when the user presses Filter. It writes no table.
#pragma once

#include <QPushButton>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/text.h"
#include "table/table.h"
#include "ui/dialog.h"

namespace kvr::common {

class SelAttentionListFiltersWindow : public ui::Dialog {
 public:
  // The caller's flags (at most 35 are read) and the animal of flag 35.
  SelAttentionListFiltersWindow(Context& ctx, std::span<const std::uint8_t> flags, std::uint32_t animalNumber);
  ~SelAttentionListFiltersWindow() override;

  const std::array<std::uint8_t, 35>& flags() const { return flags_; }
  // The animal of "Animal Identity" (0 none).
  std::uint32_t animal() const { return animal_; }
  ui::Field& check(int flag) { return *checks_[flag - 1]; }
  ui::Field& identity() { return *identity_; }
  ui::Field& name() { return *name_; }
  QPushButton* eraseButton() const { return erase_; }
  void erase();

 protected:
  bool opening() override;
  bool closing(int response) override;

 private:
  void closeAnimals();
  void setInUse(ui::Field& field, bool on);
  bool toggled(int flag);
  void handleTicked(int flag);
  bool identityAccepted();

  std::array<std::uint8_t, 35> flags_{};
  std::array<ui::Field*, 35> checks_{};
  String<14> iden_;
  String<65> animalName_;
  std::uint32_t animal_ = 0;
  std::uint32_t callersAnimal_ = 0;
  ui::Field* identity_ = nullptr;
  ui::Field* name_ = nullptr;
  QPushButton* erase_ = nullptr;
  bool opened_ = false;
};

// Shows the window: 1 after Filter (`flags` hold the window's flags, as many
// as the caller's array holds; `animalNumber` the chosen animal when flag 35
// is ticked), else 0 with both untouched.
std::uint8_t SelAttentionListFilters(Context& ctx, std::span<std::uint8_t> flags, std::uint32_t& animalNumber);

}  // namespace kvr::common
