// Hoof care: the trimmings of an animal and the findings on each claw. The
// topic browse (BrwHoofCareStats) lists the trimmings and the claw rows of
// the highlighted one; the form (UpdHoofCareStats) records a whole trimming
// with its eight claw panels, saved in one transaction through
// saveTrimming(); the detail form (UpdHoofCareDetail) adds, changes or
// deletes one claw row and stamps the trimming with it; the read-only view
// (ViewHoofCareStats) shows both lists from the other topic browses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "animals/frame/topicbrowse.h"
#include "ui/detaillist.h"
#include "ui/form.h"

class QPushButton;

namespace kvr::animals::udder {

// The claw rows of one trimming, foot and claw in order of their codes.
class ClawList : public ui::DetailList {
 public:
  ClawList(Context& ctx, QWidget* parent = nullptr);
  // Shows the rows of the trimming (0: none).
  void showTrimming(std::uint32_t trimming);
  std::uint32_t trimming() const { return trimming_; }

 private:
  std::uint32_t trimming_ = 0;
};

// One claw box of the trimming form.
struct ClawPanel {
  std::string foot, claw;
  std::string present = "0";
  std::array<std::string, 3> codes{};
  std::array<std::uint16_t, 3> diagnoses{};
  std::array<std::string, 3> severities{"N", "N", "N"};
  std::array<std::uint8_t, 13> zones{};  // the elements of CLAWZONE (13: the zone "0")
  ui::Field* box = nullptr;
  std::array<ui::Field*, 3> codeFields{}, severityFields{};
  std::array<ui::Field*, 13> zoneFields{};
};

class HoofCareForm : public ui::Form {
 public:
  // The request is the context's globalRequest; for a change or a delete
  // the trimming is in the buffer of ADMED11A and `trimming` is its number.
  HoofCareForm(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent = nullptr);

  ui::Field& dateEntry() const { return *date_; }
  ui::Field& technicianEntry() const { return *technician_; }
  // The panel of the foot ("LF", "LR", "RF", "RR") and claw ("I", "O").
  ClawPanel& panel(std::string_view foot, std::string_view claw);
  // Ticks or unticks the panel's box as the operator does.
  void tick(ClawPanel& panel, bool on);

  bool dateAllowed();
  bool responsibilityHeld();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool store(int request) override;

 private:
  void lock(ClawPanel& panel, bool locked);
  void empty(ClawPanel& panel);

  std::uint32_t animal_, trimming_;
  Date birth_ = 0;
  std::array<ClawPanel, 8> panels_{};
  ui::Field* date_ = nullptr;
  ui::Field* technician_ = nullptr;
  std::string technicianIden_;
};

class HoofDetailForm : public ui::Form {
 public:
  // The request is the context's globalRequest; for a change or a delete
  // the claw row is in the buffer of ADMED11B.
  HoofDetailForm(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent = nullptr);

  ui::Field& footEntry() const { return *foot_; }
  ui::Field& clawEntry() const { return *claw_; }
  ui::Field& codeEntry(int n) const { return *codes_[static_cast<std::size_t>(n)]; }

  // The foot and claw chosen are free on this trimming (insert).
  bool placeFree();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool writeRelated(int request) override;

 private:
  std::uint32_t animal_, trimming_;
  Date trimDate_ = 0;
  ui::Field* foot_ = nullptr;
  ui::Field* claw_ = nullptr;
  std::array<ui::Field*, 3> codes_{}, severities_{};
  std::array<std::string, 3> codeTexts_{};
};

int UpdHoofCareStats(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent = nullptr);
int UpdHoofCareDetail(Context& ctx, std::uint32_t animal, std::uint32_t trimming, QWidget* parent = nullptr);

class BrwHoofCareStats : public TopicBrowse {
 public:
  BrwHoofCareStats(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr);

  ClawList& claws() const { return *claws_; }
  // The claw buttons: Insert, Edit, Delete (request 1 to 3).
  QPushButton* clawButton(int request) const { return clawButtons_[static_cast<std::size_t>(request - 1)]; }
  // The highlighted trimming (0 none).
  std::uint32_t trimming() const { return claws_->trimming(); }
  // The detail form for the request on the highlighted trimming.
  void claw(int request);

 protected:
  void rowChanged(int row) override;
  void animalChanged() override;
  int callForm() override;

 private:
  void showHighlighted();
  ClawList* claws_ = nullptr;
  std::array<QPushButton*, 3> clawButtons_{};
};

}  // namespace kvr::animals::udder
