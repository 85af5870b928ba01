// The ovary substance form: one substance found on an ovary at an
// examination. New substances are entered one after the other until Cancel.
// A substance of an examination not stored yet is kept by the examination
// form and written with it.
#pragma once

#include <vector>

#include "tables/ADMED01E.h"
#include "ui/form.h"

namespace kvr::animals::vet {

class SubstanceForm : public ui::Form {
 public:
  // `pending`: the substances of an examination not stored yet (null: the
  // examination is stored, the substance is written at once); `editing`: the
  // pending substance changed (-1: new ones are added).
  SubstanceForm(Context& ctx, std::uint32_t examination, std::vector<db::ADMED01E::Record>* pending = nullptr,
                int editing = -1, QWidget* parent = nullptr);
  ui::Field* cysts() const { return cysts_; }
  ui::Field* expressed() const { return expressed_; }

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  bool acceptChecks() override;
  bool store(int request) override;

 private:
  void cystsAccepted();

  std::uint32_t examination_;
  std::vector<db::ADMED01E::Record>* pending_;
  int editing_;
  ui::Field *cysts_ = nullptr, *type_ = nullptr, *expressed_ = nullptr;
};

// Adds (ctx.globalRequest 1), changes (2) or deletes (3) substances of a
// stored examination; the response.
int UpdSubstanceStatistics(Context& ctx, std::uint32_t examination, QWidget* parent = nullptr);

}  // namespace kvr::animals::vet
