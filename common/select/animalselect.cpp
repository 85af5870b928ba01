#include "common/select/animalselect.h"

#include <QHBoxLayout>
#include <QPalette>

#include <algorithm>

#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "kvr01.h"
#include "tables/ADMAST99.h"
#include "tables/SDATA01A.h"
#include "ui/icons.h"

namespace kvr::common {

using ui::Locator;
using ui::RowView;

namespace {

std::string firstChars(std::string_view text, std::size_t n) {
  const std::size_t first = text.find_first_not_of(' ');
  std::string t = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
  if (t.size() > n) t.resize(n);
  return rtrim(t);
}

// Copies the filter's values into the stored row (items 1..items).
void toRow(const AnimalFilter& f, db::SDATA01A::Record& r, int items) {
  const bool all = items >= 27;
  for (int i = 0; i < (all ? 27 : 26); ++i) r.SELECTED[i] = f.selected[i];
  for (int i = 0; i < 7; ++i) r.STATUS[i] = f.status[i];
  for (int i = 0; i < 3; ++i) r.GROUPS[i] = f.groups[i];
  for (int i = 0; i < (all ? 14 : 13); ++i) r.CODES[i] = f.codes[i];
  for (int i = 0; i < (all ? 5 : 4); ++i) r.BREEDS[i] = firstChars(f.breeds[i], 3);
  r.CATEGORY = firstChars(f.category, 4);
  r.CLSRATING = firstChars(f.clsRating, 6);
}

}  // namespace

std::string filterLogin() {
  return upperText(rtrim(db::runSettings().currentLogin));
}

bool loadStoredAnimalFilter(Context& ctx, std::string_view login, std::string_view listType, AnimalFilter& f,
                            int items) {
  Use<db::SDATA01A> s(ctx);
  const std::string user = upperText(rtrim(login));
  s.rec().FILUSER = user;
  s.rec().FILTYPE = listType;
  if (s->tryFetch(db::SDATA01A::FILUSERTYPEK) != Level::Benign) return false;
  const auto& r = s.rec();
  // A row of another login or type is no row of this one.
  if (!(r.FILUSER == user) || !(r.FILTYPE == rtrim(listType))) return false;
  const bool all = items >= 27;
  for (int i = 0; i < (all ? 27 : 26); ++i) f.selected[i] = r.SELECTED[i];
  for (int i = 0; i < 7; ++i) f.status[i] = r.STATUS[i];
  for (int i = 0; i < 3; ++i) f.groups[i] = r.GROUPS[i];
  for (int i = 0; i < (all ? 14 : 13); ++i) f.codes[i] = r.CODES[i];
  for (int i = 0; i < (all ? 5 : 4); ++i) f.breeds[i] = r.BREEDS[i].str();
  f.category = r.CATEGORY.str();
  f.clsRating = r.CLSRATING.str();
  return true;
}

bool storeAnimalFilter(Context& ctx, std::string_view procedure, std::string_view login, std::string_view listType,
                       const AnimalFilter& f, int items) {
  bool ok = false;
  haltGuard([&] {
    Use<db::SDATA01A> s(ctx);
    const std::string user = upperText(rtrim(login));
    s.rec().FILUSER = user;
    s.rec().FILTYPE = listType;
    const bool found = s->tryFetch(db::SDATA01A::FILUSERTYPEK) == Level::Benign && s.rec().FILUSER == user &&
                       s.rec().FILTYPE == rtrim(listType);
    if (!found) {
      // The row is added with its values in one write.
      s->primeRecord();
      s.rec().FILUSER = user;
      s.rec().FILTYPE = listType;
      toRow(f, s.rec(), items);
      if (s->tryInsert() != Level::Benign) {
        GLOBALERRORHANDLER(ctx, procedure, 1, 1, s->errorCode() ? s->errorCode() : -999, s->displayName(),
                           s->errorText(), "Unable to Add Filter record");
        return;
      }
    } else {
      toRow(f, s.rec(), items);
      if (s->tryUpdate() != Level::Benign) {
        GLOBALERRORHANDLER(ctx, procedure, 2, 1, s->errorCode() ? s->errorCode() : -999, s->displayName(),
                           s->errorText(), "Unable to Update Filter record");
        return;
      }
    }
    ok = true;
  });
  return ok;
}

// ---- the window ----------------------------------------------------------------------------

namespace decl {

const ui::SelectListDecl SelAnimals{
    .procedure = "SelAnimals",
    .table = &db::ADMAST99::def(),
    .title = "Select an Animal record",
    .tabs = {{"Identity &Number", db::ADMAST99::IDENNUMBK, Locator::Entry, db::ADMAST99::F_IDENNUMB,
              "Find by Identity Number .:"},
             {"&Animals Name", db::ADMAST99::NAMENAMEEXTK, Locator::Entry, db::ADMAST99::F_NAME, "Find by Name .:"},
             {"Category", db::ADMAST99::CATEGORYK, Locator::Entry, db::ADMAST99::F_CATEGORY, "Find by Category .:"},
             {"Rating", db::ADMAST99::CLSRATINGK, Locator::Entry, db::ADMAST99::F_CLSRATING,
              "Find by Classification Rating .:"}},
    .columns = {{"Hrd", db::ADMAST99::F_HRDNUMB, "@n6"},
                {"Identity Number", db::ADMAST99::F_IDENNUMB, "@s14"},
                {"Name", db::ADMAST99::F_NAME, "@s30"},
                {"Birth Date", db::ADMAST99::F_BRTDATE, "@d06B"},
                {"Cat", db::ADMAST99::F_CATEGORY, "@s4"},
                {"Rating", db::ADMAST99::F_CLSRATING, "@s6"}},
    .tip = "Browsing Master Animal Records",
};

}  // namespace decl

AnimalFilterTabs::AnimalFilterTabs(ui::Browse& list, QPushButton& button, int items)
    : list_(list), button_(button), items_(items), alias_(&list.model().primary() == &db::ADMAST99::def()) {}

void AnimalFilterTabs::apply(int tab) {
  for (int i = 1; i <= items_; ++i) {
    list_.removeCondition(tab, i);
    if (bound_.selected[i - 1])
      list_.setCondition(tab, i, [this, i](const RowView& v) {
        return animalFilterItem(i, alias_ ? v.rec<db::ADMAST99>() : v.rec<db::ADATA01A>(), bound_);
      });
  }
}

void AnimalFilterTabs::clear(int tab) {
  for (int i = 1; i <= items_; ++i) list_.removeCondition(tab, i);
}

void AnimalFilterTabs::build() {
  on_ = std::any_of(values.selected.begin(), values.selected.begin() + items_, [](std::uint8_t s) { return s != 0; });
  bound_ = values;
  applied_.assign(static_cast<std::size_t>(std::max(list_.tabCount(), 1)), on_ ? false : true);
  const int cur = std::max(list_.currentTab(), 0);
  QFont font = button_.font();
  QPalette pal = button_.palette();
  if (on_) {
    button_.setText("Filtered");
    font.setUnderline(true);
    pal.setColor(QPalette::ButtonText, Qt::red);
    apply(cur);
    applied_[cur] = true;
  } else {
    button_.setText("Set Filter");
    font.setUnderline(false);
    font.setWeight(QFont::Normal);
    pal = QPalette();
    clear(cur);
    applied_[cur] = false;
  }
  button_.setFont(font);
  button_.setPalette(pal);
}

void AnimalFilterTabs::tabChanged(int tab) {
  if (tab < 0 || tab >= static_cast<int>(applied_.size())) return;
  // A filter accepted on another tab comes to this tab's order when it is
  // first shown.
  if (on_ && !applied_[tab]) {
    apply(tab);
    applied_[tab] = true;
    list_.goFirst();
  } else if (!on_ && applied_[tab]) {
    clear(tab);
    applied_[tab] = false;
    list_.goFirst();
  }
}

SelAnimalsWindow::SelAnimalsWindow(Context& ctx, std::string_view listType)
    : SelectList(ctx, decl::SelAnimals),
      type_(rtrim(listType)),
      filterBtn_(new QPushButton("Set Filter", this)),
      filter_(*this, *filterBtn_, 26) {
  filterBtn_->setToolTip("Filter the Master Animal records");
  filterBtn_->setIcon(ui::icon("Filter.Ico"));
  filterBtn_->setAutoDefault(false);
  buttonRow()->insertWidget(buttonRow()->indexOf(cancelButton()), filterBtn_);
  connect(filterBtn_, &QPushButton::clicked, this, [this] { setAnimalFilter(); });
}

bool SelAnimalsWindow::storedType() const {
  return type_ == "G" || type_ == "F" || type_ == "M";
}

bool SelAnimalsWindow::opening() {
  if (!SelectList::opening()) return false;
  filter_.values = AnimalFilter();
  if (storedType()) {
    loadStoredAnimalFilter(context(), filterLogin(), type_, filter_.values, 26);
    filter_.build();
  }
  return true;
}

void SelAnimalsWindow::tabChanged(int tab) {
  filter_.tabChanged(tab);
}

void SelAnimalsWindow::setAnimalFilter() {
  AnimalFilter edited = filter_.values;
  if (SelAnimalFilters(context(), edited) != 0) {
    filter_.values = edited;
    if (storedType() && !storeAnimalFilter(context(), "SelAnimals", filterLogin(), type_, filter_.values, 26)) {
      finish(ui::RequestCancelled);
      return;
    }
    filter_.build();
  }
  // Read again, keeping the highlighted animal when it still passes.
  refresh();
  list().setFocus();
}

std::optional<db::ADATA01A::Record> SelAnimals(Context& ctx, std::string_view listType) {
  SelAnimalsWindow w(ctx, listType);
  return ui::chosen<db::ADMAST99>(ctx, w);
}

// ---- the procedure --------------------------------------------------------------

namespace {
const LibraryProcedure procedure =
    modalProcedure(decl::SelAnimals, [](Context& c, const ProcedureCall& a) { SelAnimals(c, a.arg(0)); });
}  // namespace

}  // namespace kvr::common
