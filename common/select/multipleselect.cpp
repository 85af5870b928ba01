#include "common/select/multipleselect.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "common/worktables.h"
#include "core/text.h"
#include "tables/GDATA03A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GUDITD99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"
#include "tables/HDHBRB99.h"
#include "tables/WRKTAB09.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::common {

using ui::Locator;
using W9 = db::WRKTAB09;

namespace {

ui::MultiSelect::Spec tickSpec(TickList::KeyField key, bool priorities) {
  ui::MultiSelect::Spec s;
  s.table = &W9::def();
  s.selectedField = W9::F_SELECTED;
  s.selectedKey = W9::SELECTEDK;
  switch (key) {
    case TickList::KeyField::GroupNumber:
      s.keyField = W9::F_GROUPNUMB;
      break;
    case TickList::KeyField::ActivityCode:
      s.keyField = W9::F_ACTCODE;
      break;
    case TickList::KeyField::DispensaryCode:
      s.keyField = W9::F_DPENCODE;
      break;
    case TickList::KeyField::CancellationCode:
      s.keyField = W9::F_CANCODE;
      break;
  }
  if (priorities) {
    s.priorityField = W9::F_SELPRIORITY;
    s.priorityKey = W9::SELPRIORITYK;
  }
  // The group, where-is-animal and herd lists hand back the group number
  // (the same value as the internal number), the others the internal number.
  s.resultField = key == TickList::KeyField::GroupNumber ? W9::F_GROUPNUMB : W9::F_INTNUMB;
  return s;
}

// "category - code", each clipped.
std::string joined(std::string_view a, std::string_view b) { return rtrim(a) + " - " + rtrim(b); }

// Whether a category code is one whose selections are kept.
bool storable(const std::optional<std::string>& category) {
  return category && !category->empty() && ((*category)[0] == '$' || (*category)[0] == '#');
}

struct StoreNumbers {
  std::uint16_t begin, remove, add;
  const char* removeMessage;
  const char* addMessage;
};

// Replaces the records of a category with the ticked groups, in one
// transaction.
template <class T>
bool storeCategory(Context& ctx, std::string_view procedure, const std::string& category,
                   const std::vector<std::uint32_t>& groups, const StoreNumbers& n) {
  auto& fm = ctx.access<T>();
  if (fm.open() != Level::Benign) return false;
  struct Closer {
    FileManager& fm;
    ~Closer() { fm.close(); }
  } closer{fm};
  if (!logoutTables(ctx, procedure, n.begin, T::label, "The groups of the category were not stored.")) return false;
  fm.clearBuffer();
  fm.rec.MODGRPCAT = category;
  fm.setRange(T::MODGRPCATK, 1);
  while (fm.next() == Level::Benign)
    if (fm.tryDeleteRecord() != Level::Benign) fatalTableError(ctx, procedure, n.remove, fm, n.removeMessage);
  for (std::uint32_t g : groups) {
    fm.primeRecord();
    fm.rec.GROUPNUMB = g;
    fm.rec.MODGRPCAT = category;
    if (fm.tryInsert() != Level::Benign) fatalTableError(ctx, procedure, n.add, fm, n.addMessage);
  }
  commitTables(ctx, procedure, n.begin, T::label);
  return true;
}

// OK in a group list: when the category is one whose selections are kept, its
// records become the ticked groups. A halt ends the window.
template <class T>
bool keepCategory(TickList& w, const std::optional<std::string>& category, const StoreNumbers& n) {
  if (!storable(category)) return true;
  bool ok = false;
  if (haltGuard([&] { ok = storeCategory<T>(w.context(), w.procedure(), *category, w.keys(), n); })) return ok;
  w.finish(ui::RequestCancelled);
  return false;
}

// Whether the category selection table holds (group, category).
template <class T>
bool storedFor(Context& ctx, std::uint32_t group, const std::string& category) {
  Use<T> c(ctx);
  c.rec().GROUPNUMB = group;
  c.rec().MODGRPCAT = category;
  return c->tryFetch(T::GROUPNUMBMODGRPCATK) == Level::Benign;
}

}  // namespace

bool repeatUnitIn(std::string_view unit, std::string_view set) {
  const char u = unit.empty() ? ' ' : unit.front();
  return set.find(u) != std::string_view::npos;
}

// ---- TickList ------------------------------------------------------------------------

TickList::TickList(Context& ctx, std::string procedure, KeyField key, bool priorities)
    : MultiSelect(ctx, std::move(procedure), tickSpec(key, priorities)) {}

void TickList::addRow(bool ticked) {
  FileManager& w = rows();
  w.setFieldText(W9::F_SELECTED, ticked ? "1" : "0");
  if (w.tryInsert() != Level::Benign) fatalTableError(context(), procedure(), 3, w, "Unable to Add Work Table record");
}

void TickList::tickFailed(Action action, bool update, FileManager& w, int code) {
  // The failure points, as the production-group window numbers them.
  std::uint16_t begin = 0, change = 0;
  switch (action) {
    case Action::SetTicks:
      begin = ruleNumbers_.first;
      change = ruleNumbers_.second;
      break;
    case Action::SelectAll:
      begin = 8;
      change = 9;
      break;
    case Action::SelectOne:
      change = 10;
      break;
    case Action::DeselectAll:
      begin = 11;
      change = 12;
      break;
    case Action::DeselectOne:
      change = 13;
      break;
    case Action::Toggle:
      change = 18;
      break;
    case Action::Renumber:
      begin = 19;
      change = 20;
      break;
  }
  haltGuard([&] {
    if (update)
      fatalTableError(context(), procedure(), change ? change : begin, w, "Unable to Update Work Table record");
    GLOBALERRORHANDLER(context(), procedure(), begin ? begin : change, 1, code ? code : -999, W9::label,
                       "The transaction was not begun", "Unable to Logout Relevant Table(s)");
  });
  finish(ui::RequestCancelled);
}

void TickList::closeSources() {
  for (const TableDef* o : opened_) context().file(*o).close();
  opened_.clear();
}

bool TickList::opening() {
  for (const TableDef* t : sources_) {
    if (context().file(*t).open() != Level::Benign) {
      closeSources();
      return false;
    }
    opened_.push_back(t);
  }
  // The list starts from an emptied work table (the framework then builds
  // the rows in a transaction of their own).
  bool ok = false;
  if (!haltGuard([&] { ok = EMPTYWORKTABLE09(context(), procedure()) && MultiSelect::opening(); })) ok = false;
  if (!ok) closeSources();
  return ok;
}

bool TickList::closing(int response) {
  const bool ok = MultiSelect::closing(response);
  closeSources();
  return ok;
}

std::vector<std::uint32_t> TickList::keys() const {
  std::vector<std::uint32_t> k;
  for (std::int64_t v : result()) k.push_back(static_cast<std::uint32_t>(v));
  return k;
}

// ---- production groups ----------------------------------------------------------------

SelMultipleProductionGroupsWindow::SelMultipleProductionGroupsWindow(Context& ctx, std::optional<std::uint16_t> herd,
                                                                     std::optional<std::string> category,
                                                                     std::optional<std::string> title)
    : TickList(ctx, "SelMultipleProductionGroups", KeyField::GroupNumber), herd_(herd) {
  if (category) category_ = category->substr(0, 3);
  setWindowTitle(ui::toQ(title ? rtrim(*title) : std::string("Select Multiple Production Group records")));
  addSource(db::HDGRTP99::def());
  addSource(db::HDHBRB99::def());
  addSource(db::HDATA06D::def());
  addTab("Group Code", W9::GROUPCODEK, Locator::Incremental, W9::F_GROUPCODE);
  addTab("Production Group Description", W9::GROUPDESCK, Locator::Incremental, W9::F_GROUPDESC);
  addColumn("Grp Code", W9::F_GROUPCODE, "@s8");
  addColumn("M/D", W9::F_MILKINGS, "@n1");
  addColumn("Production Group Description", W9::F_GROUPDESC, "@s68");
  lact_ = addButton("Select Lact Groups", "Select All the Lactating Animal Groups", [this] { selectLactGroups(); },
                    "Check.Ico", 0);
  dry_ = addButton("Select Dry Groups", "Selecet All the Non-Lactating Animal Groups", [this] { selectDryGroups(); },
                   "Check.Ico", 0);
}

void SelMultipleProductionGroupsWindow::selectLactGroups() {
  setRuleFailureNumbers(4, 5);
  setTicks([](const FileManager& f) { return f.fieldText(W9::F_MILKINGS) != "0"; });
}

void SelMultipleProductionGroupsWindow::selectDryGroups() {
  setRuleFailureNumbers(6, 7);
  setTicks([](const FileManager& f) { return f.fieldText(W9::F_MILKINGS) == "0"; });
}

bool SelMultipleProductionGroupsWindow::steamUp(std::uint32_t group) {
  if (!herd_ || !category_ || !sameText(*category_, "DTS")) return false;
  Use<db::HDHBRB99> hb(context());
  const std::uint16_t herd = *herd_;
  if (herd != 0) {
    hb->clearBuffer();
    hb.rec().SPGNUMB = group;
    hb->setRange(db::HDHBRB99::SPGNUMBK, 1);
    while (hb->next() == Level::Benign)
      if (hb.rec().HRDNUMB == herd) return true;
    hb->clearBuffer();
    hb.rec().HSPGNUMB = group;
    hb->setRange(db::HDHBRB99::HSPGNUMBK, 1);
    while (hb->next() == Level::Benign)
      if (hb.rec().HRDNUMB == herd) return true;
    return false;
  }
  hb->clearBuffer();
  hb.rec().SPGNUMB = group;
  if (hb->tryFetch(db::HDHBRB99::SPGNUMBK) == Level::Benign) return true;
  hb->clearBuffer();
  hb.rec().HSPGNUMB = group;
  return hb->tryFetch(db::HDHBRB99::HSPGNUMBK) == Level::Benign;
}

bool SelMultipleProductionGroupsWindow::buildRows() {
  const bool stored = storable(category_);
  return rowsFrom<db::HDGRTP99>(db::HDGRTP99::GROUPNUMBK, [&](const auto& g, auto& w) {
    w.INTNUMB = g.GROUPNUMB;
    w.GROUPNUMB = g.GROUPNUMB;
    w.STRSORT = g.GROUPCODE;
    w.GROUPCODE = g.GROUPCODE;
    w.GROUPDESC = g.GROUPDESC;
    w.MILKINGS = g.MILKINGS;
    return tickedIf(steamUp(g.GROUPNUMB) || (stored && storedFor<db::HDATA06D>(context(), g.GROUPNUMB, *category_)));
  });
}

bool SelMultipleProductionGroupsWindow::accepted() {
  return keepCategory<db::HDATA06D>(*this, category_,
                                    {14, 15, 17, "Unable to Delete Production Group Category Selection Record",
                                     "Unable to Add Production Group Category Selection Record"});
}

// ---- feeding groups -------------------------------------------------------------------

SelMultipleFeedingGroupsWindow::SelMultipleFeedingGroupsWindow(Context& ctx, std::optional<std::string> category,
                                                               std::optional<std::string> title)
    : TickList(ctx, "SelMultipleFeedingGroups", KeyField::GroupNumber) {
  if (category) category_ = category->substr(0, 3);
  setWindowTitle(ui::toQ(title ? rtrim(*title) : std::string("Select Multiple Feeding Group records")));
  setCountPrompt("Records Selected .:");
  addSource(db::HDGRTF99::def());
  addSource(db::HDATA07D::def());
  addTab("Group Code", W9::GROUPCODEK, Locator::Incremental, W9::F_GROUPCODE);
  addTab("Feeding Group Description", W9::GROUPDESCK, Locator::Incremental, W9::F_GROUPDESC);
  addColumn("Grp Code", W9::F_GROUPCODE, "@s8");
  addColumn("Feeding Group Description", W9::F_GROUPDESC, "@s68");
}

bool SelMultipleFeedingGroupsWindow::buildRows() {
  const bool stored = storable(category_);
  return rowsFrom<db::HDGRTF99>(db::HDGRTF99::GROUPNUMBK, [&](const auto& g, auto& w) {
    w.INTNUMB = g.GROUPNUMB;
    w.GROUPNUMB = g.GROUPNUMB;
    w.STRSORT = g.GROUPCODE;
    w.GROUPCODE = g.GROUPCODE;
    w.GROUPDESC = g.GROUPDESC;
    return tickedIf(stored && storedFor<db::HDATA07D>(context(), g.GROUPNUMB, *category_));
  });
}

bool SelMultipleFeedingGroupsWindow::accepted() {
  return keepCategory<db::HDATA07D>(*this, category_,
                                    {5, 6, 7, "Unable to Delete Feeding Group Category Selection Record",
                                     "Unable to Add Feeding Group Category Selection Record"});
}

// ---- where-is-animal codes -------------------------------------------------------------

SelMultipleWhereIsAnimalWindow::SelMultipleWhereIsAnimalWindow(Context& ctx)
    : TickList(ctx, "SelMultipleWhereIsAnimal", KeyField::GroupNumber) {
  setWindowTitle("Select Multiple Where-is-Animal Options");
  addSource(db::GUSCDE99::def());
  addTab("WIA Code", W9::GROUPCODEK, Locator::Incremental, W9::F_GROUPCODE);
  addTab("WIA Description", W9::GROUPDESCK, Locator::Incremental, W9::F_GROUPDESC);
  group("Where-is-Animal");
  addColumn("Code", W9::F_GROUPCODE, "@s3");
  addColumn("Description", W9::F_GROUPDESC, "@s68");
  group("");
}

bool SelMultipleWhereIsAnimalWindow::buildRows() {
  return rowsFrom<db::GUSCDE99>(
      db::GUSCDE99::CATEGORYUSERCODEK, 1, [](auto& c) { c.CATEGORY = "WIA"; },
      [](const auto& c, auto& w) {
        w.INTNUMB = c.UCNUMBER;
        w.GROUPNUMB = c.UCNUMBER;
        w.STRSORT = c.USERCODE;
        w.GROUPCODE = c.USERCODE;
        w.GROUPDESC = c.UCDESCRIP;
        return Row::Unticked;
      });
}

// ---- health activities -----------------------------------------------------------------

SelMultipleHealthActivityWindow::SelMultipleHealthActivityWindow(Context& ctx, std::string_view category,
                                                                 std::string_view repeatUnits)
    : TickList(ctx, "SelMultipleHealthActivity", KeyField::ActivityCode),
      category_(category.substr(0, 3)),
      units_(repeatUnits) {
  const char* title = "Select Multiple Animal Health Activity records";
  if (sameText(category_, "FER"))
    title = "Select Multiple Fertility Health Activity records";
  else if (sameText(category_, "INO"))
    title = "Select Multiple Inoculation Health Activity records";
  else if (sameText(category_, "MNG"))
    title = "Select Multiple Management Health Activity records";
  else if (sameText(category_, "EDC"))
    title = "Select Multiple Endocrine System Health Activity records";
  setWindowTitle(title);
  setHeadingSortEnabled(false);
  addSource(db::GUAHAC99::def());
  addSource(db::GDSCDE99::def());
  addSource(db::GDSCDE01::def());
  addTab("Activity Code", W9::ACTCODEK, Locator::Entry, W9::F_ACTCODE, "Find by Activity Code .:");
  addTab("Activity Description", W9::ACTDESCK, Locator::Incremental, W9::F_ACTDESC);
  addTab("Category", W9::GROUPDESCK, Locator::Incremental, W9::F_GROUPDESC);
  group("Activity");
  addColumn("Code", W9::F_ACTCODE, "@s6");
  addColumn("Description", W9::F_ACTDESC, "@s68");
  addColumn("Cat", W9::F_GROUPCODE, "@s3");
  group("");
  addColumn("Treatment Group", W9::F_SCDESCRIP, "@s68");
  group("R");
  addColumn("S", W9::F_SPECIES, "@n1");
  addColumn("A", W9::F_REPUNITS, "@s1");
  group("Repeat");
  addColumn("Interval", W9::F_REPINTER, "@n6");
  addColumn("No", W9::F_NOREPEATS, "@n6");
  group("");
}

bool SelMultipleHealthActivityWindow::buildRows() {
  Context& c = context();
  Use<db::GDSCDE99> cats(c);
  Use<db::GDSCDE01> treat(c);
  // Follow-up: every activity by category and code; else the activities of
  // the category's system code.
  const bool followUp = sameText(category_, "FUP");
  const auto ofCategory = [&](auto& a) {
    if (followUp) return;
    cats->clearBuffer();
    cats.rec().CATEGORY = "AHAC";
    cats.rec().BRDCODE = "000";
    cats.rec().SYSCODE = category_;
    if (cats->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) != Level::Benign)
      fatalTableError(c, procedure(), 4, *cats, "Unable to Read Animal Health Activity record");
    a.AHACODE = cats.rec().SCNUMBER;
  };
  return rowsFrom<db::GUAHAC99>(
      db::GUAHAC99::AHACODEACTCODEK, followUp ? 0 : 1, ofCategory, [&](const auto& a, auto& w) {
        if (!repeatUnitIn(a.REPUNITS.view(), units_)) return Row::Skipped;
        w.INTNUMB = a.AHNUMBER;
        w.STRSORT = a.ACTCODE;
        w.ACTCODE = a.ACTCODE;
        w.ACTDESC = a.ACTDESC;
        w.SPECIES = a.SPECIES;
        w.REPUNITS = a.REPUNITS;
        w.REPINTER = a.REPINTER;
        w.NOREPEATS = a.NOREPEATS;
        if (followUp) {
          cats->clearBuffer();
          cats.rec().SCNUMBER = a.AHACODE;
          if (cats->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign)
            fatalTableError(c, procedure(), 5, *cats, "Unable to Read Health Category System Code record");
          w.GROUPCODE = cats.rec().SYSCODE;
          w.GROUPDESC = joined(cats.rec().SYSCODE.view(), a.ACTCODE.view());
        } else {
          w.GROUPCODE = category_;
        }
        if (a.TREATGROUP != 0) {
          treat->clearBuffer();
          treat.rec().SCNUMBER = a.TREATGROUP;
          if (treat->tryFetch(db::GDSCDE01::SCNUMBERK) == Level::Benign) w.SCDESCRIP = treat.rec().SCDESCRIP;
        }
        return Row::Unticked;
      });
}

// ---- user comments ------------------------------------------------------------------------

SelMultipleUserCommentsWindow::SelMultipleUserCommentsWindow(Context& ctx)
    : TickList(ctx, "SelMultipleUserComments", KeyField::ActivityCode) {
  setWindowTitle("Select Multiple User Comment records");
  addSource(db::GUSCDE99::def());
  addTab("Comm Code", W9::ACTCODEK, Locator::Incremental, W9::F_ACTCODE);
  addTab("Comment Description", W9::ACTDESCK, Locator::Incremental, W9::F_ACTDESC);
  group("Comment or Black Mark");
  addColumn("Code", W9::F_ACTCODE, "@s6");
  addColumn("Description", W9::F_ACTDESC, "@s68");
  group("");
}

bool SelMultipleUserCommentsWindow::buildRows() {
  return rowsFrom<db::GUSCDE99>(
      db::GUSCDE99::CATEGORYUSERCODEK, 1, [](auto& c) { c.CATEGORY = "BLK"; },
      [](const auto& c, auto& w) {
        w.INTNUMB = c.UCNUMBER;
        w.STRSORT = joined(c.CATEGORY.view(), c.USERCODE.view());
        w.ACTCODE = c.USERCODE;
        w.ACTDESC = c.UCDESCRIP;
        return Row::Unticked;
      });
}

// ---- system codes ------------------------------------------------------------------------

SelMultipleSystemCodesWindow::SelMultipleSystemCodesWindow(Context& ctx, std::string_view category,
                                                           std::string_view breed)
    : SelMultipleSystemCodesWindow(ctx, "SelMultipleSystemCodes", category, breed) {}

SelMultipleSystemCodesWindow::SelMultipleSystemCodesWindow(Context& ctx, std::string procedure,
                                                           std::string_view category, std::string_view breed)
    : TickList(ctx, std::move(procedure), KeyField::ActivityCode, true),
      category_(category.substr(0, 4)),
      breed_(breed.substr(0, 3)) {
  setWindowTitle(ui::toQ(rtrim(GETSYSTEMCODECATDESCRIPTION(category_))));
  addSource(db::GDSCDE99::def());
  addTab("Code", W9::ACTCODEK, Locator::Incremental, W9::F_ACTCODE);
  addTab("Description", W9::ACTDESCK, Locator::Incremental, W9::F_ACTDESC);
  group("System");
  addColumn("Code", W9::F_ACTCODE, "@s6");
  addColumn("Description", W9::F_ACTDESC, "@s68");
  group("Sel");
  addColumn("Priority", W9::F_SELPRIORITY, "@n5B");
  group("");
}

bool SelMultipleSystemCodesWindow::buildRows() {
  return rowsFrom<db::GDSCDE99>(
      db::GDSCDE99::CATEGORYBREEDSYSCODEK, 2,
      [&](auto& c) {
        c.CATEGORY = category_;
        c.BRDCODE = breed_;
      },
      [&](const auto& c, auto& w) {
        if (!only_.empty() && std::find(only_.begin(), only_.end(), c.SYSCODE.str()) == only_.end())
          return Row::Skipped;
        w.INTNUMB = c.SCNUMBER;
        w.STRSORT = joined(c.CATEGORY.view(), c.SYSCODE.view());
        w.ACTCODE = c.SYSCODE;
        w.ACTDESC = c.SCDESCRIP;
        w.SELPRIORITY = 0;
        return Row::Unticked;
      });
}

SelMultipleVetVisitCodesWindow::SelMultipleVetVisitCodesWindow(Context& ctx)
    : SelMultipleSystemCodesWindow(ctx, "SelMultipleVetVisitCodes", "ATTC", "000") {
  only_ = {"INO", "PPE", "IRC", "NIC", "BOD", "HOD", "2PD", "1PD"};
  setCountPrompt("Records Selected .:");
}

// ---- dispensary items ------------------------------------------------------------------------

SelMultipleDispensaryItemWindow::SelMultipleDispensaryItemWindow(Context& ctx, std::string_view repeatUnits)
    : TickList(ctx, "SelMultipleDispensaryItem", KeyField::DispensaryCode), units_(repeatUnits) {
  setWindowTitle("Select Multiple Dispensary Item records");
  addSource(db::GUDITD99::def());
  addTab("Code", W9::ACTCODEK, Locator::Entry, W9::F_ACTCODE, "Find by Dispensary Item .:");
  addTab("Description", W9::ACTDESCK, Locator::Incremental, W9::F_ACTDESC);
  group("Dispensary Item");
  addColumn("Code", W9::F_DPENCODE, "@s6");
  addColumn("Description", W9::F_DPENDESC, "@s68");
  group("Stock");
  addColumn("Units", W9::F_DPENUNITS, "@n-10.1");
  group("Default");
  addColumn("Dosage", W9::F_DOSAGE, "@n8.1");
  group("Withdrawal");
  addColumn("Milk", W9::F_MLKWDRAW, "@n6");
  addColumn("C", W9::F_MLKWCATEG, "@s1");
  addColumn("R", W9::F_MLKWREGION, "@s1");
  addColumn("Meat", W9::F_MEATWDRAW, "@n6");
  group("Follow-Up Treatments");
  addColumn("Interval", W9::F_REPINTER, "@n6");
  addColumn("U", W9::F_REPUNITS, "@s1");
  addColumn("Number", W9::F_NOREPEATS, "@n6");
  group("");
}

bool SelMultipleDispensaryItemWindow::buildRows() {
  return rowsFrom<db::GUDITD99>(db::GUDITD99::DPENCODEK, [&](const auto& d, auto& w) {
    if (!repeatUnitIn(d.REPUNITS.view(), units_)) return Row::Skipped;
    w.INTNUMB = d.DPENNUMB;
    w.STRSORT = d.DPENCODE;
    w.DPENCODE = d.DPENCODE;
    w.ACTCODE = d.DPENCODE;
    w.DPENDESC = d.DPENDESC;
    w.ACTDESC = d.DPENDESC;
    w.DPENUNITS = d.DPENUNITS;
    w.DOSAGE = d.DOSAGE;
    w.MLKWDRAW = d.MLKWDRAW;
    w.MLKWCATEG = d.MLKWCATEG;
    w.MLKWREGION = d.MLKWREGION;
    w.MEATWDRAW = d.MEATWDRAW;
    w.REPUNITS = d.REPUNITS;
    w.REPINTER = d.REPINTER;
    w.NOREPEATS = d.NOREPEATS;
    return Row::Unticked;
  });
}

// ---- herds -----------------------------------------------------------------------------------

SelMultipleHerdNumbersWindow::SelMultipleHerdNumbersWindow(Context& ctx)
    : TickList(ctx, "SelMultipleHerdNumbers", KeyField::GroupNumber) {
  setWindowTitle("Select Multiple Herd Number records");
  addSource(db::HDATA01A::def());
  addSource(db::GDATA03A::def());
  // The herd number as text: herd 10 comes before herd 9.
  addTab("Herd No", W9::GROUPCODEK, Locator::Incremental, W9::F_GROUPCODE);
  addTab("Herd Name", W9::GROUPDESCK, Locator::Incremental, W9::F_GROUPDESC);
  group("Herd");
  addColumn("No", W9::F_GROUPCODE, "@s8");
  addColumn("Name", W9::F_GROUPDESC, "@s68");
  group("");
}

bool SelMultipleHerdNumbersWindow::opening() {
  bool found = false;
  haltGuard([&] {
    Use<db::GDATA03A> params(context());
    params->set(-1);
    if (params->next() == Level::Benign) {
      systemHerd_ = params.rec().HRDNUMB;
      found = true;
    } else {
      const int code = params->errorCode() == errc::RecordNotAvailable || params->errorCode() == 0
                           ? errc::RecordNotFound
                           : params->errorCode();
      GLOBALERRORHANDLER(context(), procedure(), 4, 1, code, params->displayName(), params->errorText(),
                         "Unable to Read Systema Parameters record");
    }
  });
  return found && TickList::opening();
}

bool SelMultipleHerdNumbersWindow::buildRows() {
  return rowsFrom<db::HDATA01A>(db::HDATA01A::HRDNUMBK, [&](const auto& h, auto& w) {
    char sort[8];
    std::snprintf(sort, sizeof sort, "%04u", static_cast<unsigned>(h.HRDNUMB));
    w.INTNUMB = h.HRDNUMB;
    w.GROUPNUMB = h.HRDNUMB;
    w.STRSORT = sort;
    w.GROUPCODE = std::to_string(h.HRDNUMB);
    w.GROUPDESC = h.HERDNAME;
    return tickedIf(h.HRDNUMB == systemHerd_);
  });
}

// ---- cancellation reasons ----------------------------------------------------------------------

SelMultipleCancellationReasonsWindow::SelMultipleCancellationReasonsWindow(Context& ctx, std::string_view category)
    : TickList(ctx, "SelMultipleCancellationReasons", KeyField::CancellationCode), category_(category.substr(0, 4)) {
  setWindowTitle("Select Multiple Cancellation records");
  addSource(db::GDSCDE99::def());
  addTab("Cancellation Code", W9::CANCODEK, Locator::Incremental, W9::F_CANCODE);
  addTab("Cancellation Description", W9::CANDESCK, Locator::Incremental, W9::F_CANDESC);
  addColumn("Code", W9::F_CANCODE, "@s3");
  addColumn("Cancellation Code Description", W9::F_CANDESC, "@s68");
}

bool SelMultipleCancellationReasonsWindow::buildRows() {
  return rowsFrom<db::GDSCDE99>(
      db::GDSCDE99::CATEGORYBREEDSYSCODEK, 1, [&](auto& c) { c.CATEGORY = category_; },
      [](const auto& c, auto& w) {
        if (c.SYSCODE == "000") return Row::Skipped;
        w.INTNUMB = c.SCNUMBER;
        w.CANNUMB = c.SCNUMBER;
        w.STRSORT = c.SYSCODE;
        w.CANCODE = c.SYSCODE;
        w.CANDESC = c.SCDESCRIP;
        return Row::Unticked;
      });
}

// ---- the calls -------------------------------------------------------------------------------

namespace {

MultipleSelection runTicks(TickList& w) {
  MultipleSelection s;
  s.response = w.run();
  if (s.response == ui::RequestCompleted) s.keys = w.keys();
  return s;
}

}  // namespace

MultipleSelection SelMultipleProductionGroups(Context& ctx, std::optional<std::uint16_t> herd,
                                              std::optional<std::string> category, std::optional<std::string> title) {
  SelMultipleProductionGroupsWindow w(ctx, herd, std::move(category), std::move(title));
  return runTicks(w);
}

MultipleSelection SelMultipleFeedingGroups(Context& ctx, std::optional<std::string> category,
                                           std::optional<std::string> title) {
  SelMultipleFeedingGroupsWindow w(ctx, std::move(category), std::move(title));
  return runTicks(w);
}

MultipleSelection SelMultipleWhereIsAnimal(Context& ctx) {
  SelMultipleWhereIsAnimalWindow w(ctx);
  return runTicks(w);
}

MultipleSelection SelMultipleHealthActivity(Context& ctx, std::string_view category, std::string_view repeatUnits) {
  SelMultipleHealthActivityWindow w(ctx, category, repeatUnits);
  return runTicks(w);
}

MultipleSelection SelMultipleUserComments(Context& ctx) {
  SelMultipleUserCommentsWindow w(ctx);
  return runTicks(w);
}

MultipleSelection SelMultipleSystemCodes(Context& ctx, std::string_view category, std::string_view breed) {
  SelMultipleSystemCodesWindow w(ctx, category, breed);
  return runTicks(w);
}

MultipleSelection SelMultipleDispensaryItem(Context& ctx, std::string_view repeatUnits) {
  SelMultipleDispensaryItemWindow w(ctx, repeatUnits);
  return runTicks(w);
}

MultipleSelection SelMultipleHerdNumbers(Context& ctx) {
  SelMultipleHerdNumbersWindow w(ctx);
  return runTicks(w);
}

MultipleSelection SelMultipleVetVisitCodes(Context& ctx) {
  SelMultipleVetVisitCodesWindow w(ctx);
  return runTicks(w);
}

MultipleSelection SelMultipleCancellationReasons(Context& ctx, std::string_view category) {
  SelMultipleCancellationReasonsWindow w(ctx, category);
  return runTicks(w);
}

}  // namespace kvr::common
