// The entries of an ovary (ADMED01D) or post-partum (ADMED01F) examination
// that the health activity form and the examination forms share: the kind of
// examination, the examining operator with his responsibilities, the seven
// ovary and uterus status codes and the re-check with its days, bound to the
// context's buffer of the table.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "animals/veterinary/vetlookups.h"
#include "common/select/choicewindows.h"
#include "tables/ADMED01D.h"
#include "tables/ADMED01F.h"
#include "ui/fields.h"

namespace kvr::animals::vet {

template <class T>
class ExamFields {
 public:
  static constexpr bool kOvary = std::is_same_v<T, db::ADMED01D>;

  // `noRecheckDays` answers whether a marked re-check keeps its days (once
  // the form's OK checks have passed).
  ExamFields(ui::FieldWindow& w, std::function<bool()> noRecheckDays, std::function<void()> beforeCodes = {})
      : window_(w) {
    auto& buffer = w.context().template access<T>();
    auto bind = [&buffer](int field) { return ui::Binding::field(buffer, field); };
    if constexpr (kOvary)
      w.addOption(QStringLiteral(" Examination Type "), bind(T::F_EXAMTYPE),
                  {{" Rectal (R)", "R"},
                   {" Ult. Scan (U)", "U"},
                   {" Rectal && Ult. Scan (B)", "B"},
                   {" Speculum (S)", "S"},
                   {" Rectal && Speculum (T)", "T"}});
    else
      w.addOption(QStringLiteral(" Examination Type "), bind(T::F_EXAMTYPE),
                  {{" Speculum (S)", "S"}, {" Rectal (R)", "R"}, {" Speculum && Rectal (T)", "T"}});
    if (beforeCodes) beforeCodes();
    operator_ = &w.addLookup(QStringLiteral("Herd Operator Identity .:"), ui::Binding::var(operatorIden_),
                             operatorLookup(bind(T::F_HOPRNUMB)), "@s6");
    operator_->control()->setObjectName(kOvary ? "pdOperator" : "ppOperator");
    operator_->setAlwaysAccept(true);
    operator_->onAccept([this] {
      const auto op = this->file().rec.HOPRNUMB;
      if constexpr (kOvary)
        return operatorHolds(window_.context(), op, {"005", "006", "019"}, kNoPdResponsibility);
      else
        return operatorHolds(window_.context(), op, {"019"}, kNoPpeResponsibility);
    });
    struct Code {
      const char* prompt;
      const char* category;
      int field;
    };
    const Code codes[] = {
        {"Right Corpus Luteam Sts .:", "CLS", T::F_ROCLSTS}, {"Right Follicle Status .:", "FOL", T::F_ROFOLSTS},
        {"Right Ovary Status .:", "OVA", T::F_ROVARYSTS},    {"Left Corpus Luteam Sts .:", "CLS", T::F_LOCLSTS},
        {"Left Follicle Status .:", "FOL", T::F_LOFOLSTS},   {"Left Ovary Status .:", "OVA", T::F_LOVARYSTS},
        {"Uterus Status .:", "UTS", T::F_UTERUSSTS}};
    for (std::size_t i = 0; i < 7; ++i) {
      auto& f = w.addLookup(QString::fromLatin1(codes[i].prompt), ui::Binding::var(codes_[i]),
                            userCodeLookup(bind(codes[i].field), codes[i].category), "@s3");
      f.setAlwaysAccept(true);
      codeFields_[i] = &f;
    }
    auto& re = w.addCheck(QString(), bind(T::F_RECHECK), "1", "0", QStringLiteral("Post Partum Re-Check .:"));
    re.control()->setObjectName(kOvary ? "pdRecheck" : "ppRecheck");
    re.setAlwaysAccept(true);
    re.onAccept([this, noRecheckDays] {
      auto& r = this->file().rec;
      if (r.RECHECK == 1) {
        if (!noRecheckDays())
          r.PPRDAYS =
              static_cast<std::uint8_t>(std::max<int>(0, common::SelPPERecheckDays(window_.context(), herd_, breed_)));
      } else {
        r.PPRDAYS = 0;
      }
      window_.displayAll(true);
      return true;
    });
    w.addDisplay(QStringLiteral("Days to Post Partum Recheck .:"), bind(T::F_PPRDAYS), "@n3")
        .control()
        ->setObjectName(kOvary ? "pdDays" : "ppDays");
    if constexpr (kOvary)
      w.addCheck(QStringLiteral("Heat Detection Aid e.g. K-Mar"), bind(T::F_HEATSPOT), "1", "0",
                 QStringLiteral("Heat Detection Aid .:"));
  }

  // The herd and breed whose re-check days are offered.
  void setHerdBreed(std::uint16_t herd, std::string breed) {
    herd_ = herd;
    breed_ = std::move(breed);
  }
  // Empties the codes, the operator and the values (the re-check days stay).
  void clear() {
    auto& r = file().rec;
    const auto days = r.PPRDAYS;
    file().clearBuffer();
    r.PPRDAYS = days;
    operatorIden_.clear();
    for (auto& c : codes_) c.clear();
  }
  void showStored() {
    operator_->showStored();
    for (auto* f : codeFields_) f->showStored();
  }
  // Whether the examination has something worth storing: an ovary or the
  // uterus status.
  bool hasStatus() const {
    const auto& r = file().rec;
    return r.LOVARYSTS != 0 || r.ROVARYSTS != 0 || r.UTERUSSTS != 0;
  }

 private:
  Access<T>& file() const { return window_.context().template access<T>(); }

  ui::FieldWindow& window_;
  ui::Field* operator_ = nullptr;
  std::array<ui::Field*, 7> codeFields_{};
  std::string operatorIden_;
  std::array<std::string, 7> codes_{};
  std::uint16_t herd_ = 0;
  std::string breed_;
};

}  // namespace kvr::animals::vet
