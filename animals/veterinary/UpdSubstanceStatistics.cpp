#include "UpdSubstanceStatistics.h"

#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/procedure.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "kvr01.h"
#include "login/procedures.h"

namespace kvr::animals::vet {

namespace {
using S = db::ADMED01E;
}

SubstanceForm::SubstanceForm(Context& ctx, std::uint32_t examination, std::vector<S::Record>* pending, int editing,
                             QWidget* parent)
    : ui::Form(ctx, std::string(kSubstanceForm), S::def(), parent),
      examination_(examination),
      pending_(pending),
      editing_(editing) {
  setTitles(editing >= 0 ? QStringLiteral("Edit the Substance record") : QStringLiteral("Add a new Substance record"),
            QStringLiteral("Edit the Substance record"), QString(), QStringLiteral("View Record"));
  setInsertLoop(editing < 0);
  addTab(QStringLiteral("Tab 1"));
  addOption(QStringLiteral("Location"), bind(S::F_LOCATION), {{" Right Ovary", "R"}, {" Left Ovary", "L"}})
      .setTip(QStringLiteral("Ovary location"));
  addOption(QStringLiteral("Substance Type"), bind(S::F_SUBTYPE),
            {{" Follicle", "F"}, {" Corpus Luteam", "C"}, {" Corpus Albicans", "A"}})
      .setTip(QStringLiteral("Substance Type"));
  addOption(QStringLiteral("Follicle or Corpus Luteam size"), bind(S::F_SUBSIZE),
            {{" Small", "S"}, {" Medium", "M"}, {"Large", "L"}})
      .setTip(QStringLiteral("Follicle or Corpus Luteam size"));
  addEntry(QStringLiteral("No Follicle(s)/Corpus Luteam(s) .:"), bind(S::F_SUBNUMB), "@n6")
      .setTip(QStringLiteral("Number of Follicles or Corpus Luteums"));
  cysts_ = &addEntry(QStringLiteral("Number Cysts .:"), bind(S::F_CYSTNUMB), "@n6");
  cysts_->setTip(QStringLiteral("Number of Cysts")).onAccept([this] {
    cystsAccepted();
    return true;
  });
  type_ = &addOption(QStringLiteral("Type Cysts"), bind(S::F_CYSTTYPE),
                     {{" Follicular", "F"}, {" Luteal", "L"}, {" Not Applicable", "N"}});
  type_->setTip(QStringLiteral("Cyst type"));
  expressed_ = &addCheck(QStringLiteral("Cyst Expressed Flag"), bind(S::F_CYSTEXPRES), "1", "0",
                         QStringLiteral("Cyst Expressed .:"));
}

bool SubstanceForm::opening() {
  if (!Form::opening()) return false;
  return true;
}

void SubstanceForm::primeRecord() {
  auto& r = context().access<S>().rec;
  if (pending_ && editing_ >= 0) {
    r = pending_->at(static_cast<std::size_t>(editing_));
  } else {
    r.LOCATION = "R";
    r.SUBTYPE = "F";
    r.SUBSIZE = "S";
    r.CYSTTYPE = "N";
  }
  r.OVANUMB = examination_;
  if (editing_ >= 0 && r.CYSTNUMB == 0) expressed_->setEnabled(false);
}

void SubstanceForm::loaded() {
  expressed_->setEnabled(context().access<S>().rec.CYSTNUMB != 0);
}

void SubstanceForm::cystsAccepted() {
  auto& r = context().access<S>().rec;
  if (r.CYSTNUMB > 0) {
    expressed_->setEnabled(true);
  } else {
    r.CYSTEXPRES = 0;
    r.CYSTTYPE = "N";
    expressed_->setEnabled(false);
  }
  displayAll(true);
}

bool SubstanceForm::acceptChecks() {
  const auto& r = context().access<S>().rec;
  if (!cystsAgree(r.CYSTNUMB, r.CYSTTYPE.str().empty() ? 'N' : r.CYSTTYPE.str()[0])) {
    warnBox(kCystsMessage);
    select(*cysts_);
    return false;
  }
  return Form::acceptChecks();
}

bool SubstanceForm::store(int request) {
  Context& ctx = context();
  auto& f = ctx.access<S>();
  if (pending_) {
    if (editing_ >= 0)
      pending_->at(static_cast<std::size_t>(editing_)) = f.rec;
    else
      pending_->push_back(f.rec);
    return true;
  }
  if (request != ui::InsertRecord) return Form::store(request);
  const auto before = f.save();
  common::WriteTransaction tx(ctx, kSubstanceForm, "ADMED01E");
  if (tx.begin(1, "The substance was not stored.") && f.insertNextNumber(S::FOLNUMBK) == Level::Benign) {
    tx.commit(1);
    return true;
  }
  tx.rollback();
  f.restore(before);
  return false;
}

int UpdSubstanceStatistics(Context& ctx, std::uint32_t examination, QWidget* parent) {
  SubstanceForm form(ctx, examination, nullptr, -1, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration[] = {common::modalProcedure(
    lib::kvr41(), std::string(kSubstanceForm),
    [](Context& ctx, const ProcedureCall& call) { UpdSubstanceStatistics(ctx, call.number(0)); })};
}  // namespace

}  // namespace kvr::animals::vet
