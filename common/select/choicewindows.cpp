#include "common/select/choicewindows.h"

#include <QPushButton>

#include "common/errorhandler.h"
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
#include "ui/icons.h"
#include "ui/qtext.h"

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
  okButton()->setText("  Ne&xt");
  okButton()->setToolTip("Close the Sire Recommendation Type Selection Window");
  okButton()->setIcon(QIcon());
  cancelButton()->hide();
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
  // The window presses its own Execute button to fill in the day options.
  execute();
  return Dialog::opening();
}

void SelPPERecheckDaysWindow::execute() {
  for (int k = 1; k <= 4; ++k) {
    QRadioButton* r = options_->radios()[k];
    const std::uint16_t days = params_[k - 1];
    if (days != 0) {
      slots_[k] = days;
      r->setText(" Recheck in (" + QString::number(days) + ") Days");
      r->show();
      r->setEnabled(true);
    } else {
      r->hide();
      r->setEnabled(false);
    }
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
      const std::string b(trimText(breed));
      ctx.errors().messageBox("Warning...",
                              "Unable to Read Herd/Breed Parameters Record (" + std::to_string(herd) + "/" + b + ")|" +
                                  trimText(hb->errorText()),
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

SelMortalityReasonWindow::SelMortalityReasonWindow(Context& ctx)
    : LinkedSelectList(ctx, "SelMortalityReason", db::WRKTAB05::def(), db::WRKTAB06::def(), "Tab 2") {
  using C = db::WRKTAB05;
  using R = db::WRKTAB06;
  setWindowTitle("Select Mortality Reason record");
  selectButton()->setToolTip("Select the Highlighted Mortality Category/Reason record");
  addTab("Tab 1", C::MOCCCODEK, Locator::Incremental, C::F_MOCCCODE);
  group("Mortality Category");
  addColumn("Cat", C::F_MOCCCODE, "@s3");
  addColumn("Description", C::F_MOCCDESC, "@s68");
  group("");
  list().setToolTip("Browsing Mortality Category Records");

  DetailList& d = detail();
  d.setOrder(R::TABNUMBMORCCODEK, 1, [this](FileManager& f) { f.setFieldText(R::F_TABNUMB, std::to_string(link())); });
  d.group("Mortality Reason");
  d.setLocatorColumn(d.addColumn("Code", R::F_MORCCODE, "@s3"));
  d.addColumn("Description", R::F_MORCDESC, "@s68");
  d.setToolTip("Browsing Mortality Reason Records");
}

std::int64_t SelMortalityReasonWindow::linkOf(const FileManager::Saved& row) const {
  if (row.buffer.empty()) return 0;
  return reinterpret_cast<const db::WRKTAB05::Record*>(row.buffer.data())->TABNUMB;
}

bool SelMortalityReasonWindow::fill() {
  Context& c = context();
  EMPTYWORKTABLE05(c, procedure());
  EMPTYWORKTABLE06(c, procedure());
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
    const int rc = c.beginTransaction(5);
    if (rc == errc::Locked) {
      lockNotGranted(c, procedure(), 1, "WRKTAB05,WRKTAB06", "Locked", "Unable to Logout Relevant Table(s)",
                     "The mortality categories were not listed.");
      return;
    }
    GLOBALERRORHANDLER(c, procedure(), 1, 1, rc, "WRKTAB05,WRKTAB06", rc ? "The transaction was not begun" : "",
                       "Unable to Logout Relevant Table(s)");
    codes->clearBuffer();
    codes.rec().CATEGORY = "MOCC";
    codes.rec().BRDCODE = "000";
    codes->setFrom(db::GDSCDE99::CATEGORYBREEDSYSCODEK);
    while (codes->next() == Level::Benign && codes.rec().CATEGORY == "MOCC") {
      const auto& s = codes.rec();
      cats.primeRecord();
      cats.rec.TABNUMB = s.SCNUMBER;
      cats.rec.MOCCNUMB = s.SCNUMBER;
      cats.rec.MOCCCODE = s.SYSCODE;
      cats.rec.MOCCDESC = s.SCDESCRIP;
      if (cats.tryInsert() != Level::Benign)
        GLOBALERRORHANDLER(c, procedure(), 2, 1, cats.errorCode() ? cats.errorCode() : -999, cats.displayName(),
                           cats.errorText(), "Unable to Add Work Table record");
      users->clearBuffer();
      users.rec().CATEGORY = s.SYSCODE;
      users->setRange(db::GUSCDE99::CATEGORYUSERCODEK, 1);
      while (users->next() == Level::Benign) {
        const auto& u = users.rec();
        reasons.primeRecord();
        reasons.rec.TABNUMB = s.SCNUMBER;
        reasons.rec.FLDNUMB = u.UCNUMBER;
        reasons.rec.MORCNUMB = u.UCNUMBER;
        reasons.rec.FLDNAME = u.USERCODE;
        reasons.rec.MORCCODE = u.USERCODE;
        reasons.rec.MORCDESC = u.UCDESCRIP;
        // The work table's rules allow no blank in these; the list uses none
        // of them.
        reasons.rec.FLDTYPE = "U";
        reasons.rec.FLDSTATUS = "I";
        reasons.rec.SUMAVGFLD = "N";
        if (reasons.tryInsert() != Level::Benign)
          GLOBALERRORHANDLER(c, procedure(), 3, 1, reasons.errorCode() ? reasons.errorCode() : -999,
                             reasons.displayName(), reasons.errorText(), "Unable to Add Work Table record");
      }
    }
    if (c.commit() != errc::None)
      GLOBALERRORHANDLER(c, procedure(), 1, 1, -999, "WRKTAB05,WRKTAB06", "The transaction could not be committed",
                         "Unable to Logout Relevant Table(s)");
    ok = true;
  });
  reasons.close();
  cats.close();
  return ok;
}

bool SelMortalityReasonWindow::opening() {
  category_ = reason_ = 0;
  if (!fill()) return false;
  return LinkedSelectList::opening();
}

bool SelMortalityReasonWindow::closing(int response) {
  Context& c = context();
  if (response == ui::RequestCompleted) {
    const bool reasonShown = detail().currentRow() >= 0;
    const bool ok = LinkedSelectList::closing(response);
    const auto& cat = c.access<db::WRKTAB05>().rec;
    const auto& why = c.access<db::WRKTAB06>().rec;
    if (cat.TABNUMB != 0) {
      category_ = static_cast<std::uint16_t>(cat.TABNUMB);
      if (!(cat.MOCCCODE == "UNK") && reasonShown && why.TABNUMB == cat.TABNUMB) reason_ = why.MORCNUMB;
    }
    EMPTYWORKTABLE05(c, procedure());
    EMPTYWORKTABLE06(c, procedure());
    return ok;
  }
  const bool ok = LinkedSelectList::closing(response);
  category_ = reason_ = 0;
  EMPTYWORKTABLE05(c, procedure());
  EMPTYWORKTABLE06(c, procedure());
  return ok;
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

}  // namespace kvr::common
