#include "common/select/animalfilter.h"

#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <optional>

#include "common/procedure.h"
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

// A value of a looked-up category as its table gives it: the code (group
// code, breed code, family name) shown in the entry, the number the filter
// keeps and the description shown beside it.
struct SelAnimalFiltersWindow::Coded {
  std::string code;
  std::uint32_t number = 0;
  std::string description;
};

// Where a looked-up category's values come from: a row by the code typed, a
// row by the number kept, and the category's selection list.
struct SelAnimalFiltersWindow::CodeSource {
  std::function<std::optional<Coded>(const std::string& code)> byCode;
  std::function<std::optional<Coded>(std::uint32_t number)> byNumber;
  std::function<std::optional<Coded>()> list;

  // The value of the code, or the one chosen in the list when the code is
  // not found; nothing when the list was left without a choice.
  std::optional<Coded> find(const std::string& code) const {
    if (auto f = byCode(code)) return f;
    return list();
  }
};

namespace {

using Kind = SelAnimalFiltersWindow::Kind;
using Coded = SelAnimalFiltersWindow::Coded;

Coded coded(const db::GDATA02A::Record& r) {
  return {rtrim(r.SYSCODE.view()), r.SCNUMBER, rtrim(r.SCDESCRIP.view())};
}
Coded coded(const db::GUSER01A::Record& r) {
  return {rtrim(r.USERCODE.view()), r.UCNUMBER, rtrim(r.UCDESCRIP.view())};
}
Coded coded(const db::HDATA06A::Record& r) {
  return {rtrim(r.GROUPCODE.view()), r.GROUPNUMB, rtrim(r.GROUPDESC.view())};
}
Coded coded(const db::HDATA07A::Record& r) {
  return {rtrim(r.GROUPCODE.view()), r.GROUPNUMB, rtrim(r.GROUPDESC.view())};
}
Coded coded(const db::HDATA01A::Record& r) {
  return {std::to_string(r.HRDNUMB), r.HRDNUMB, rtrim(r.HERDNAME.view())};
}
Coded coded(const db::HDATA01B::Record& r) {
  return {rtrim(r.BRDCODE.view()), 0, {}};
}
Coded coded(const db::GDATA01A::Record& r) {
  return {rtrim(r.BRDCODE.view()), 0, rtrim(r.BREEDNAME.view())};
}
Coded coded(const db::ADATA01C::Record& r) {
  return {rtrim(r.FAMILY.view()), r.CFAMNUMB, {}};
}

// The row of T that `key` finds after `fill` has set the key's fields.
template <class T, class Fill>
std::optional<Coded> readCoded(Context& c, int key, Fill fill) {
  Use<T> t(c);
  fill(t.rec());
  if (t->tryFetch(key) != Level::Benign) return std::nullopt;
  return coded(t.rec());
}

// The row a selection list answered with.
template <class R>
std::optional<Coded> chosen(const std::optional<R>& r) {
  if (!r) return std::nullopt;
  return coded(*r);
}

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

// The categories a calling list cannot filter on.
const std::vector<int> kNotForFemales = {4, 21};
const std::vector<int> kNotForMales = {4, 10, 12, 15, 16, 18, 19, 22};

// The in-herd status codes an in-herd female list cannot filter on.
bool outOfHerdStatus(std::string_view code) {
  for (const char* c : {"002", "011", "012", "013", "014", "015", "020", "999"})
    if (sameText(code, c)) return true;
  return false;
}

bool lookedUp(Kind k) {
  return k == Kind::Herd || k == Kind::Breed || k == Kind::SystemCode || k == Kind::UserCode || k == Kind::Group ||
         k == Kind::Family;
}

QFont windowFont() {
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  return f;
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
  setFont(windowFont());
  setWindowTitle("Select Master Animal Record Filters");
  setRequiredMessage(false);
  declare();
}

SelAnimalFiltersWindow::~SelAnimalFiltersWindow() {
  for (const TableDef* o : opened_) context().file(*o).close();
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
      if (d.number != 27) it.breedEntry->setTip("Breed code");
      it.breedEntry->setAlwaysAccept(true);
      it.breedEntry->onAccept([this, ip] { return acceptBreed(*ip, true); });
      it.breedEntry->control()->installEventFilter(this);
      onKey(it.breedEntry->control(), QKeySequence(Qt::Key_F4), [this, ip] { listed(*ip, true); });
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
        it.entry = &addEntry(QString(), ui::Binding::var(codes_[d.number - 1]), "@s25");
        break;
    }
    if (lookedUp(d.kind)) {
      it.entry->setAlwaysAccept(true);
      it.entry->onAccept([this, ip] { return accepted(*ip); });
      onKey(it.entry->control(), QKeySequence(Qt::Key_F4), [this, ip] { listed(*ip, false); });
    }
    if (it.description >= 0) {
      it.descField = &addDisplay(QString(), ui::Binding::var(desc_[it.description]), "@s68");
      it.descField->control()->setFixedWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 34 + 12);
      if (d.number != 27) it.descField->setTip("System code description");
    }
  }
  std::vector<int> first, second;
  for (std::size_t k = 0; k < std::size(kItems); ++k)
    (static_cast<int>(k) < kGeneralItems ? first : second).push_back(kItems[k].number);
  arrange(general, first);
  arrange(status, second);

  erase_ =
      addFilterButtons(*this, "Accept the Entered Filter Parameters and Apply", "Clear the all the Filter settings",
                       "Erase01.ico", "Cancel the Filter Selection and Clear Previous Filters", [this] { erase(); });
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
  // The categories that do not apply to the calling list: disabled, in the
  // inactive colour, keeping their values.
  for (int n : female_ ? kNotForFemales : male_ ? kNotForMales : std::vector<int>()) {
    items_[n - 1]->check->setReadOnly(true);
  }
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
  // breed the filter already names: the breed code's, else the first of the
  // other categories' breeds.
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

std::string SelAnimalFiltersWindow::code(int number) const {
  return rtrim(codes_[number - 1]);
}

std::string SelAnimalFiltersWindow::descriptionOf(int number) const {
  const Item& it = *items_[number - 1];
  return it.description >= 0 ? rtrim(desc_[it.description]) : std::string();
}

bool SelAnimalFiltersWindow::active(int number) const {
  const Item& it = *items_[number - 1];
  return !it.entry->readOnly();
}

// Active: editable (enabled), in the tab order, the default look; the herd
// number and breed code entries are then required. Inactive: read-only
// (disabled), out of the tab order, in the inactive colour.
void SelAnimalFiltersWindow::setActive(Item& it, bool on) {
  for (Field* f : {it.entry, it.breedEntry}) {
    if (!f) continue;
    f->setReadOnly(!on);
  }
  if (it.kind == Kind::Herd || it.kind == Kind::Breed) it.entry->setRequired(on);
}

std::uint32_t SelAnimalFiltersWindow::number(const Item& it) const {
  switch (it.kind) {
    case Kind::Herd:
    case Kind::SystemCode:
    case Kind::UserCode:
      return w_.codes[it.value];
    case Kind::Group:
    case Kind::Family:
      return w_.groups[it.value];
    default:
      return 0;
  }
}

void SelAnimalFiltersWindow::setNumber(Item& it, std::uint32_t n) {
  switch (it.kind) {
    case Kind::Herd:
    case Kind::SystemCode:
    case Kind::UserCode:
      w_.codes[it.value] = static_cast<std::uint16_t>(n);
      break;
    case Kind::Group:
    case Kind::Family:
      w_.groups[it.value] = n;
      break;
    default:
      break;
  }
}

void SelAnimalFiltersWindow::setDescription(Item& it, std::string text) {
  if (it.description >= 0) desc_[it.description] = std::move(text);
}

std::string SelAnimalFiltersWindow::breedName(std::string_view breed) const {
  const std::string b(breed);
  auto f = readCoded<db::GDBCDE99>(context(), db::GDBCDE99::BRDCODEK, [&](auto& r) { r.BRDCODE = b; });
  return f ? f->description : std::string();
}

// The breeds kept in the chosen herd (HDATA01B), and the herd's breed list.
SelAnimalFiltersWindow::CodeSource SelAnimalFiltersWindow::herdBreeds() const {
  Context& c = context();
  const std::uint16_t herd = w_.codes[0];
  return {[&c, herd](const std::string& breed) {
            return readCoded<db::HDHBRB99>(c, db::HDHBRB99::HRDNUMBBRDCODEK, [&](auto& r) {
              r.HRDNUMB = herd;
              r.BRDCODE = breed;
            });
          },
          {},
          [&c, herd] { return chosen(SelHerdBreed(c, herd)); }};
}

SelAnimalFiltersWindow::CodeSource SelAnimalFiltersWindow::source(const Item& it) const {
  Context& c = context();
  switch (it.kind) {
    case Kind::Herd:
      return {{},
              [&c](std::uint32_t n) {
                return readCoded<db::HDATA01A>(c, db::HDATA01A::HRDNUMBK,
                                               [n](auto& r) { r.HRDNUMB = static_cast<std::uint16_t>(n); });
              },
              [&c] { return chosen(SelHerd(c)); }};
    case Kind::Breed:
      return herdBreeds();
    case Kind::SystemCode: {
      const std::string category = it.category;
      const std::string breed = it.breed >= 0 ? rtrim(w_.breeds[it.breed]) : std::string("000");
      return {[&c, category, breed](const std::string& code) {
                return readCoded<db::GDSCDE99>(c, db::GDSCDE99::CATEGORYBREEDSYSCODEK, [&](auto& r) {
                  r.CATEGORY = category;
                  r.BRDCODE = breed;
                  r.SYSCODE = code;
                });
              },
              [&c](std::uint32_t n) {
                return readCoded<db::GDSCDE99>(c, db::GDSCDE99::SCNUMBERK,
                                               [n](auto& r) { r.SCNUMBER = static_cast<std::uint16_t>(n); });
              },
              [&c, category, breed] { return chosen(SelSystemCode(c, category, breed)); }};
    }
    case Kind::UserCode: {
      const std::string category = it.category;
      return {[&c, category](const std::string& code) {
                return readCoded<db::GUSCDE99>(c, db::GUSCDE99::CATEGORYUSERCODEK, [&](auto& r) {
                  r.CATEGORY = category;
                  r.USERCODE = code;
                });
              },
              [&c](std::uint32_t n) {
                return readCoded<db::GUSCDE99>(c, db::GUSCDE99::UCNUMBERK,
                                               [n](auto& r) { r.UCNUMBER = static_cast<std::uint16_t>(n); });
              },
              [&c, category] { return chosen(SelUserCode(c, category)); }};
    }
    case Kind::Group:
      if (it.value == 0)
        return {[&c](const std::string& code) {
                  return readCoded<db::HDGRTP99>(c, db::HDGRTP99::GROUPCODEK, [&](auto& r) { r.GROUPCODE = code; });
                },
                [&c](std::uint32_t n) {
                  return readCoded<db::HDGRTP99>(c, db::HDGRTP99::GROUPNUMBK, [n](auto& r) { r.GROUPNUMB = n; });
                },
                [&c] { return chosen(SelProductionGroup(c)); }};
      return {[&c](const std::string& code) {
                return readCoded<db::HDGRTF99>(c, db::HDGRTF99::GROUPCODEK, [&](auto& r) { r.GROUPCODE = code; });
              },
              [&c](std::uint32_t n) {
                return readCoded<db::HDGRTF99>(c, db::HDGRTF99::GROUPNUMBK, [n](auto& r) { r.GROUPNUMB = n; });
              },
              [&c] { return chosen(SelFeedingGroup(c)); }};
    case Kind::Family: {
      const std::uint16_t herd = w_.codes[0];
      return {[&c, herd](const std::string& name) {
                return readCoded<db::ADCFAM99>(c, db::ADCFAM99::HRDNUMBFAMILYK, [&](auto& r) {
                  r.HRDNUMB = herd;
                  r.FAMILY = name;
                });
              },
              [&c](std::uint32_t n) {
                return readCoded<db::ADCFAM99>(c, db::ADCFAM99::CFAMNUMBK, [n](auto& r) { r.CFAMNUMB = n; });
              },
              [&c, herd] { return chosen(SelCowFamily(c, herd)); }};
    }
    default:
      return {};
  }
}

// Takes a value found or chosen: the entry's code, the number kept and the
// description.
void SelAnimalFiltersWindow::put(Item& it, const Coded& v) {
  switch (it.kind) {
    case Kind::Herd:
      setNumber(it, v.number);
      setDescription(it, v.description);
      break;
    case Kind::Breed:
      w_.breeds[3] = v.code;
      setDescription(it, breedName(v.code));
      break;
    default:
      codeText(it) = v.code;
      setNumber(it, v.number);
      setDescription(it, v.description);
      break;
  }
}

void SelAnimalFiltersWindow::clearItem(Item& it) {
  switch (it.kind) {
    case Kind::Breed:
      w_.breeds[3].clear();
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
    default:
      setNumber(it, 0);
      break;
  }
  codeText(it).clear();
  if (it.breed >= 0) breedOf(it).clear();
  setDescription(it, {});
  for (Field* f : {it.entry, it.breedEntry, it.descField})
    if (f) f->display();
}

// A stored value is shown when its row still exists; a number that is no
// longer found is kept, with a blank code and description.
void SelAnimalFiltersWindow::showStored(Item& it) {
  if (it.kind == Kind::Breed) {
    if (!rtrim(w_.breeds[3]).empty()) setDescription(it, breedName(rtrim(w_.breeds[3])));
    return;
  }
  if (!lookedUp(it.kind) || number(it) == 0) return;
  if (auto v = source(it).byNumber(number(it))) put(it, *v);
}

// ---- ticking and unticking ---------------------------------------------------------------

bool SelAnimalFiltersWindow::checked(Item& it) {
  if (ticked(it)) {
    setActive(it, true);
    select(*(it.breedEntry ? it.breedEntry : it.entry));
  } else {
    clearItem(it);
    setActive(it, false);
  }
  return true;
}

void SelAnimalFiltersWindow::erase() {
  w_ = AnimalFilter();
  for (auto& c : codes_) c.clear();
  for (auto& d : desc_) d.clear();
  for (Item& it : store_) setActive(it, false);
  displayAll(true);
}

// The breed entries and the cow family need the herd first. Without one, a
// breed entry ticks the herd category (as if the user had) and puts the focus
// in its entry; the cow family puts the focus on the herd's check box.
bool SelAnimalFiltersWindow::needHerd(Item& it) {
  if (w_.codes[0] != 0) return false;
  Item& herd = *items_[0];
  if (it.kind == Kind::Family) {
    select(*herd.check);
    return true;
  }
  w_.selected[0] = 1;
  herd.check->display();
  checked(herd);
  return true;
}

bool SelAnimalFiltersWindow::herdHasBreed(std::string_view breed) {
  return herdBreeds().byCode(std::string(breed)).has_value();
}

// ---- leaving a look-up entry -----------------------------------------------------------------

bool SelAnimalFiltersWindow::accepted(Item& it) {
  switch (it.kind) {
    case Kind::Herd:
      return acceptHerd(it);
    case Kind::Breed:
      return acceptBreed(it, false);
    default:
      return acceptCode(it);
  }
}

bool SelAnimalFiltersWindow::acceptHerd(Item& it) {
  if (w_.codes[0] == 0 && !it.entry->required()) return true;
  const CodeSource s = source(it);
  auto v = s.byNumber(w_.codes[0]);
  if (!v) v = s.list();
  if (!v) {
    // The typed number stays.
    setDescription(it, {});
    return false;
  }
  put(it, *v);
  return true;
}

// The breed code entry (`breedEntry` false) or the breed entry of a
// breed-specific code: a breed kept in the herd.
bool SelAnimalFiltersWindow::acceptBreed(Item& it, bool breedEntry) {
  if (needHerd(it)) return false;
  Field& entry = breedEntry ? *it.breedEntry : *it.entry;
  std::string& breed = breedEntry ? breedOf(it) : w_.breeds[3];
  if (!breedEntry) setDescription(it, {});
  bool ok = true;
  if (!rtrim(breed).empty() || entry.required()) {
    if (auto v = herdBreeds().find(rtrim(breed)))
      breed = v->code;
    else
      ok = false;  // the typed breed stays
  }
  if (!breedEntry && !rtrim(breed).empty()) setDescription(it, breedName(rtrim(breed)));
  return ok;
}

// The code entries of the system and user codes, the group entries and the
// cow family.
bool SelAnimalFiltersWindow::acceptCode(Item& it) {
  if (it.kind == Kind::Family && needHerd(it)) return false;
  if (it.breed >= 0 && rtrim(breedOf(it)).empty()) {
    select(*it.breedEntry);
    return false;
  }
  std::string code = rtrim(codeText(it));
  if (code.empty() && it.blankIs000) code = "000";
  if (it.zeroFill) code = zeroFillCode(code);
  codeText(it) = code;
  if (code.empty()) {
    // Nothing to look up: no value.
    setNumber(it, 0);
    setDescription(it, {});
    return true;
  }
  auto v = source(it).find(code);
  if (!v) {
    setNumber(it, 0);
    setDescription(it, {});
    return false;
  }
  put(it, *v);
  if (female_ && it.number == 2 && outOfHerdStatus(codeText(it))) {
    // The code and its number stay.
    it.entry->display();
    messageBox("Warning", "Only In-Herd Status Codes '000 and 001' are Applicable", Icon::Information);
    return false;
  }
  return true;
}

// F4: the list at once, without looking the typed value up.
void SelAnimalFiltersWindow::listed(Item& it, bool breedEntry) {
  Field* entry = breedEntry ? it.breedEntry : it.entry;
  if (entry->readOnly()) return;
  if (breedEntry || it.kind == Kind::Breed || it.kind == Kind::Family) {
    if (needHerd(it)) return;
  } else if (it.breed >= 0 && rtrim(breedOf(it)).empty()) {
    select(*it.breedEntry);
    return;
  }
  if (breedEntry) {
    if (auto v = herdBreeds().list()) breedOf(it) = v->code;
  } else if (auto v = source(it).list()) {
    put(it, *v);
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
  auto on = [this](int n) { return w_.selected[n - 1] != 0; };
  // A ticked category without a value.
  auto missing = [&](int n) { return on(n) && number(*items_[n - 1]) == 0; };
  // A breed-specific code: its number, its breed kept in the herd, and the
  // code belonging to that breed.
  auto breedCode = [&](int n) -> Field* {
    Item& it = *items_[n - 1];
    if (!on(n)) return nullptr;
    if (number(it) == 0) return it.entry;
    if (!herdHasBreed(rtrim(breedOf(it)))) return it.breedEntry;
    Use<db::GDSCDE99> s(context());
    s.rec().SCNUMBER = static_cast<std::uint16_t>(number(it));
    const bool ours = s->tryFetch(db::GDSCDE99::SCNUMBERK) == Level::Benign && s.rec().BRDCODE == rtrim(breedOf(it));
    return ours ? nullptr : it.entry;
  };
  for (int n : {2, 3, 4, 5})
    if (missing(n)) return refuse(items_[n - 1]->entry);
  for (int n : {6, 7, 8})
    if (Field* f = breedCode(n)) return refuse(f);
  for (int n : {9, 10, 11, 12, 13})
    if (missing(n)) return refuse(items_[n - 1]->entry);
  if (on(14) && !herdHasBreed(rtrim(w_.breeds[3]))) return refuse(items_[13]->entry);
  if (missing(26)) return refuse(items_[25]->entry);
  if (Field* f = breedCode(27)) return refuse(f);
  return true;
}

std::uint8_t SelAnimalFilters(Context& ctx, AnimalFilter& filter, std::string_view callerName, FilterExtent extent) {
  SelAnimalFiltersWindow w(ctx, filter, callerName, extent);
  if (w.run() != ui::RequestCompleted) return 0;
  writeBack(w.values(), filter, extent);
  return 1;
}

// ---- the procedure --------------------------------------------------------------

namespace {
// Started by name: an empty filter, for the caller named by the first
// argument.
const LibraryProcedure procedure = modalProcedure("SelAnimalFilters", [](Context& c, const ProcedureCall& a) {
  AnimalFilter filter;
  SelAnimalFilters(c, filter, a.arg(0));
});
}  // namespace

}  // namespace kvr::common
