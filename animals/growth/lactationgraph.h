// The lactation graphs (ViewLactationMassGraph, ViewLactationBCSGraph): an
// animal's masses or condition scores over one lactation, one point per
// measurement labelled with its days in milk, on a fixed Y scale, in the
// shared graph window. The lactation is chosen by its number above the
// graph; a calving day ends one lactation and starts the next. A condition
// score of 0 is left out (a gap; the other points keep their places).
#pragma once

#include "animals/growth/graphwindow.h"
#include "core/datetime.h"

class QLineEdit;

namespace kvr::animals {

enum class LactationKind { Mass, Condition };

class LactationGraph : public GraphWindow {
 public:
  LactationGraph(Context& ctx, LactationKind kind, std::uint32_t animal, QWidget* parent = nullptr);
  QLineEdit* lactationEntry() const { return entry_; }
  // The lactation typed accepted: shown when it can be (else told, and the
  // lactation shown before stays).
  bool chooseLactation(int number);
  int lactation() const { return lactation_; }
  kvr::Date start() const { return start_; }
  kvr::Date end() const { return end_; }

 protected:
  QString captionPrefix() const override;
  bool fill(const QString& caption) override;

 private:
  void gather();
  LactationKind kind_;
  QLineEdit* entry_ = nullptr;
  int lactation_ = 0, lactations_ = 0;
  kvr::Date start_ = 0, end_ = 0, lastCalving_ = 0;
};

}  // namespace kvr::animals
