#include "common/select/animalfilter.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

#include "common/select/herdselect.h"
#include "common/select/selectbase.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "core/text.h"
#include "tables/ADCFAM99.h"
#include "tables/GDBCDE99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDATA01A.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"
#include "tables/HDHBRB99.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::common {

using ui::Field;

// ---- the filter's items ---------------------------------------------------------------

namespace {

std::string cut(std::string_view text, std::size_t n) {
  std::string t = rtrim(text);
  if (t.size() > n) t.resize(n);
  return rtrim(t);
}

std::string ltrimCut(std::string_view text, std::size_t n) {
  const std::size_t first = text.find_first_not_of(' ');
  return cut(first == std::string_view::npos ? std::string_view() : text.substr(first), n);
}

}  // namespace

bool animalFilterItem(int item, const db::ADATA01A::Record& a, const AnimalFilter& f) {
  switch (item) {
    case 1:
      return a.HRDNUMB == f.codes[0];
    case 2:
      return a.INHRDSTATUS == f.codes[1];
    case 3:
      return a.WISA == f.codes[2];
    case 4:
      return a.GENDER == f.codes[3];
    case 5:
      return a.REGSTATUS == f.codes[4];
    case 6:
      return a.IDNMETHOD == f.codes[5];
    case 7:
      return a.HBSECTION == f.codes[6];
    case 8:
      return a.COLOUR == f.codes[7];
    case 9:
      return a.COUNTRY == f.codes[8];
    case 10:
      return a.EASEMILK == f.codes[9];
    case 11:
      return a.TEMPERAMENT == f.codes[10];
    case 12:
      return a.PRODNUMB == f.groups[0];
    case 13:
      return a.FEEDNUMB == f.groups[1];
    case 14:
      return a.BRDCODE == cut(f.breeds[3], 3);
    case 15:
      return a.PREGSTATUS == f.status[0];
    case 16:
      return a.LACTSTATUS == f.status[1];
    case 17:
      return a.FERTSTATUS == f.status[2];
    case 18:
      return a.HPSTATUS == f.status[3];
    case 19:
      return a.OMRSTATUS == f.status[4];
    case 20:
      return a.VETSTATUS == f.status[5];
    case 21:
      return a.ACTSTATUS == f.status[6];
    case 22:
      return a.LACTNUMB == f.codes[11];
    case 23:
      return a.CATEGORY == ltrimCut(f.category, 4);
    case 24:
      return a.CLSRATING == ltrimCut(f.clsRating, 6);
    case 25:
      return a.FAMILY == f.groups[2];
    case 26:
      return a.HORNPOLL == f.codes[12];
    case 27:
      return a.EYEPIGMENT == f.codes[13];
    default:
      return true;
  }
}

bool animalPassesFilter(const db::ADATA01A::Record& a, const AnimalFilter& f, int items) {
  for (int i = 1; i <= std::min(items, 27); ++i)
    if (f.selected[i - 1] && !animalFilterItem(i, a, f)) return false;
  return true;
}

void writeBack(const AnimalFilter& from, AnimalFilter& to, const FilterExtent& e) {
  for (std::size_t i = 0; i < std::min<std::size_t>(e.selected, 27); ++i) to.selected[i] = from.selected[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.status, 7); ++i) to.status[i] = from.status[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.codes, 14); ++i) to.codes[i] = from.codes[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.groups, 3); ++i) to.groups[i] = from.groups[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.breeds, 5); ++i) to.breeds[i] = from.breeds[i];
  if (e.texts >= 1) to.category = from.category;
  if (e.texts >= 2) to.clsRating = from.clsRating;
}

// ---- the window ------------------------------------------------------------------------

namespace {

using Kind = SelAnimalFiltersWindow::Kind;

struct ItemDef {
  int number;
  Kind kind;
  const char* label;
  const char* tip;
  const char* category;
  bool blankIs000;
  bool zeroFill;
  int value, breed, description;
  const char* statusText;
};

// In the order of the window.
const ItemDef kItems[] = {
    {1, Kind::Herd, "Herd Number", "Filter on Herd Number", "", false, false, 0, -1, 0, nullptr},
    {14, Kind::Breed, "Breed Code", "Filter on Breed Code", "", false, false, 3, -1, 13, nullptr},
    {2, Kind::SystemCode, "In-Herd Status", "Filter on In-Herd Status", "CANC", true, true, 1, -1, 1, nullptr},
    {3, Kind::UserCode, "Where-is-Animal", "Filter on  Where-is-Animal", "WIA", false, true, 2, -1, 2, nullptr},
    {4, Kind::SystemCode, "Gender", "Filter on Gender Code", "GENC", true, true, 3, -1, 3, nullptr},
    {5, Kind::SystemCode, "Registration Status", "Filter on Registration Status", "REGC", false, true, 4, -1, 4,
     nullptr},
    {6, Kind::SystemCode, "Identiffication Method", "Filter on Identification Method", "IDMC", false, true, 5, 0, 5,
     nullptr},
    {7, Kind::SystemCode, "Herdbook Section", "Filter on Herdbook Section", "HBSC", false, true, 6, 1, 6, nullptr},
    {8, Kind::SystemCode, "Colour", "Filter on Colour Code", "COLC", true, true, 7, 2, 7, nullptr},
    {27, Kind::SystemCode, "Eye Pigmentation", "", "EYEC", true, true, 13, 4, 15, nullptr},
    {9, Kind::SystemCode, "Country", "Filter on Country Code", "CTYC", false, false, 8, -1, 8, nullptr},
    {10, Kind::SystemCode, "Ease of Milk", "Filter on Ease of Milking", "EOMC", false, true, 9, -1, 9, nullptr},
    {11, Kind::SystemCode, "Temperament", "Filter on Temperament", "TEMC", false, true, 10, -1, 10, nullptr},
    {26, Kind::SystemCode, "Horn/Poll", "", "HORC", false, true, 12, -1, 14, nullptr},
    {12, Kind::Group, "Production Group", "Filter on Production Group", "", false, false, 0, -1, 11, nullptr},
    {13, Kind::Group, "Feeding Group", "Filter on Feeding Group", "", false, false, 1, -1, 12, nullptr},
    {15, Kind::Status, "Pregnancy Status", "Filter on Animals Pregnancy Status", "", false, false, 0, -1, -1,
     "Animal's pregnancy status {Marked = Pregnant}"},
    {16, Kind::Status, "Lactation Status", "Filter on Lactation Status", "", false, false, 1, -1, -1,
     "Animal's lactation status {Marked = Lactating}"},
    {17, Kind::Status, "Fertility Status", "Filter on Fertlity Status", "", false, false, 2, -1, -1,
     "Animal's fertility status {Marked = Fertile}"},
    {18, Kind::Status, "High Producer Status", "Filter on High Producer Status", "", false, false, 3, -1, -1,
     "Animal's high producer status {Marked = High Producer}"},
    {19, Kind::Status, "Official Milk Recording Status", "Filter on Official Milk Recording Status", "", false, false,
     4, -1, -1, "Animal's official milk recording status {Marked = Participant}"},
    {20, Kind::Status, "Veterinary Status", "Filter on Veterinary Status", "", false, false, 5, -1, -1,
     "Animal's veterinary status {Marked = Must be seen by Vet}"},
    {21, Kind::Status, "Active Breeding Sire", "", "", false, false, 6, -1, -1,
     "Active Breeding Sire Status {Marked = Active Sire}"},
    {22, Kind::Number, "Lactation Number", "Filter on Lactation Number", "", false, false, 11, -1, -1, nullptr},
    {23, Kind::Text, "Animal Category", "", "", false, false, 0, -1, -1, nullptr},
    {24, Kind::Text, "Classification Rating", "", "", false, false, 1, -1, -1, nullptr},
    {25, Kind::Family, "Cow Family", "", "", false, false, 2, -1, -1, nullptr},
};
constexpr int kGeneralItems = 16;

// The in-herd status codes an in-herd female list cannot filter on.
bool outOfHerdStatus(std::string_view code) {
  for (const char* c : {"002", "011", "012", "013", "014", "015", "020", "999"})
    if (sameText(code, c)) return true;
  return false;
}

}  // namespace

SelAnimalFiltersWindow::SelAnimalFiltersWindow(Context& ctx, const AnimalFilter& filter, std::string_view callerName,
                                               FilterExtent e)
    : Dialog(ctx, "SelAnimalFilters"), caller_(rtrim(callerName)) {
  // The working copy: the caller's elements, the rest 0 or blank.
  for (std::size_t i = 0; i < std::min<std::size_t>(e.selected, 27); ++i) w_.selected[i] = filter.selected[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.status, 7); ++i) w_.status[i] = filter.status[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.codes, 14); ++i) w_.codes[i] = filter.codes[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.groups, 3); ++i) w_.groups[i] = filter.groups[i];
  for (std::size_t i = 0; i < std::min<std::size_t>(e.breeds, 5); ++i) w_.breeds[i] = cut(filter.breeds[i], 3);
  if (e.texts >= 1) w_.category = ltrimCut(filter.category, 4);
  if (e.texts >= 2) w_.clsRating = ltrimCut(filter.clsRating, 6);
  female_ = caller_ == "BrwFemaleRecords";
  male_ = caller_ == "BrwMaleRecords";
  setWindowTitle("Select Master Animal Record Filters");
  setRequiredMessage(false);
  declare();
}

void SelAnimalFiltersWindow::declare() {
  store_.resize(std::size(kItems));
  items_.assign(27, nullptr);

  // The column headings above the sheet.
  auto* headings = new QWidget;
  auto* hl = new QHBoxLayout(headings);
  hl->setContentsMargins(0, 0, 0, 0);
  auto* h1 = new QLabel("Filter Category");
  h1->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral(" Official Milk Recording Status")) + 30);
  hl->addWidget(h1);
  hl->addWidget(new QLabel("Filter Value"));
  hl->addStretch(1);
  addWidget(QString(), headings);

  QWidget* general = nullptr;
  QWidget* status = nullptr;
  for (std::size_t k = 0; k < std::size(kItems); ++k) {
    const ItemDef& d = kItems[k];
    if (k == 0) general = addTab("General");
    if (static_cast<int>(k) == kGeneralItems) status = addTab("Status");
    Item& it = store_[k];
    it.number = d.number;
    it.kind = d.kind;
    it.label = d.label;
    it.tip = d.tip;
    it.category = d.category;
    it.blankIs000 = d.blankIs000;
    it.zeroFill = d.zeroFill;
    it.value = d.value;
    it.breed = d.breed;
    it.description = d.description;
    items_[d.number - 1] = &it;

    Item* ip = &it;
    it.check = &addCheck(ui::toQ(std::string(" ") + d.label), ui::Binding::var(w_.selected[d.number - 1]));
    if (*d.tip) it.check->setTip(d.tip);
    it.check->onAccept([this, ip] { return checked(*ip); });

    if (it.breed >= 0) {
      it.breedEntry = &addEntry(QString(), ui::Binding::var(w_.breeds[it.breed]), "@s3");
      it.breedEntry->setAlwaysAccept(true);
      if (d.number != 27) it.breedEntry->setTip("Breed code");
      it.breedEntry->onAccept([this, ip] { return acceptBreed(*ip, false); });
      it.breedEntry->control()->installEventFilter(this);
      onKey(it.breedEntry->control(), QKeySequence(Qt::Key_F4), [this, ip] {
        if (!ip->breedEntry->readOnly()) {
          if (needHerd(*ip)) return;
          if (auto b = SelHerdBreed(context(), w_.codes[0])) {
            breedOf(*ip) = rtrim(b->BRDCODE.view());
            ip->breedEntry->display();
          }
        }
      });
    }

    switch (d.kind) {
      case Kind::Herd:
        it.entry = &addEntry(QString(), ui::Binding::var(w_.codes[0]), "@n6");
        break;
      case Kind::Breed:
        it.entry = &addEntry(QString(), ui::Binding::var(w_.breeds[3]), "@s3");
        break;
      case Kind::SystemCode:
      case Kind::UserCode:
        it.entry = &addEntry(QString(), ui::Binding::var(codes_[d.number - 1]), "@s3");
        if (d.number != 27) it.entry->setTip("The system code");
        break;
      case Kind::Group:
        it.entry = &addEntry(QString(), ui::Binding::var(codes_[d.number - 1]), "@s8");
        it.entry->setTip("Group identification code");
        break;
      case Kind::Status:
        it.entry = &addCheck(ui::toQ(d.statusText), ui::Binding::var(w_.status[d.value]));
        if (d.number != 21) it.entry->setTip(ui::toQ(d.statusText));
        break;
      case Kind::Number:
        it.entry = &addEntry(QString(), ui::Binding::var(w_.codes[11]), "@n6");
        break;
      case Kind::Text:
        it.entry = d.value == 0 ? &addEntry(QString(), ui::Binding::var(w_.category), "@s4")
                                : &addEntry(QString(), ui::Binding::var(w_.clsRating), "@s6");
        break;
      case Kind::Family:
        it.entry = &addEntry(QString(), ui::Binding::var(family_), "@s25");
        break;
    }
    const bool lookup = d.kind == Kind::Herd || d.kind == Kind::Breed || d.kind == Kind::SystemCode ||
                        d.kind == Kind::UserCode || d.kind == Kind::Group || d.kind == Kind::Family;
    if (lookup) {
      it.entry->setAlwaysAccept(true);
      it.entry->onAccept([this, ip] { return accepted(*ip); });
      onKey(it.entry->control(), QKeySequence(Qt::Key_F4), [this, ip] {
        if (!ip->entry->readOnly()) listed(*ip);
      });
    }
    if (it.description >= 0) {
      it.descField = &addDisplay(QString(), ui::Binding::var(desc_[it.description]), "@s68");
      it.descField->control()->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 34 + 12);
      if (d.kind == Kind::SystemCode && d.number != 27) it.descField->setTip("System code description");
      if (d.kind == Kind::UserCode) it.descField->setTip("System code description");
    }
  }
  std::vector<int> first, second;
  for (std::size_t k = 0; k < std::size(kItems); ++k)
    (static_cast<int>(k) < kGeneralItems ? first : second).push_back(kItems[k].number);
  arrange(general, first);
  arrange(status, second);

  erase_ = addButton(
      "Erase Filter Settings", "Clear the all the Filter settings", [this] { erase(); }, "Erase01.ico");
  okButton()->setText("&Filter");
  okButton()->setToolTip("Accept the Entered Filter Parameters and Apply");
  okButton()->setIcon(ui::icon("Filter.Ico"));
  cancelButton()->setToolTip("Cancel the Filter Selection and Clear Previous Filters");
  addOkStep([this] { return filterChecks(); });
}

// One row per category: its check box, then its value controls.
void SelAnimalFiltersWindow::arrange(QWidget* page, const std::vector<int>& order) {
  auto* form = static_cast<QFormLayout*>(page->layout());
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  int row = 0;
  for (int n : order) {
    Item& it = *items_[n - 1];
    for (Field* f : {it.check, it.breedEntry, it.entry, it.descField})
      if (f) takeFormRow(form, f->row());
    grid->addWidget(it.check->row(), row, 0);
    if (it.breedEntry) grid->addWidget(it.breedEntry->row(), row, 1);
    if (it.kind == Kind::Status) {
      grid->addWidget(it.entry->row(), row, 2, 1, 2);
    } else {
      grid->addWidget(it.entry->row(), row, 2);
      if (it.descField) grid->addWidget(it.descField->row(), row, 3);
    }
    ++row;
  }
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(row, 1);
  form->addRow(box);
}

bool SelAnimalFiltersWindow::opening() {
  for (const TableDef* t : {&db::ADCFAM99::def(), &db::GDSCDE99::def(), &db::GUSCDE99::def()}) {
    if (context().file(*t).open() != Level::Benign) {
      for (const TableDef* o : opened_) context().file(*o).close();
      opened_.clear();
      return false;
    }
    opened_.push_back(t);
  }
  for (Item& it : store_) {
    setActive(it, ticked(it));
    if (ticked(it)) showStored(it);
  }
  // The categories that do not apply to the calling list.
  std::vector<int> off;
  if (female_) off = {4, 21};
  if (male_) off = {4, 10, 12, 15, 16, 18, 19, 22};
  for (int n : off) items_[n - 1]->check->setReadOnly(true);
  return Dialog::opening();
}

bool SelAnimalFiltersWindow::closing(int response) {
  const bool ok = Dialog::closing(response);
  for (const TableDef* o : opened_) context().file(*o).close();
  opened_.clear();
  return ok;
}

bool SelAnimalFiltersWindow::eventFilter(QObject* watched, QEvent* e) {
  // Entering an empty breed entry of a breed-specific code fills it with the
  // breed the filter already names.
  if (e->type() == QEvent::FocusIn) {
    for (Item& it : store_) {
      if (!it.breedEntry || it.breedEntry->control() != watched || it.breedEntry->readOnly()) continue;
      std::string& b = breedOf(it);
      if (rtrim(b).empty() && it.breedEntry->text().trimmed().isEmpty()) {
        std::string fill = rtrim(w_.breeds[3]);
        for (int k : {0, 1, 2, 4})
          if (fill.empty()) fill = rtrim(w_.breeds[k]);
        b = fill;
        it.breedEntry->display();
      }
    }
  }
  return Dialog::eventFilter(watched, e);
}

std::string& SelAnimalFiltersWindow::breedOf(Item& it) { return w_.breeds[it.breed]; }

std::string SelAnimalFiltersWindow::code(int number) const { return rtrim(codes_[number - 1]); }

std::string SelAnimalFiltersWindow::descriptionOf(int number) const {
  const Item& it = *items_[number - 1];
  return it.description >= 0 ? rtrim(desc_[it.description]) : std::string();
}

void SelAnimalFiltersWindow::setActive(Item& it, bool on) {
  if (it.entry) it.entry->setReadOnly(!on);
  if (it.breedEntry) it.breedEntry->setReadOnly(!on);
  if (it.kind == Kind::Herd || it.kind == Kind::Breed) it.entry->setRequired(on);
}

void SelAnimalFiltersWindow::clearItem(Item& it) {
  switch (it.kind) {
    case Kind::Herd:
      w_.codes[0] = 0;
      break;
    case Kind::Breed:
      w_.breeds[3].clear();
      break;
    case Kind::SystemCode:
    case Kind::UserCode:
      w_.codes[it.value] = 0;
      break;
    case Kind::Group:
      w_.groups[it.value] = 0;
      break;
    case Kind::Status:
      w_.status[it.value] = 0;
      break;
    case Kind::Number:
      w_.codes[11] = 0;
      break;
    case Kind::Text:
      (it.value == 0 ? w_.category : w_.clsRating).clear();
      break;
    case Kind::Family:
      w_.groups[2] = 0;
      family_.clear();
      break;
  }
  codes_[it.number - 1].clear();
  if (it.breed >= 0) w_.breeds[it.breed].clear();
  if (it.description >= 0) desc_[it.description].clear();
  for (Field* f : {it.entry, it.breedEntry, it.descField})
    if (f) f->display();
}

void SelAnimalFiltersWindow::showStored(Item& it) {
  Context& c = context();
  switch (it.kind) {
    case Kind::Herd:
      if (w_.codes[0] != 0) {
        Use<db::HDATA01A> h(c);
        h.rec().HRDNUMB = w_.codes[0];
        if (h->tryFetch(db::HDATA01A::HRDNUMBK) == Level::Benign) desc(it) = rtrim(h.rec().HERDNAME.view());
      }
      break;
    case Kind::Breed:
      if (!rtrim(w_.breeds[3]).empty()) {
        Use<db::GDBCDE99> b(c);
        b.rec().BRDCODE = w_.breeds[3];
        if (b->tryFetch(db::GDBCDE99::BRDCODEK) == Level::Benign) desc(it) = rtrim(b.rec().BREEDNAME.view());
      }
      break;
    case Kind::SystemCode:
      if (w_.codes[it.value] != 0) {
        Use<db::GDSCDE99> s(c);
        s.rec().SCNUMBER = w_.codes[it.value];
        if (s->tryFetch(db::GDSCDE99::SCNUMBERK) == Level::Benign) {
          codeText(it) = rtrim(s.rec().SYSCODE.view());
          desc(it) = rtrim(s.rec().SCDESCRIP.view());
        }
      }
      break;
    case Kind::UserCode:
      if (w_.codes[it.value] != 0) {
        Use<db::GUSCDE99> u(c);
        u.rec().UCNUMBER = w_.codes[it.value];
        if (u->tryFetch(db::GUSCDE99::UCNUMBERK) == Level::Benign) {
          codeText(it) = rtrim(u.rec().USERCODE.view());
          desc(it) = rtrim(u.rec().UCDESCRIP.view());
        }
      }
      break;
    case Kind::Group:
      if (w_.groups[it.value] != 0) {
        if (it.value == 0) {
          Use<db::HDGRTP99> g(c);
          g.rec().GROUPNUMB = w_.groups[0];
          if (g->tryFetch(db::HDGRTP99::GROUPNUMBK) == Level::Benign) {
            codeText(it) = rtrim(g.rec().GROUPCODE.view());
            desc(it) = rtrim(g.rec().GROUPDESC.view());
          }
        } else {
          Use<db::HDGRTF99> g(c);
          g.rec().GROUPNUMB = w_.groups[1];
          if (g->tryFetch(db::HDGRTF99::GROUPNUMBK) == Level::Benign) {
            codeText(it) = rtrim(g.rec().GROUPCODE.view());
            desc(it) = rtrim(g.rec().GROUPDESC.view());
          }
        }
      }
      break;
    case Kind::Family:
      if (w_.groups[2] != 0) {
        Use<db::ADCFAM99> f(c);
        f.rec().CFAMNUMB = w_.groups[2];
        if (f->tryFetch(db::ADCFAM99::CFAMNUMBK) == Level::Benign) family_ = rtrim(f.rec().FAMILY.view());
      }
      break;
    default:
      break;
  }
}

// ---- ticking and unticking ---------------------------------------------------------------

bool SelAnimalFiltersWindow::checked(Item& it) {
  if (ticked(it)) {
    setActive(it, true);
    Field* first = it.breedEntry ? it.breedEntry : it.entry;
    select(*first);
  } else {
    clearItem(it);
    setActive(it, false);
  }
  return true;
}

void SelAnimalFiltersWindow::erase() {
  w_.selected.fill(0);
  w_.status.fill(0);
  w_.codes.fill(0);
  w_.groups.fill(0);
  for (auto& b : w_.breeds) b.clear();
  w_.category.clear();
  w_.clsRating.clear();
  for (auto& c : codes_) c.clear();
  for (auto& d : desc_) d.clear();
  family_.clear();
  for (Item& it : store_) setActive(it, false);
  displayAll(true);
}

// The breed entries and the cow family need the herd first: without one, the
// herd category is ticked (as if by the user) and the focus goes there.
bool SelAnimalFiltersWindow::needHerd(Item& it) {
  if (w_.codes[0] != 0) return false;
  Item& herd = *items_[0];
  if (it.kind == Kind::Family) {
    select(*herd.check);
    return true;
  }
  w_.selected[0] = 1;
  herd.check->display();
  setActive(herd, true);
  select(*herd.entry);
  return true;
}

bool SelAnimalFiltersWindow::herdHasBreed(std::string_view breed) {
  Use<db::HDHBRB99> hb(context());
  hb.rec().HRDNUMB = w_.codes[0];
  hb.rec().BRDCODE = breed;
  return hb->tryFetch(db::HDHBRB99::HRDNUMBBRDCODEK) == Level::Benign;
}

// ---- leaving a look-up entry -----------------------------------------------------------------

bool SelAnimalFiltersWindow::accepted(Item& it) {
  switch (it.kind) {
    case Kind::Herd:
      return acceptHerd(it);
    case Kind::Breed:
      return acceptBreed(it, true);
    case Kind::SystemCode:
    case Kind::UserCode:
      return acceptCode(it);
    case Kind::Group:
      return acceptGroup(it);
    case Kind::Family:
      return acceptFamily(it);
    default:
      return true;
  }
}

bool SelAnimalFiltersWindow::acceptHerd(Item& it) {
  if (w_.codes[0] == 0 && !it.entry->required()) return true;
  {
    Use<db::HDATA01A> h(context());
    h.rec().HRDNUMB = w_.codes[0];
    if (h->tryFetch(db::HDATA01A::HRDNUMBK) == Level::Benign) {
      desc(it) = rtrim(h.rec().HERDNAME.view());
      return true;
    }
  }
  if (auto h = SelHerd(context())) {
    w_.codes[0] = h->HRDNUMB;
    desc(it) = rtrim(h->HERDNAME.view());
    return true;
  }
  desc(it).clear();
  it.descField->display();
  return false;
}

bool SelAnimalFiltersWindow::acceptBreed(Item& it, bool breedCodeItem) {
  if (needHerd(it)) return false;
  Field& entry = breedCodeItem ? *it.entry : *it.breedEntry;
  std::string& breed = breedCodeItem ? w_.breeds[3] : breedOf(it);
  if (breedCodeItem) desc(it).clear();
  bool ok = true;
  if (!rtrim(breed).empty() || entry.required()) {
    if (!herdHasBreed(rtrim(breed))) {
      if (auto b = SelHerdBreed(context(), w_.codes[0]))
        breed = rtrim(b->BRDCODE.view());
      else
        ok = false;
    }
  }
  if (breedCodeItem && !rtrim(breed).empty()) {
    Use<db::GDBCDE99> b(context());
    b.rec().BRDCODE = breed;
    if (b->tryFetch(db::GDBCDE99::BRDCODEK) == Level::Benign) desc(it) = rtrim(b.rec().BREEDNAME.view());
  }
  if (it.descField) it.descField->display();
  return ok;
}

bool SelAnimalFiltersWindow::acceptCode(Item& it) {
  const bool breedSpecific = it.breed >= 0;
  if (breedSpecific && rtrim(breedOf(it)).empty()) {
    select(*it.breedEntry);
    return false;
  }
  const std::string category = it.category;
  const std::string breed = breedSpecific ? rtrim(breedOf(it)) : std::string("000");
  std::string code = rtrim(codeText(it));
  if (code.empty() && it.blankIs000) code = "000";
  if (it.zeroFill) code = zeroFillCode(code);
  codeText(it) = code;
  std::uint16_t& number = w_.codes[it.value];
  if (code.empty()) {
    // Nothing to look up: no code, no number.
    number = 0;
    desc(it).clear();
    return true;
  }
  bool found = false;
  if (it.kind == Kind::SystemCode) {
    Use<db::GDSCDE99> s(context());
    s.rec().CATEGORY = category;
    s.rec().BRDCODE = breed;
    s.rec().SYSCODE = code;
    if (s->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) == Level::Benign) {
      number = s.rec().SCNUMBER;
      desc(it) = rtrim(s.rec().SCDESCRIP.view());
      found = true;
    }
    if (!found) {
      if (auto r = SelSystemCode(context(), category, breed)) {
        codeText(it) = rtrim(r->SYSCODE.view());
        number = r->SCNUMBER;
        desc(it) = rtrim(r->SCDESCRIP.view());
        found = true;
      }
    }
  } else {
    Use<db::GUSCDE99> u(context());
    u.rec().CATEGORY = category;
    u.rec().USERCODE = code;
    if (u->tryFetch(db::GUSCDE99::CATEGORYUSERCODEK) == Level::Benign) {
      number = u.rec().UCNUMBER;
      desc(it) = rtrim(u.rec().UCDESCRIP.view());
      found = true;
    }
    if (!found) {
      if (auto r = SelUserCode(context(), category)) {
        codeText(it) = rtrim(r->USERCODE.view());
        number = r->UCNUMBER;
        desc(it) = rtrim(r->UCDESCRIP.view());
        found = true;
      }
    }
  }
  if (!found) {
    number = 0;
    desc(it).clear();
    it.descField->display();
    return false;
  }
  if (female_ && it.number == 2 && outOfHerdStatus(codeText(it))) {
    it.entry->display();
    it.descField->display();
    messageBox("Warning", "Only In-Herd Status Codes '000 and 001' are Applicable", Icon::Information);
    return false;
  }
  return true;
}

bool SelAnimalFiltersWindow::acceptGroup(Item& it) {
  std::string code = rtrim(codeText(it));
  std::uint32_t& number = w_.groups[it.value];
  if (code.empty()) {
    number = 0;
    desc(it).clear();
    return true;
  }
  bool found = false;
  if (it.value == 0) {
    {
      Use<db::HDGRTP99> g(context());
      g.rec().GROUPCODE = code;
      if (g->tryFetch(db::HDGRTP99::GROUPCODEK) == Level::Benign) {
        number = g.rec().GROUPNUMB;
        desc(it) = rtrim(g.rec().GROUPDESC.view());
        found = true;
      }
    }
    if (!found)
      if (auto r = SelProductionGroup(context())) {
        codeText(it) = rtrim(r->GROUPCODE.view());
        number = r->GROUPNUMB;
        desc(it) = rtrim(r->GROUPDESC.view());
        found = true;
      }
  } else {
    {
      Use<db::HDGRTF99> g(context());
      g.rec().GROUPCODE = code;
      if (g->tryFetch(db::HDGRTF99::GROUPCODEK) == Level::Benign) {
        number = g.rec().GROUPNUMB;
        desc(it) = rtrim(g.rec().GROUPDESC.view());
        found = true;
      }
    }
    if (!found)
      if (auto r = SelFeedingGroup(context())) {
        codeText(it) = rtrim(r->GROUPCODE.view());
        number = r->GROUPNUMB;
        desc(it) = rtrim(r->GROUPDESC.view());
        found = true;
      }
  }
  if (!found) {
    number = 0;
    desc(it).clear();
    it.descField->display();
  }
  return found;
}

bool SelAnimalFiltersWindow::acceptFamily(Item& it) {
  if (needHerd(it)) return false;
  if (rtrim(family_).empty()) {
    w_.groups[2] = 0;
    return true;
  }
  {
    Use<db::ADCFAM99> f(context());
    f.rec().HRDNUMB = w_.codes[0];
    f.rec().FAMILY = family_;
    if (f->tryFetch(db::ADCFAM99::HRDNUMBFAMILYK) == Level::Benign) {
      w_.groups[2] = f.rec().CFAMNUMB;
      return true;
    }
  }
  if (auto r = SelCowFamily(context(), w_.codes[0])) {
    w_.groups[2] = r->CFAMNUMB;
    family_ = rtrim(r->FAMILY.view());
    return true;
  }
  w_.groups[2] = 0;
  return false;
}

// F4: the list at once, without looking the typed value up.
void SelAnimalFiltersWindow::listed(Item& it) {
  Context& c = context();
  switch (it.kind) {
    case Kind::Herd:
      if (auto h = SelHerd(c)) {
        w_.codes[0] = h->HRDNUMB;
        desc(it) = rtrim(h->HERDNAME.view());
      }
      break;
    case Kind::Breed:
      if (needHerd(it)) return;
      if (auto b = SelHerdBreed(c, w_.codes[0])) {
        w_.breeds[3] = rtrim(b->BRDCODE.view());
        Use<db::GDBCDE99> br(c);
        br.rec().BRDCODE = w_.breeds[3];
        desc(it) = br->tryFetch(db::GDBCDE99::BRDCODEK) == Level::Benign ? rtrim(br.rec().BREEDNAME.view()) : "";
      }
      break;
    case Kind::SystemCode: {
      if (it.breed >= 0 && rtrim(breedOf(it)).empty()) {
        select(*it.breedEntry);
        return;
      }
      const std::string breed = it.breed >= 0 ? rtrim(breedOf(it)) : std::string("000");
      if (auto r = SelSystemCode(c, it.category, breed)) {
        codeText(it) = rtrim(r->SYSCODE.view());
        w_.codes[it.value] = r->SCNUMBER;
        desc(it) = rtrim(r->SCDESCRIP.view());
      }
      break;
    }
    case Kind::UserCode:
      if (auto r = SelUserCode(c, it.category)) {
        codeText(it) = rtrim(r->USERCODE.view());
        w_.codes[it.value] = r->UCNUMBER;
        desc(it) = rtrim(r->UCDESCRIP.view());
      }
      break;
    case Kind::Group:
      if (it.value == 0) {
        if (auto r = SelProductionGroup(c)) {
          codeText(it) = rtrim(r->GROUPCODE.view());
          w_.groups[0] = r->GROUPNUMB;
          desc(it) = rtrim(r->GROUPDESC.view());
        }
      } else if (auto r = SelFeedingGroup(c)) {
        codeText(it) = rtrim(r->GROUPCODE.view());
        w_.groups[1] = r->GROUPNUMB;
        desc(it) = rtrim(r->GROUPDESC.view());
      }
      break;
    case Kind::Family:
      if (needHerd(it)) return;
      if (auto r = SelCowFamily(c, w_.codes[0])) {
        w_.groups[2] = r->CFAMNUMB;
        family_ = rtrim(r->FAMILY.view());
      }
      break;
    default:
      break;
  }
  for (Field* f : {it.entry, it.breedEntry, it.descField})
    if (f) f->display();
}

// ---- Filter ---------------------------------------------------------------------------------

bool SelAnimalFiltersWindow::filterChecks() {
  auto refuse = [this](Field* f) {
    select(*f);
    return false;
  };
  auto codeMissing = [this](int n) { return w_.selected[n - 1] && w_.codes[items_[n - 1]->value] == 0; };
  // A breed-specific code: its number, its breed in the herd, and the code
  // belonging to that breed.
  auto breedCode = [&](int n) -> Field* {
    Item& it = *items_[n - 1];
    if (!w_.selected[n - 1]) return nullptr;
    if (w_.codes[it.value] == 0) return it.entry;
    if (!herdHasBreed(rtrim(breedOf(it)))) return it.breedEntry;
    Use<db::GDSCDE99> s(context());
    s.rec().SCNUMBER = w_.codes[it.value];
    if (s->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign || !(s.rec().BRDCODE == rtrim(breedOf(it))))
      return it.entry;
    return nullptr;
  };
  for (int n : {2, 3, 4, 5})
    if (codeMissing(n)) return refuse(items_[n - 1]->entry);
  for (int n : {6, 7, 8})
    if (Field* f = breedCode(n)) return refuse(f);
  for (int n : {9, 10, 11})
    if (codeMissing(n)) return refuse(items_[n - 1]->entry);
  for (int n : {12, 13})
    if (w_.selected[n - 1] && w_.groups[items_[n - 1]->value] == 0) return refuse(items_[n - 1]->entry);
  if (w_.selected[13] && !herdHasBreed(rtrim(w_.breeds[3]))) return refuse(items_[13]->entry);
  if (codeMissing(26)) return refuse(items_[25]->entry);
  if (Field* f = breedCode(27)) return refuse(f);
  return true;
}

std::uint8_t SelAnimalFilters(Context& ctx, AnimalFilter& filter, std::string_view callerName, FilterExtent extent) {
  SelAnimalFiltersWindow w(ctx, filter, callerName, extent);
  if (w.run() != ui::RequestCompleted) return 0;
  writeBack(w.values(), filter, extent);
  return 1;
}

}  // namespace kvr::common
