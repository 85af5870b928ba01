// The growth curve graphs (ViewMassGrowthGraph, ViewHeightGrowthGraph): an
// animal's masses or heights by age in months between the maximum and the
// minimum standards of its herd/breed and gender (growthcurve.h), in the
// shared graph window. A month without a value is a gap in its line.
#pragma once

#include "animals/growth/graphwindow.h"
#include "animals/growth/growthcurve.h"

namespace kvr::animals {

class GrowthGraph : public GraphWindow {
 public:
  GrowthGraph(Context& ctx, GrowthKind kind, std::uint32_t animal, QWidget* parent = nullptr);

 protected:
  QString captionPrefix() const override;
  bool fill(const QString& caption) override;

 private:
  GrowthKind kind_;
};

}  // namespace kvr::animals
