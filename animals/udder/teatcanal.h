// Teat canal evaluations: a status code per teat canal of a cow ("999" for a
// dead quarter), the evaluator and remarks. The topic browse
// (BrwTeatCanalStats) lists them for one female, the form (UpdTeatCanalStats)
// adds and changes them, and the read-only view (ViewTeatCanalStatistics)
// shows them from the other topic browses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "animals/frame/topicbrowse.h"
#include "ui/form.h"

namespace kvr::animals::udder {

class TeatCanalForm : public ui::Form {
 public:
  // The request is the context's globalRequest; the record to change is in
  // the buffer of ADGRW07A.
  TeatCanalForm(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

  ui::Field& dateEntry() const { return *date_; }
  // Right front, right hind, left front, left hind.
  ui::Field& codeEntry(int quarter) const { return *codes_[static_cast<std::size_t>(quarter)]; }
  ui::Field& operatorEntry() const { return *operator_; }

  bool dateAllowed();
  bool responsibilityHeld();
  bool laterEvaluationAbsent();
  bool deadQuartersRated();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;

 private:
  std::uint32_t animal_;
  Date birth_ = 0, lastCalving_ = 0;
  std::uint16_t defaultOperator_ = 0;
  std::array<char, 4> quarters_{};  // the animal's quarter statuses ('D' dead)
  ui::Field* date_ = nullptr;
  ui::Field* operator_ = nullptr;
  std::array<ui::Field*, 4> codes_{};
  std::array<std::string, 4> codeTexts_{};
  std::string operatorIden_;
};

int UpdTeatCanalStats(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

class BrwTeatCanalStats : public TopicBrowse {
 public:
  BrwTeatCanalStats(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr);
};

}  // namespace kvr::animals::udder
