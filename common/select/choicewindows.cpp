#include "common/transaction.h"
#include "table/range.h"
#include "common/select/choicewindows.h"

#include <QPushButton>

#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/posting/postingwindow.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "common/worktables.h"
#include "core/text.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDHBRB99.h"
#include "tables/WRKTAB05.h"
#include "tables/WRKTAB06.h"

namespace kvr::common {

using ui::Locator;

// ---- one group of options -------------------------------------------------------------

OptionChoiceWindow::OptionChoiceWindow(Context& ctx, std::string procedure, const QString& title,
                                       const QString& groupTitle,
                                       const std::vector<std::pair<QString, std::string>>& choices)
    : Dialog(ctx, std::move(procedure)) {
  setWindowTitle(title);
  addTab("Tab 1");
  beginGroup(groupTitle);
  options_ = &addOption(QString(), ui::Binding::var(value_), choices);
  endGroup();
  onlyGoOn(*this, "  Ne&xt", "Close the Sire Recommendation Type Selection Window");
}

std::uint8_t SelSireRecommendationAgent(Context& ctx) {
  OptionChoiceWindow w(ctx, "SelSireRecommendationAgent", "Select Sire Recommendation Agent...",
                       " Sire Recommendation Agent ", {{" ABS", "1"}, {" Semex", "2"}, {" World Wide Sires", "3"}});
  w.run();
  return w.value();
}

std::uint8_t SelElectronicMilkMachine(Context& ctx) {
  OptionChoiceWindow w(
      ctx, "SelElectronicMilkMachine", "Select an Electronic Milk Machine...", " Electronic Milk Machine ",
      {{" DeLaval", "1"}, {" AfiFarm", "2"}, {" Packo/Tracker", "3"}, {" Dairymaster", "4"}, {" CSV File", "5"}});
  w.run();
  return w.value();
}

// ---- post-partum recheck ----------------------------------------------------------------

SelPPERecheckDaysWindow::SelPPERecheckDaysWindow(Context& ctx, const std::array<std::uint16_t, 4>& days)
    : Dialog(ctx, "SelPPERecheckDays"), params_(days) {
  setWindowTitle("Select the Post Partum Recheck Option...");
  addTab("Tab 1");
  beginGroup(" Post Partum Recheck Options");
  options_ = &addOption(
      QString(), ui::Binding::var(choice_),
      {{" Recheck (Next Visit)", "0"}, {QString(), "1"}, {QString(), "2"}, {QString(), "3"}, {QString(), "4"}});
  endGroup();
  // The day options cannot be used until they are given a day count.
  for (std::size_t k = 1; k < options_->radios().size(); ++k) {
    options_->radios()[k]->hide();
    options_->radios()[k]->setEnabled(false);
  }
  execute_ = addButton(
      "Execute", QString(), [this] { execute(); }, "Refresh.ico");
}

bool SelPPERecheckDaysWindow::opening() {
  choice_ = 0;
  slots_.fill(0);
  // The window presses its own Execute button to fill in the day options
  // before the user can choose.
  execute_->click();
  return Dialog::opening();
}

void SelPPERecheckDaysWindow::execute() {
  for (int k = 1; k <= 4; ++k) {
    QRadioButton* r = options_->radios()[k];
    const std::uint16_t days = params_[k - 1];
    slots_[k] = days;
    r->setVisible(days != 0);
    r->setEnabled(days != 0);
    if (days != 0) r->setText(" Recheck in (" + QString::number(days) + ") Days");
  }
}

std::int16_t SelPPERecheckDaysWindow::result() const {
  if (response() != ui::RequestCompleted || choice_ > 4) return 0;
  return static_cast<std::int16_t>(slots_[choice_]);
}

std::int16_t SelPPERecheckDays(Context& ctx, std::uint16_t herd, std::string_view breed) {
  std::array<std::uint16_t, 4> days{};
  {
    Use<db::HDHBRB99> hb(ctx);
    hb.rec().HRDNUMB = herd;
    hb.rec().BRDCODE = breed;
    if (hb->tryFetch(db::HDHBRB99::HRDNUMBBRDCODEK) != Level::Benign) {
      ctx.errors().messageBox("Warning...",
                              "Unable to Read Herd/Breed Parameters Record (" + std::to_string(herd) + "/" +
                                  trimText(breed) + ")\n" + trimText(hb->errorText()),
                              Icon::Exclamation);
      return 0;
    }
    days = {hb.rec().PPRDAYS1, hb.rec().PPRDAYS2, hb.rec().PPRDAYS3, hb.rec().PPRDAYS4};
  }
  if (days[0] + days[1] + days[2] + days[3] == 0) return 0;
  SelPPERecheckDaysWindow w(ctx, days);
  w.run();
  return w.result();
}

// ---- mortality reasons -------------------------------------------------------------------

namespace {

constexpr const char* kWorkTables = "WRKTAB05,WRKTAB06";

// Adds the work-table row that `fill` puts into the cleared buffer; a failure
// halts with `number`.
template <class T, class F>
void addWorkRow(Context& c, std::string_view procedure, std::uint16_t number, Access<T>& table, F fill) {
  table.primeRecord();
  fill(table.rec);
  if (table.tryInsert() != Level::Benign)
    fatalTableError(c, procedure, number, table, "Unable to Add Work Table record");
}

}  // namespace

namespace decl {

// The category number is the last column of each list, hidden, so that the
// highlight (which starts in the first column) stays in a column the arrow
// keys move.
const ui::SelectListDecl SelMortalityReason{
    .procedure = "SelMortalityReason",
    .table = &db::WRKTAB05::def(),
    .title = "Select Mortality Reason record",
    .tabs = {{"Tab 1", db::WRKTAB05::MOCCCODEK, Locator::Incremental, db::WRKTAB05::F_MOCCCODE}},
    .columns = {{"Cat", db::WRKTAB05::F_MOCCCODE, "@s3"},
                {"Description", db::WRKTAB05::F_MOCCDESC, "@s68"},
                {QString(), db::WRKTAB05::F_TABNUMB, "@n10", true}},
    .groups = {{"Mortality Category", 0, 2}},
    .tip = "Browsing Mortality Category Records",
    .selectTip = "Select the Highlighted Mortality Category/Reason record",
    .detail =
        ui::DetailDecl{
            .table = &db::WRKTAB06::def(),
            .key = db::WRKTAB06::TABNUMBMORCCODEK,
            .linkField = db::WRKTAB06::F_TABNUMB,
            .link = db::WRKTAB05::F_TABNUMB,
            .columns = {{"Code", db::WRKTAB06::F_MORCCODE, "@s3"},
                        {"Description", db::WRKTAB06::F_MORCDESC, "@s68"},
                        {QString(), db::WRKTAB06::F_MORCNUMB, "@n5", true}},
            .groups = {{"Mortality Reason", 0, 2}},
            .locatorColumn = 0,
            .tip = "Browsing Mortality Reason Records",
        },
};

}  // namespace decl

SelMortalityReasonWindow::SelMortalityReasonWindow(Context& ctx) : LinkedSelectList(ctx, decl::SelMortalityReason) {}

bool SelMortalityReasonWindow::fill() {
  Context& c = context();
  EMPTYWORKTABLE05(c, procedure());
  EMPTYWORKTABLE06(c, procedure());
  BusyCursor busy;
  auto& cats = c.access<db::WRKTAB05>();
  auto& reasons = c.access<db::WRKTAB06>();
  Use<db::GDSCDE99> codes(c);
  Use<db::GUSCDE99> users(c);
  if (cats.open() != Level::Benign) return false;
  if (reasons.open() != Level::Benign) {
    cats.close();
    return false;
  }
  bool ok = false;
  haltGuard([&] {
    WriteTransaction tx(c, procedure(), kWorkTables);
    if (!tx.begin(1, "The mortality categories were not listed.")) return;
    codes->clearBuffer();
    codes.rec().CATEGORY = "MOCC";
    codes.rec().BRDCODE = "000";
    codes->setFrom(db::GDSCDE99::CATEGORYBREEDSYSCODEK);
    while (codes->next() == Level::Benign && codes.rec().CATEGORY == "MOCC") {
      const auto& s = codes.rec();
      addWorkRow(c, procedure(), 2, cats, [&](db::WRKTAB05::Record& r) {
        r.TABNUMB = s.SCNUMBER;
        r.MOCCNUMB = s.SCNUMBER;
        r.MOCCCODE = s.SYSCODE;
        r.MOCCDESC = s.SCDESCRIP;
      });
      users->clearBuffer();
      for (const auto& u : range(*users, db::GUSCDE99::CATEGORYUSERCODEK, s.SYSCODE.str())) {
        addWorkRow(c, procedure(), 3, reasons, [&](db::WRKTAB06::Record& r) {
          r.TABNUMB = s.SCNUMBER;
          r.FLDNUMB = u.UCNUMBER;
          r.MORCNUMB = u.UCNUMBER;
          r.FLDNAME = u.USERCODE;
          r.MORCCODE = u.USERCODE;
          r.MORCDESC = u.UCDESCRIP;
          // The work table's field rules allow no blank in these; the list
          // uses none of them.
          r.FLDTYPE = "U";
          r.FLDSTATUS = "I";
          r.SUMAVGFLD = "N";
        });
      }
    }
    tx.commit(1);
    ok = true;
  });
  reasons.close();
  cats.close();
  return ok;
}

bool SelMortalityReasonWindow::opening() {
  category_ = reason_ = 0;
  if (!fill()) return false;
  if (LinkedSelectList::opening()) return true;
  EMPTYWORKTABLE05(context(), procedure());
  EMPTYWORKTABLE06(context(), procedure());
  return false;
}

bool SelMortalityReasonWindow::closing(int response) {
  Context& c = context();
  const bool reasonShown = detail().currentRow() >= 0;
  if (!LinkedSelectList::closing(response)) return false;
  category_ = reason_ = 0;
  if (response == ui::RequestCompleted) {
    // The highlighted rows are in the buffers.
    const auto& cat = c.access<db::WRKTAB05>().rec;
    const auto& why = c.access<db::WRKTAB06>().rec;
    if (cat.TABNUMB != 0) {
      category_ = static_cast<std::uint16_t>(cat.TABNUMB);
      if (!(cat.MOCCCODE == "UNK") && reasonShown && why.TABNUMB == cat.TABNUMB) reason_ = why.MORCNUMB;
    }
  }
  EMPTYWORKTABLE05(c, procedure());
  EMPTYWORKTABLE06(c, procedure());
  return true;
}

int SelMortalityReason(Context& ctx, std::uint16_t& category, std::uint16_t& reason) {
  category = reason = 0;
  SelMortalityReasonWindow w(ctx);
  ctx.globalRequest = ui::SelectRecord;
  const int response = w.run();
  if (response == ui::RequestCompleted) {
    category = w.category();
    reason = w.reason();
  }
  return response;
}

// ---- the procedures -----------------------------------------------------------

namespace {
const LibraryProcedure registration[] = {
    modalProcedure("SelSireRecommendationAgent", SelSireRecommendationAgent),
    modalProcedure("SelElectronicMilkMachine", SelElectronicMilkMachine),
    modalProcedure("SelPPERecheckDays",
                   [](Context& c, const ProcedureCall& a) { SelPPERecheckDays(c, a.number(0), a.arg(1)); }),
    modalProcedure(decl::SelMortalityReason,
                   [](Context& c) {
                     std::uint16_t category = 0, reason = 0;
                     SelMortalityReason(c, category, reason);
                   }),
};
}  // namespace

}  // namespace kvr::common
