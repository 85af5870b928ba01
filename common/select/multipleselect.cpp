#include "common/select/multipleselect.h"

#include <algorithm>
#include <cstdio>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/worktables.h"
#include "table/copyfields.h"
#include "table/range.h"
#include "core/text.h"
#include "tables/GDATA03A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GUDITD99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"
#include "tables/HDHBRB99.h"
#include "tables/WRKTAB09.h"
#include "ui/qtext.h"

namespace kvr::common {

using ui::Locator;
using W9 = db::WRKTAB09;

namespace {

constexpr Locator kIncremental = Locator::Incremental;

// The work table's ticks, with the row's key field (0 or blank: not ticked
// one by one) and priorities in tick order. The group, where-is-animal and
// herd lists hand back the group number (the same value as the internal
// number), the others the internal number.
ui::MultiSelect::Spec ticksBy(int keyField, bool priorities = false) {
  ui::MultiSelect::Spec s;
  s.table = &W9::def();
  s.selectedField = W9::F_SELECTED;
  s.selectedKey = W9::SELECTEDK;
  s.keyField = keyField;
  if (priorities) {
    s.priorityField = W9::F_SELPRIORITY;
    s.priorityKey = W9::SELPRIORITYK;
  }
  s.resultField = keyField == W9::F_GROUPNUMB ? W9::F_GROUPNUMB : W9::F_INTNUMB;
  return s;
}

// What a source record gives the list.
enum class Row { Unticked, Ticked, Skipped };
Row tickedIf(bool ticked) {
  return ticked ? Row::Ticked : Row::Unticked;
}

// The list whose rows are being built, and its scope.
struct Build {
  ui::MultiSelect& list;
  const ui::Scope& scope;
  Context& context() const { return list.context(); }
  std::string at(std::size_t i) const { return i < scope.size() ? scope[i] : std::string(); }
};

// Adds the row in WRKTAB09's buffer, ticked or not (a failure halts).
void addRow(ui::MultiSelect& list, bool ticked) {
  FileManager& w = list.rows();
  w.setFieldText(W9::F_SELECTED, ticked ? "1" : "0");
  if (w.tryInsert() != Level::Benign)
    fatalTableError(list.context(), list.procedure(), 3, w, "Unable to Add Work Table record");
}

// The rows of a list from the records of source table T, read by `key`:
// `fix` sets the first `parts` components of the key (a range; 0 reads the
// whole table), then `fill` fills a primed row of WRKTAB09 from each record
// and says whether the row is listed and whether it is ticked in advance. A
// failure (of adding a row, or one that `fix` or `fill` reports) halts and
// answers false.
template <class T, class Fix, class Fill>
auto rowsFrom(int key, int parts, Fix fix, Fill fill) {
  return [=](ui::MultiSelect& list, const ui::Scope& scope) {
    return haltGuard([&] {
      const Build b{list, scope};
      Use<T> source(list.context());
      auto& w = static_cast<Access<W9>&>(list.rows());
      source->clearBuffer();
      fix(source.rec(), b);
      if (parts > 0)
        source->setRange(key, parts);
      else
        source->set(key);
      while (source->next() == Level::Benign) {
        w.primeRecord();
        const Row r = fill(std::as_const(source.rec()), w.rec, b);
        if (r != Row::Skipped) addRow(list, r == Row::Ticked);
      }
    });
  };
}
template <class T, class Fill>
auto rowsFrom(int key, Fill fill) {
  return rowsFrom<T>(
      key, 0, [](auto&, const Build&) {}, fill);
}

// "category - code", each clipped.
std::string joined(std::string_view a, std::string_view b) {
  return rtrim(a) + " - " + rtrim(b);
}

// The title a call passed as the scope's text `at` (an empty one is empty),
// else `title`.
auto titleAt(std::size_t at, const char* title) {
  return [at, title](const ui::Scope& s) { return ui::toQ(s.size() > at ? rtrim(s[at]) : std::string(title)); };
}

// ---- the group lists ------------------------------------------------------------------

// Whether a category code is one whose selections are kept.
bool storable(std::string_view category) {
  return !category.empty() && (category[0] == '$' || category[0] == '#');
}

// Whether the category selection table holds (group, the scope's category at 1).
template <class T>
bool storedFor(const Build& b, std::uint32_t group, std::size_t at) {
  const std::string category = b.at(at);
  if (!storable(category)) return false;
  Use<T> c(b.context());
  c.rec().GROUPNUMB = group;
  c.rec().MODGRPCAT = category;
  return c->tryFetch(T::GROUPNUMBMODGRPCATK) == Level::Benign;
}

struct StoreNumbers {
  std::uint16_t begin, remove, add;
  const char* removeMessage;
  const char* addMessage;
};

// OK in a group list: when the category (the scope's text `at`) is one whose
// selections are kept, its records become the ticked groups, in one
// transaction. A halt ends the window.
template <class T>
auto keepCategory(std::size_t at, StoreNumbers n) {
  return [at, n](ui::MultiSelect& list, const ui::Scope& scope) {
    const std::string category = at < scope.size() ? scope[at] : std::string();
    if (!storable(category)) return true;
    Context& ctx = list.context();
    const std::string procedure = list.procedure();
    bool ok = false;
    const bool done = haltGuard([&] {
      Use<T> fm(ctx);
      if (!fm.opened()) return;
      WriteTransaction tx(ctx, procedure, T::label);
      if (!tx.begin(n.begin, "The groups of the category were not stored.")) return;
      fm->clearBuffer();
      for ([[maybe_unused]] auto& r : range(*fm, T::MODGRPCATK, category))
        if (fm->tryDeleteRecord() != Level::Benign) fatalTableError(ctx, procedure, n.remove, *fm, n.removeMessage);
      for (std::int64_t g : list.result()) {
        fm->primeRecord();
        fm.rec().GROUPNUMB = static_cast<std::uint32_t>(g);
        fm.rec().MODGRPCAT = category;
        if (fm->tryInsert() != Level::Benign) fatalTableError(ctx, procedure, n.add, *fm, n.addMessage);
      }
      tx.commit(n.begin);
      ok = true;
    });
    if (!done) list.finish(ui::RequestCancelled);
    return done && ok;
  };
}

// Whether a production group is the steam-up group (of heifers or of cows) of
// the herd's breeds (herd 0: of any herd), for the category "DTS".
bool steamUp(const Build& b, std::uint32_t group) {
  if (b.at(0).empty() || !sameText(b.at(1), "DTS")) return false;
  Use<db::HDHBRB99> hb(b.context());
  const auto herd = static_cast<std::uint16_t>(std::stoul(b.at(0)));
  for (int key : {db::HDHBRB99::SPGNUMBK, db::HDHBRB99::HSPGNUMBK}) {
    hb->clearBuffer();
    for (auto& r : range(*hb, key, group))
      if (herd == 0 || r.HRDNUMB == herd) return true;
  }
  return false;
}

// Ticks the groups milked (or not), with the button's failure numbers.
ui::ButtonDecl milkingsButton(const char* text, const char* tip, bool milked, std::uint16_t number) {
  return {text, tip, "Check.Ico",
          [milked, number](ui::Browse& window) {
            if (auto* list = dynamic_cast<TickList*>(&window)) list->setRuleFailureNumbers(number, number + 1);
            static_cast<ui::MultiSelect&>(window).setTicks(
                [milked](const FileManager& f) { return (f.fieldText(W9::F_MILKINGS) != "0") == milked; });
          },
          0};
}

template <class G>
void groupRow(const G& g, W9::Record& w) {
  w.INTNUMB = g.GROUPNUMB;
  w.GROUPNUMB = g.GROUPNUMB;
  w.STRSORT = g.GROUPCODE;
  w.GROUPCODE = g.GROUPCODE;
  w.GROUPDESC = g.GROUPDESC;
}

std::vector<ui::TabDecl> groupTabs(const char* code, const char* description) {
  return {{code, W9::GROUPCODEK, kIncremental, W9::F_GROUPCODE},
          {description, W9::GROUPDESCK, kIncremental, W9::F_GROUPDESC}};
}
std::vector<ui::TabDecl> codeTabs(const char* code, const char* description) {
  return {{code, W9::ACTCODEK, kIncremental, W9::F_ACTCODE}, {description, W9::ACTDESCK, kIncremental, W9::F_ACTDESC}};
}

// ---- the health activities ---------------------------------------------------------------

const char* healthActivityTitle(const ui::Scope& s) {
  const std::string category = s.at(0);
  if (sameText(category, "FER")) return "Select Multiple Fertility Health Activity records";
  if (sameText(category, "INO")) return "Select Multiple Inoculation Health Activity records";
  if (sameText(category, "MNG")) return "Select Multiple Management Health Activity records";
  if (sameText(category, "EDC")) return "Select Multiple Endocrine System Health Activity records";
  return "Select Multiple Animal Health Activity records";
}

// Follow-up ("FUP"): every activity by category and code; else the
// activities of the category's system code.
bool healthActivityRows(ui::MultiSelect& list, const ui::Scope& scope) {
  const bool followUp = sameText(scope.at(0), "FUP");
  const std::string procedure = list.procedure();
  return rowsFrom<db::GUAHAC99>(
      db::GUAHAC99::AHACODEACTCODEK, followUp ? 0 : 1,
      [&](auto& a, const Build& b) {
        if (followUp) return;
        Use<db::GDSCDE99> cats(b.context());
        cats->clearBuffer();
        cats.rec().CATEGORY = "AHAC";
        cats.rec().BRDCODE = "000";
        cats.rec().SYSCODE = b.at(0);
        mustFetch(*cats, db::GDSCDE99::CATEGORYBREEDSYSCODEK, procedure, 4,
                  "Unable to Read Animal Health Activity record");
        a.AHACODE = cats.rec().SCNUMBER;
      },
      [&](const auto& a, W9::Record& w, const Build& b) {
        if (!repeatUnitIn(a.REPUNITS.view(), b.at(1))) return Row::Skipped;
        w.INTNUMB = a.AHNUMBER;
        w.STRSORT = a.ACTCODE;
        w.ACTCODE = a.ACTCODE;
        w.ACTDESC = a.ACTDESC;
        w.SPECIES = a.SPECIES;
        w.REPUNITS = a.REPUNITS;
        w.REPINTER = a.REPINTER;
        w.NOREPEATS = a.NOREPEATS;
        w.GROUPCODE = b.at(0);
        if (followUp) {
          Use<db::GDSCDE99> cats(b.context());
          cats->clearBuffer();
          cats.rec().SCNUMBER = a.AHACODE;
          mustFetch(*cats, db::GDSCDE99::SCNUMBERK, procedure, 5, "Unable to Read Health Category System Code record");
          w.GROUPCODE = cats.rec().SYSCODE;
          w.GROUPDESC = joined(cats.rec().SYSCODE.view(), a.ACTCODE.view());
        }
        if (a.TREATGROUP != 0) {
          Use<db::GDSCDE01> treat(b.context());
          treat->clearBuffer();
          treat.rec().SCNUMBER = a.TREATGROUP;
          if (treat->tryFetch(db::GDSCDE01::SCNUMBERK) == Level::Benign) w.SCDESCRIP = treat.rec().SCDESCRIP;
        }
        return Row::Unticked;
      })(list, scope);
}

// ---- system codes ------------------------------------------------------------------------

// The codes of the scope's category and breed (only those named, when any).
auto systemCodeRows(std::vector<std::string> only = {}) {
  return rowsFrom<db::GDSCDE99>(
      db::GDSCDE99::CATEGORYBREEDSYSCODEK, 2,
      [](auto& c, const Build& b) {
        c.CATEGORY = b.at(0);
        c.BRDCODE = b.at(1);
      },
      [only](const auto& c, W9::Record& w, const Build&) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.SYSCODE.str()) == only.end()) return Row::Skipped;
        w.INTNUMB = c.SCNUMBER;
        w.STRSORT = joined(c.CATEGORY.view(), c.SYSCODE.view());
        w.ACTCODE = c.SYSCODE;
        w.ACTDESC = c.SCDESCRIP;
        w.SELPRIORITY = 0;
        return Row::Unticked;
      });
}

const std::vector<ui::ColumnDecl> kSystemCodeColumns = {
    {"Code", W9::F_ACTCODE, "@s6"}, {"Description", W9::F_ACTDESC, "@s68"}, {"Priority", W9::F_SELPRIORITY, "@n5B"}};
const std::vector<ui::GroupDecl> kSystemCodeGroups = {{"System", 0, 2}, {"Sel", 2, 1}};

// The user codes of a category.
template <class Fill>
auto userCodeRows(const char* category, Fill fill) {
  return rowsFrom<db::GUSCDE99>(
      db::GUSCDE99::CATEGORYUSERCODEK, 1, [category](auto& c, const Build&) { c.CATEGORY = category; }, fill);
}

// The herd of this installation, from the system parameters.
std::uint16_t systemHerd(const Build& b) {
  Use<db::GDATA03A> params(b.context());
  params->set(-1);
  if (params->next() != Level::Benign) {
    const int code = params->errorCode() == errc::RecordNotAvailable || params->errorCode() == 0 ? errc::RecordNotFound
                                                                                                 : params->errorCode();
    GLOBALERRORHANDLER(b.context(), b.list.procedure(), 4, 1, code, params->displayName(), params->errorText(),
                       "Unable to Read Systema Parameters record");
  }
  return params.rec().HRDNUMB;
}

}  // namespace

bool repeatUnitIn(std::string_view unit, std::string_view set) {
  const char u = unit.empty() ? ' ' : unit.front();
  return set.find(u) != std::string_view::npos;
}

// ---- the declarations ----------------------------------------------------------------

namespace decl {

const ui::TickListDecl SelMultipleProductionGroups{
    .procedure = "SelMultipleProductionGroups",
    .table = &W9::def(),
    .titleOf = titleAt(2, "Select Multiple Production Group records"),
    .tabs = groupTabs("Group Code", "Production Group Description"),
    .columns = {{"Grp Code", W9::F_GROUPCODE, "@s8"},
                {"M/D", W9::F_MILKINGS, "@n1"},
                {"Production Group Description", W9::F_GROUPDESC, "@s68"}},
    .tables = {&db::HDGRTP99::def(), &db::HDHBRB99::def(), &db::HDATA06D::def()},
    .buttons = {milkingsButton("Select Lact Groups", "Select All the Lactating Animal Groups", true, 4),
                milkingsButton("Select Dry Groups", "Selecet All the Non-Lactating Animal Groups", false, 6)},
    .ticks = ticksBy(W9::F_GROUPNUMB),
    .rows =
        rowsFrom<db::HDGRTP99>(db::HDGRTP99::GROUPNUMBK,
                               [](const auto& g, W9::Record& w, const Build& b) {
                                 groupRow(g, w);
                                 w.MILKINGS = g.MILKINGS;
                                 return tickedIf(steamUp(b, g.GROUPNUMB) || storedFor<db::HDATA06D>(b, g.GROUPNUMB, 1));
                               }),
    .accepted =
        keepCategory<db::HDATA06D>(1, {14, 15, 17, "Unable to Delete Production Group Category Selection Record",
                                       "Unable to Add Production Group Category Selection Record"}),
};

const ui::TickListDecl SelMultipleFeedingGroups{
    .procedure = "SelMultipleFeedingGroups",
    .table = &W9::def(),
    .titleOf = titleAt(1, "Select Multiple Feeding Group records"),
    .tabs = groupTabs("Group Code", "Feeding Group Description"),
    .columns = {{"Grp Code", W9::F_GROUPCODE, "@s8"}, {"Feeding Group Description", W9::F_GROUPDESC, "@s68"}},
    .tables = {&db::HDGRTF99::def(), &db::HDATA07D::def()},
    .ticks = ticksBy(W9::F_GROUPNUMB),
    .countPrompt = "Records Selected .:",
    .rows = rowsFrom<db::HDGRTF99>(db::HDGRTF99::GROUPNUMBK,
                                   [](const auto& g, W9::Record& w, const Build& b) {
                                     groupRow(g, w);
                                     return tickedIf(storedFor<db::HDATA07D>(b, g.GROUPNUMB, 0));
                                   }),
    .accepted = keepCategory<db::HDATA07D>(0, {5, 6, 7, "Unable to Delete Feeding Group Category Selection Record",
                                               "Unable to Add Feeding Group Category Selection Record"}),
};

const ui::TickListDecl SelMultipleWhereIsAnimal{
    .procedure = "SelMultipleWhereIsAnimal",
    .table = &W9::def(),
    .title = "Select Multiple Where-is-Animal Options",
    .tabs = groupTabs("WIA Code", "WIA Description"),
    .columns = {{"Code", W9::F_GROUPCODE, "@s3"}, {"Description", W9::F_GROUPDESC, "@s68"}},
    .groups = {{"Where-is-Animal", 0, 2}},
    .tables = {&db::GUSCDE99::def()},
    .ticks = ticksBy(W9::F_GROUPNUMB),
    .rows = userCodeRows("WIA",
                         [](const auto& c, W9::Record& w, const Build&) {
                           w.INTNUMB = c.UCNUMBER;
                           w.GROUPNUMB = c.UCNUMBER;
                           w.STRSORT = c.USERCODE;
                           w.GROUPCODE = c.USERCODE;
                           w.GROUPDESC = c.UCDESCRIP;
                           return Row::Unticked;
                         }),
};

const ui::TickListDecl SelMultipleHealthActivity{
    .procedure = "SelMultipleHealthActivity",
    .table = &W9::def(),
    .titleOf = [](const ui::Scope& s) { return QString(healthActivityTitle(s)); },
    .tabs = {{"Activity Code", W9::ACTCODEK, Locator::Entry, W9::F_ACTCODE, "Find by Activity Code .:"},
             {"Activity Description", W9::ACTDESCK, kIncremental, W9::F_ACTDESC},
             {"Category", W9::GROUPDESCK, kIncremental, W9::F_GROUPDESC}},
    .columns = {{"Code", W9::F_ACTCODE, "@s6"},
                {"Description", W9::F_ACTDESC, "@s68"},
                {"Cat", W9::F_GROUPCODE, "@s3"},
                {"Treatment Group", W9::F_SCDESCRIP, "@s68"},
                {"S", W9::F_SPECIES, "@n1"},
                {"A", W9::F_REPUNITS, "@s1"},
                {"Interval", W9::F_REPINTER, "@n6"},
                {"No", W9::F_NOREPEATS, "@n6"}},
    .groups = {{"Activity", 0, 3}, {"R", 4, 2}, {"Repeat", 6, 2}},
    .tables = {&db::GUAHAC99::def(), &db::GDSCDE99::def(), &db::GDSCDE01::def()},
    .headingSort = false,
    .ticks = ticksBy(W9::F_ACTCODE),
    .rows = healthActivityRows,
};

const ui::TickListDecl SelMultipleUserComments{
    .procedure = "SelMultipleUserComments",
    .table = &W9::def(),
    .title = "Select Multiple User Comment records",
    .tabs = codeTabs("Comm Code", "Comment Description"),
    .columns = {{"Code", W9::F_ACTCODE, "@s6"}, {"Description", W9::F_ACTDESC, "@s68"}},
    .groups = {{"Comment or Black Mark", 0, 2}},
    .tables = {&db::GUSCDE99::def()},
    .ticks = ticksBy(W9::F_ACTCODE),
    .rows = userCodeRows("BLK",
                         [](const auto& c, W9::Record& w, const Build&) {
                           w.INTNUMB = c.UCNUMBER;
                           w.STRSORT = joined(c.CATEGORY.view(), c.USERCODE.view());
                           w.ACTCODE = c.USERCODE;
                           w.ACTDESC = c.UCDESCRIP;
                           return Row::Unticked;
                         }),
};

const ui::TickListDecl SelMultipleSystemCodes{
    .procedure = "SelMultipleSystemCodes",
    .table = &W9::def(),
    .titleOf = [](const ui::Scope& s) { return ui::toQ(rtrim(GETSYSTEMCODECATDESCRIPTION(s.at(0)))); },
    .tabs = codeTabs("Code", "Description"),
    .columns = kSystemCodeColumns,
    .groups = kSystemCodeGroups,
    .tables = {&db::GDSCDE99::def()},
    .ticks = ticksBy(W9::F_ACTCODE, true),
    .rows = systemCodeRows(),
};

// The attention codes of a vet visit.
const ui::TickListDecl SelMultipleVetVisitCodes{
    .procedure = "SelMultipleVetVisitCodes",
    .table = &W9::def(),
    .titleOf = SelMultipleSystemCodes.titleOf,
    .tabs = codeTabs("Code", "Description"),
    .columns = kSystemCodeColumns,
    .groups = kSystemCodeGroups,
    .tables = {&db::GDSCDE99::def()},
    .ticks = ticksBy(W9::F_ACTCODE, true),
    .countPrompt = "Records Selected .:",
    .rows = systemCodeRows({"INO", "PPE", "IRC", "NIC", "BOD", "HOD", "2PD", "1PD"}),
};

const ui::TickListDecl SelMultipleDispensaryItem{
    .procedure = "SelMultipleDispensaryItem",
    .table = &W9::def(),
    .title = "Select Multiple Dispensary Item records",
    .tabs = {{"Code", W9::ACTCODEK, Locator::Entry, W9::F_ACTCODE, "Find by Dispensary Item .:"},
             {"Description", W9::ACTDESCK, kIncremental, W9::F_ACTDESC}},
    .columns = {{"Code", W9::F_DPENCODE, "@s6"},
                {"Description", W9::F_DPENDESC, "@s68"},
                {"Units", W9::F_DPENUNITS, "@n-10.1"},
                {"Dosage", W9::F_DOSAGE, "@n8.1"},
                {"Milk", W9::F_MLKWDRAW, "@n6"},
                {"C", W9::F_MLKWCATEG, "@s1"},
                {"R", W9::F_MLKWREGION, "@s1"},
                {"Meat", W9::F_MEATWDRAW, "@n6"},
                {"Interval", W9::F_REPINTER, "@n6"},
                {"U", W9::F_REPUNITS, "@s1"},
                {"Number", W9::F_NOREPEATS, "@n6"}},
    .groups = {{"Dispensary Item", 0, 2},
               {"Stock", 2, 1},
               {"Default", 3, 1},
               {"Withdrawal", 4, 4},
               {"Follow-Up Treatments", 8, 3}},
    .tables = {&db::GUDITD99::def()},
    .ticks = ticksBy(W9::F_DPENCODE),
    .rows = rowsFrom<db::GUDITD99>(db::GUDITD99::DPENCODEK,
                                   [](const auto& d, W9::Record& w, const Build& b) {
                                     if (!repeatUnitIn(d.REPUNITS.view(), b.at(0))) return Row::Skipped;
                                     copySameNamedFields(db::GUDITD99::def(), &d, W9::def(), &w);
                                     w.INTNUMB = d.DPENNUMB;
                                     w.STRSORT = d.DPENCODE;
                                     w.ACTCODE = d.DPENCODE;
                                     w.ACTDESC = d.DPENDESC;
                                     return Row::Unticked;
                                   }),
};

const ui::TickListDecl SelMultipleHerdNumbers{
    .procedure = "SelMultipleHerdNumbers",
    .table = &W9::def(),
    .title = "Select Multiple Herd Number records",
    // The herd number as text: herd 10 comes before herd 9.
    .tabs = groupTabs("Herd No", "Herd Name"),
    .columns = {{"No", W9::F_GROUPCODE, "@s8"}, {"Name", W9::F_GROUPDESC, "@s68"}},
    .groups = {{"Herd", 0, 2}},
    .tables = {&db::HDATA01A::def(), &db::GDATA03A::def()},
    .ticks = ticksBy(W9::F_GROUPNUMB),
    .rows =
        [](ui::MultiSelect& list, const ui::Scope& scope) {
          std::uint16_t herd = 0;
          return haltGuard([&] {
                   herd = systemHerd({list, scope});
                 }) &&
                 rowsFrom<db::HDATA01A>(db::HDATA01A::HRDNUMBK, [herd](const auto& h, W9::Record& w, const Build&) {
                   char sort[8];
                   std::snprintf(sort, sizeof sort, "%04u", static_cast<unsigned>(h.HRDNUMB));
                   w.INTNUMB = h.HRDNUMB;
                   w.GROUPNUMB = h.HRDNUMB;
                   w.STRSORT = sort;
                   w.GROUPCODE = std::to_string(h.HRDNUMB);
                   w.GROUPDESC = h.HERDNAME;
                   return tickedIf(h.HRDNUMB == herd);
                 })(list, scope);
        },
};

const ui::TickListDecl SelMultipleCancellationReasons{
    .procedure = "SelMultipleCancellationReasons",
    .table = &W9::def(),
    .title = "Select Multiple Cancellation records",
    .tabs = {{"Cancellation Code", W9::CANCODEK, kIncremental, W9::F_CANCODE},
             {"Cancellation Description", W9::CANDESCK, kIncremental, W9::F_CANDESC}},
    .columns = {{"Code", W9::F_CANCODE, "@s3"}, {"Cancellation Code Description", W9::F_CANDESC, "@s68"}},
    .tables = {&db::GDSCDE99::def()},
    .ticks = ticksBy(W9::F_CANCODE),
    .rows = rowsFrom<db::GDSCDE99>(
        db::GDSCDE99::CATEGORYBREEDSYSCODEK, 1, [](auto& c, const Build& b) { c.CATEGORY = b.at(0); },
        [](const auto& c, W9::Record& w, const Build&) {
          if (c.SYSCODE == "000") return Row::Skipped;
          w.INTNUMB = c.SCNUMBER;
          w.CANNUMB = c.SCNUMBER;
          w.STRSORT = c.SYSCODE;
          w.CANCODE = c.SYSCODE;
          w.CANDESC = c.SCDESCRIP;
          return Row::Unticked;
        }),
};

}  // namespace decl

// ---- the tick list --------------------------------------------------------------------

TickList::TickList(Context& ctx, const ui::TickListDecl& decl, const ui::Scope& scope)
    : ui::TickList(ctx, decl, scope) {}

bool TickList::opening() {
  // The list starts from an emptied work table (the framework then builds
  // the rows in a transaction of their own).
  bool ok = false;
  if (!haltGuard([&] { ok = EMPTYWORKTABLE09(context(), procedure()) && ui::TickList::opening(); })) ok = false;
  return ok;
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

std::vector<std::uint32_t> TickList::keys() const {
  std::vector<std::uint32_t> k;
  for (std::int64_t v : result()) k.push_back(static_cast<std::uint32_t>(v));
  return k;
}

MultipleSelection tickRows(Context& ctx, const ui::TickListDecl& decl, const ui::Scope& scope) {
  TickList w(ctx, decl, scope);
  MultipleSelection s;
  s.response = w.run();
  if (s.response == ui::RequestCompleted) s.keys = w.keys();
  return s;
}

// ---- the calls -------------------------------------------------------------------------------

MultipleSelection SelMultipleProductionGroups(Context& ctx, std::optional<std::uint16_t> herd,
                                              std::optional<std::string> category, std::optional<std::string> title) {
  ui::Scope scope{herd ? std::to_string(*herd) : std::string(), category ? category->substr(0, 3) : std::string()};
  if (title) scope.push_back(*title);
  return tickRows(ctx, decl::SelMultipleProductionGroups, scope);
}

MultipleSelection SelMultipleFeedingGroups(Context& ctx, std::optional<std::string> category,
                                           std::optional<std::string> title) {
  ui::Scope scope{category ? category->substr(0, 3) : std::string()};
  if (title) scope.push_back(*title);
  return tickRows(ctx, decl::SelMultipleFeedingGroups, scope);
}

MultipleSelection SelMultipleWhereIsAnimal(Context& ctx) {
  return tickRows(ctx, decl::SelMultipleWhereIsAnimal);
}

MultipleSelection SelMultipleHealthActivity(Context& ctx, std::string_view category, std::string_view repeatUnits) {
  return tickRows(ctx, decl::SelMultipleHealthActivity, {std::string(category.substr(0, 3)), std::string(repeatUnits)});
}

MultipleSelection SelMultipleUserComments(Context& ctx) {
  return tickRows(ctx, decl::SelMultipleUserComments);
}

MultipleSelection SelMultipleSystemCodes(Context& ctx, std::string_view category, std::string_view breed) {
  return tickRows(ctx, decl::SelMultipleSystemCodes,
                  {std::string(category.substr(0, 4)), std::string(breed.substr(0, 3))});
}

MultipleSelection SelMultipleDispensaryItem(Context& ctx, std::string_view repeatUnits) {
  return tickRows(ctx, decl::SelMultipleDispensaryItem, {std::string(repeatUnits)});
}

MultipleSelection SelMultipleHerdNumbers(Context& ctx) {
  return tickRows(ctx, decl::SelMultipleHerdNumbers);
}

MultipleSelection SelMultipleVetVisitCodes(Context& ctx) {
  return tickRows(ctx, decl::SelMultipleVetVisitCodes, {"ATTC", "000"});
}

MultipleSelection SelMultipleCancellationReasons(Context& ctx, std::string_view category) {
  return tickRows(ctx, decl::SelMultipleCancellationReasons, {std::string(category.substr(0, 4))});
}

// ---- the procedures -----------------------------------------------------------

namespace {
// Text argument i when the caller passed it (an omitted one is told apart
// from one passed empty).
std::optional<std::string> given(const ProcedureCall& a, std::size_t i) {
  return i < a.args.size() ? std::optional<std::string>(a.args[i]) : std::nullopt;
}

const LibraryProcedure registration[] = {
    modalProcedure(decl::SelMultipleProductionGroups,
                   [](Context& c, const ProcedureCall& a) {
                     auto herd = a.arg(0).empty() ? std::nullopt : std::optional<std::uint16_t>(a.number(0));
                     SelMultipleProductionGroups(c, herd, given(a, 1), given(a, 2));
                   }),
    modalProcedure(decl::SelMultipleFeedingGroups,
                   [](Context& c, const ProcedureCall& a) { SelMultipleFeedingGroups(c, given(a, 0), given(a, 1)); }),
    modalProcedure(decl::SelMultipleWhereIsAnimal, SelMultipleWhereIsAnimal),
    modalProcedure(decl::SelMultipleHealthActivity,
                   [](Context& c, const ProcedureCall& a) { SelMultipleHealthActivity(c, a.arg(0), a.arg(1)); }),
    modalProcedure(decl::SelMultipleUserComments, SelMultipleUserComments),
    modalProcedure(decl::SelMultipleSystemCodes,
                   [](Context& c, const ProcedureCall& a) { SelMultipleSystemCodes(c, a.arg(0), a.arg(1)); }),
    modalProcedure(decl::SelMultipleDispensaryItem,
                   [](Context& c, const ProcedureCall& a) { SelMultipleDispensaryItem(c, a.arg(0)); }),
    modalProcedure(decl::SelMultipleHerdNumbers, SelMultipleHerdNumbers),
    modalProcedure(decl::SelMultipleVetVisitCodes, SelMultipleVetVisitCodes),
    modalProcedure(decl::SelMultipleCancellationReasons,
                   [](Context& c, const ProcedureCall& a) { SelMultipleCancellationReasons(c, a.arg(0)); }),
};
}  // namespace

}  // namespace kvr::common
