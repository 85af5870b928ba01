// Quarter samples: the laboratory results of a cow's udder sample and of each
// quarter's sample. The topic browse (BrwQuarterSampleStats) lists them for
// one female, the form (UpdQuarterSampleStats) adds and changes them by hand,
// and the read-only view (ViewQuarterSampleResults) shows them from the other
// topic browses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "animals/frame/topicbrowse.h"
#include "ui/form.h"

namespace kvr::animals::udder {

class QuarterSampleForm : public ui::Form {
 public:
  // The request is the context's globalRequest; the record to change is in
  // the buffer of ADMED01G.
  QuarterSampleForm(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

  ui::Field& dateEntry() const { return *date_; }
  // The code entries in the order of the record's code fields (udder
  // appearance, udder organisms, then per quarter appearance, organisms,
  // evaluation 1, evaluation 2).
  ui::Field& codeEntry(int index) const { return *codes_[static_cast<std::size_t>(index)]; }

  bool dateAllowed();
  bool laterSampleAbsent();

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;

 private:
  std::uint32_t animal_;
  Date birth_ = 0, lastCalving_ = 0;
  std::uint16_t lactation_ = 0;
  ui::Field* date_ = nullptr;
  std::array<ui::Field*, 18> codes_{};
  std::array<std::string, 18> codeTexts_{};
};

int UpdQuarterSampleStats(Context& ctx, std::uint32_t animal, QWidget* parent = nullptr);

class BrwQuarterSampleStats : public TopicBrowse {
 public:
  BrwQuarterSampleStats(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr);
};

}  // namespace kvr::animals::udder
