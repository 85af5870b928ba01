#include "animals/master/UpdMasterRecords.h"

#include <QKeySequence>

#include <optional>

#include "animals/master/ChkMasterAnimalRefInt.h"
#include "animals/master/formreconcile.h"
#include "common/codes.h"
#include "common/groups.h"
#include "common/identity.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/animalselect.h"
#include "common/select/herdselect.h"
#include "common/select/multipleselect.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/library.h"
#include "core/text.h"
#include "login/login.h"
#include "login/procedures.h"
#include "tables/ADATA01B.h"
#include "tables/ADATA01C.h"
#include "tables/ADMAST99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "tables/GDSCDE99.h"
#include "tables/HDHBRB99.h"

namespace kvr::animals::master {

using kvr::common::Use;
using kvr::ui::Field;

namespace {

std::string threeDigits(std::string code) {
  code = kvr::common::trimText(code);
  const bool numeric = !code.empty() && code.size() <= 3 &&
                       std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  return numeric ? std::string(3 - code.size(), '0') + code : code;
}

bool isDigits(const std::string& code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The in-herd statuses that take an out-of-herd date.
bool takesOutDate(const std::string& code) {
  for (const char* c : {"002", "011", "012", "013", "014", "015"})
    if (code == c) return true;
  return false;
}

}  // namespace

UpdMasterRecords::UpdMasterRecords(kvr::Context& ctx, int operatorLevel, QWidget* parent)
    : Form(ctx, kFormProcedure, kvr::db::ADATA01A::def(), parent), operatorLevel_(operatorLevel) {
  setTitles("Add a new Animal record", "Edit the Animal record", "Delete the Animal record", "View Record");
  setAccessItems({"InHrdSts"});
  using kvr::db::ADATA01A;
  addTab("&General");
  Field& herd = addEntry("Herd Number .:", bind(ADATA01A::F_HRDNUMB), "@n6").setRequired(true);
  herd.setObjectName("HRDNUMB");
  onF4(herd, [this, &herd] {
    if (auto h = kvr::common::SelHerd(context())) {
      rec().HRDNUMB = h->HRDNUMB;
      displayAll(true);
      acceptField(herd);
    }
  });
  Field& breed = addEntry("Breed Code .:", bind(ADATA01A::F_BRDCODE), "@s3").setRequired(true).onAccept([this] {
    return breedAccepted();
  });
  breed.setObjectName("BRDCODE");
  onF4(breed, [this, &breed] {
    if (rec().HRDNUMB == 0) return;
    if (auto b = kvr::common::SelHerdBreed(context(), rec().HRDNUMB)) {
      rec().BRDCODE = b->BRDCODE.view();
      displayAll(true);
      acceptField(breed);
    }
  });
  addEntry("Birth Date .:", bind(ADATA01A::F_BRTDATE), "@d06B")
      .onAccept([this] {
        if (rec().BRTDATE > kvr::today())
          return reject(field("BRTDATE")->control(), "The Birth Date cannot be a date in the future ?");
        return true;
      })
      .setObjectName("BRTDATE");
  addOption("Identity Number .:", bind(ADATA01A::F_STRUCTIDNO), {{"Structured", "S"}, {"Free Format", "F"}})
      .onAccept([this] {
        primeIdentity();
        return true;
      })
      .setObjectName("STRUCTIDNO");
  for (int p = 0; p < 3; ++p)
    addEntry(QStringLiteral("Part %1 .:").arg(p + 1), kvr::ui::Binding::var(parts_[static_cast<std::size_t>(p)]), "@s6")
        .onAccept([this] {
          if (!accepted_) {
            rec().IDENNUMB = assembleIdentityNumber(layout_, parts_);
            displayAll(true);
          }
          return true;
        })
        .setObjectName(QStringLiteral("PART%1").arg(p + 1));
  addEntry("Identity Number .:", bind(ADATA01A::F_IDENNUMB), "@s14").setRequired(true).setObjectName("IDENNUMB");
  addEntry("Name .:", bind(ADATA01A::F_NAME), "@s49").setObjectName("NAME");
  familyEntry();
  codeEntry("Gender Code .:", "GENDER", "GENC", false, gender_, ADATA01A::F_GENDER, Blank::Digits, [this] {
    genderStates();
    return true;
  });
  codeEntry("Registration Status .:", "REGSTATUS", "REGC", false, regStatus_, ADATA01A::F_REGSTATUS);
  codeEntry("Identification Method .:", "IDNMETHOD", "IDMC", true, idnMethod_, ADATA01A::F_IDNMETHOD);
  codeEntry("Herdbook Section .:", "HBSECTION", "HBSC", true, hbSection_, ADATA01A::F_HBSECTION);
  codeEntry("Colour Code .:", "COLOUR", "COLC", true, colour_, ADATA01A::F_COLOUR, Blank::Zeros);
  codeEntry("Country Code. :", "COUNTRY", "CTYC", false, country_, ADATA01A::F_COUNTRY, Blank::AsTyped);
  codeEntry("In Herd Status .:", "INHRDSTATUS", "CANC", false, inHerd_, ADATA01A::F_INHRDSTATUS, Blank::Zeros,
            [this] { return inHerdStatusAccepted(); });
  addEntry("Out of Herd Date .:", bind(ADATA01A::F_OUTDATE), "@d06B").setReadOnly(true).setObjectName("OUTDATE");
  codeEntry("Horn/Poll Status .:", "HORNPOLL", "HORC", false, hornPoll_, ADATA01A::F_HORNPOLL, Blank::Nines);
  codeEntry("Eye Pigmentation .:", "EYECODE", "EYEC", true, eye_, ADATA01A::F_EYEPIGMENT, Blank::Clears);
  codeEntry("Ease Milk .:", "EASEMILK", "EOMC", false, easeMilk_, ADATA01A::F_EASEMILK, Blank::Clears);
  codeEntry("Temperament .:", "TEMPERAMENT", "TEMC", false, temperament_, ADATA01A::F_TEMPERAMENT, Blank::Clears);
  userCodeEntry("Where-is-Animal .:", "WISA", "WIA", wisa_, ADATA01A::F_WISA, [this] {
    dateState("WISADATE", rec().WISA != 0, rec().WISADATE);
    if (rec().WISA == 0) wisa_.clear();
    return true;
  });
  addEntry("Where-is-Animal Date .:", bind(ADATA01A::F_WISADATE), "@d06B").setReadOnly(true).setObjectName("WISADATE");
  groupEntry("Production Group Code .:", "PRODGRPCODE", true);
  addEntry("Production Group Date .:", bind(ADATA01A::F_PGDATE), "@d06B").setReadOnly(true).setObjectName("PGDATE");
  groupEntry("Feeding Group Code .:", "FEEDGRPCODE", false);
  addEntry("Feeding Group Date .:", bind(ADATA01A::F_FGDATE), "@d06B").setReadOnly(true).setObjectName("FGDATE");

  addTab("&Status");
  addCheck("Pregnancy Status .:", bind(ADATA01A::F_PREGSTATUS))
      .onAccept([this] {
        if (rec().PREGSTATUS == 0) rec().EXPCALFDATE = 0;
        field("EXPCALFDATE")->setRequired(rec().PREGSTATUS != 0);
        displayAll(true);
        return true;
      })
      .setObjectName("PREGSTATUS");
  addCheck("Lactation Status .:", bind(ADATA01A::F_LACTSTATUS))
      .onAccept([this] {
        const bool lactating = rec().LACTSTATUS != 0;
        field("LASTCALFDATE")->setRequired(lactating);
        field("LACTNUMB")->setRequired(lactating);
        if (!lactating || rec().PREGSTATUS == 0) rec().PROJDRYDATE = 0;
        field("PROJDRYDATE")->setRequired(lactating && rec().PREGSTATUS != 0);
        displayAll(true);
        return true;
      })
      .setObjectName("LACTSTATUS");
  addCheck("Fertility Status .:", bind(ADATA01A::F_FERTSTATUS))
      .onAccept([this] {
        // A cow marked barren may have culling reasons added to her
        // remarks; marked fertile again, they are taken out.
        if (accepted_ || gender_ != "001") return true;
        const std::string remarks = file().memo(0);
        if (rec().FERTSTATUS != 0 ||
            !ask(QString::fromStdString(barrenQuestion()), field("FERTSTATUS")->control(), "Question")) {
          file().setMemo(0, kvr::rtrim(withoutBarrenReasons(remarks)));
        } else {
          const auto chosen = kvr::common::SelMultipleSystemCodes(context(), "CULC", "000");
          const BarrenRemarks r = withBarrenReasons(context(), remarks, chosen.keys);
          if (r.warning) context().errors().messageBox("Warning", *r.warning, kvr::Icon::Information);
          file().setMemo(0, kvr::rtrim(r.remarks));
        }
        displayAll(true);
        return true;
      })
      .setObjectName("FERTSTATUS");
  addCheck("High Producer .:", bind(ADATA01A::F_HPSTATUS)).setObjectName("HPSTATUS");
  addCheck("Official Milk Recording Status .:", bind(ADATA01A::F_OMRSTATUS)).setObjectName("OMRSTATUS");
  addCheck("Active Breeding Sire .:", bind(ADATA01A::F_ACTSTATUS)).setObjectName("ACTSTATUS");
  Field& rating = addEntry("Classification Rating .:", bind(ADATA01A::F_CLSRATING), "@s6");
  rating.setObjectName("CLSRATING");
  rating.onAccept([this, &rating] { return classificationRatingAccepted(rating); });
  addEntry("Lactation No .:", bind(ADATA01A::F_LACTNUMB), "@n6").setObjectName("LACTNUMB");
  addEntry("Last Calf Date .:", bind(ADATA01A::F_LASTCALFDATE), "@d06B").setObjectName("LASTCALFDATE");
  addEntry("Projected Dry Date .:", bind(ADATA01A::F_PROJDRYDATE), "@d06B").setObjectName("PROJDRYDATE");
  addEntry("Expected Calf Date .:", bind(ADATA01A::F_EXPCALFDATE), "@d06B").setObjectName("EXPCALFDATE");
  addEntry("Endocrine Treatments .:", bind(ADATA01A::F_NOSTEROIDS), "@n3").setObjectName("NOSTEROIDS");
  addEntry("Date of Last Endocrine App .:", bind(ADATA01A::F_STERDATE), "@d06B").setObjectName("STERDATE");
  const std::vector<std::pair<QString, std::string>> quarter = {
      {" Active", "A"}, {" Dead", "D"}, {" Not Applicable", "N"}};
  const std::pair<const char*, int> quarters[] = {{"RFQSTATUS", ADATA01A::F_RFQSTATUS},
                                                  {"RHQSTATUS", ADATA01A::F_RHQSTATUS},
                                                  {"LFQSTATUS", ADATA01A::F_LFQSTATUS},
                                                  {"LHQSTATUS", ADATA01A::F_LHQSTATUS}};
  const char* quarterPrompts[] = {"Right Front", "Right Hind", "Left Front", "Left Hind"};
  for (std::size_t q = 0; q < 4; ++q) {
    const auto [name, number] = quarters[q];
    Field& f = addOption(quarterPrompts[q], bind(number), quarter);
    f.setObjectName(name);
    f.onAccept([this, &f, number = number] {
      if (!female_ || accepted_) return true;
      if (auto r = quarterRefusal(rec().LACTNUMB, file().fieldText(number)))
        return reject(f.control(), QString::fromStdString(*r));
      return true;
    });
  }

  addTab("&Numbers");
  auto numberCheck = [this](const char* name, bool performance) {
    return [this, name, performance] {
      if (accepted_) return true;
      const std::string number = kvr::rtrim(performance ? rec().PTSNUMB.view() : rec().REGNUMB.view());
      if (number.empty()) return true;
      if (rec().HRDNUMB == 0) return reject(field("HRDNUMB")->control(), {});
      if (kvr::rtrimView(rec().BRDCODE.view()).empty()) return reject(field("BRDCODE")->control(), {});
      auto question = registrationNumberQuestion(context(), rec().HRDNUMB, rec().BRDCODE.view(), number, performance);
      return !question ||
             ask(QString::fromStdString(*question), field(name)->control(), "Warning", kvr::Icon::Information);
    };
  };
  addEntry("Registration Number .:", bind(ADATA01A::F_REGNUMB), "@s15")
      .onAccept(numberCheck("REGNUMB", false))
      .setObjectName("REGNUMB");
  addEntry("Milk Recording Number .:", bind(ADATA01A::F_PTSNUMB), "@s15")
      .onAccept(numberCheck("PTSNUMB", true))
      .setObjectName("PTSNUMB");
  addEntry("NAAB Number or AI Code .:", bind(ADATA01A::F_NAABNUMB), "@s15").setObjectName("NAABNUMB");
  addEntry("Milk Machine Identity .:", bind(ADATA01A::F_MLKNUMB), "@s15").setObjectName("MLKNUMB");
  addEntry("Transponder Number .:", bind(ADATA01A::F_TRPNUMB), "@s20").setObjectName("TRPNUMB");
  addEntry("Activity Tag Number .:", bind(ADATA01A::F_ACTNUMB), "@s15").setObjectName("ACTNUMB");
  for (int m = 0; m < 3; ++m)
    userCodeEntry(QStringLiteral("Black Mark/Comment No. %1 .:").arg(m + 1),
                  m == 0   ? "BLACKMARK1"
                  : m == 1 ? "BLACKMARK2"
                           : "BLACKMARK3",
                  "BLK", blackMarks_[static_cast<std::size_t>(m)], ADATA01A::F_BLACKMARK1 + m, [] { return true; });
  parentEntry("Sire's Identity Number .:", "SIREIDENNUMB", sireId_, sire_, "002", "M");
  parentEntry("Biological Dam's Identity Number .:", "GDAMIDENNUMB", damId_, dam_, "001", "F");
  parentEntry("Surrogate Dam's Identity Number .:", "SDAMIDENNUMB", surrogateId_, surrogate_, "001", "F");
  addText("Remarks .:", bindMemo(0)).setObjectName("REMARKS");
  addOkStep([this] { return okChecks(); });
  // The history key puts back, in the entry that has the focus, the value
  // the record had when the form was last completed with OK.
  onKey(nullptr, QKeySequence(Qt::CTRL | Qt::Key_Apostrophe), [this] { recallFromHistory(); });
}

namespace {

// The record as it stood when the form was last completed with OK on this
// thread, across calls of the form.
thread_local std::optional<kvr::FileManager::Saved> history;

}  // namespace

void UpdMasterRecords::recallFromHistory() {
  Field* f = fieldOf(focusWidget());
  if (!history || !f || f->readOnly() || f->binding().file() != &file() || f->binding().field() < 0) return;
  const kvr::FileManager::Saved now = file().save();
  file().restore(*history);
  const std::string value = file().fieldText(f->binding().field(), f->binding().element());
  file().restore(now);
  file().setFieldText(f->binding().field(), value, f->binding().element());
  f->display();
}

void UpdMasterRecords::completed(int) {
  history = file().save();
}

kvr::db::ADATA01A::Record& UpdMasterRecords::rec() {
  return static_cast<kvr::Access<kvr::db::ADATA01A>&>(file()).rec;
}

Field* UpdMasterRecords::field(const QString& name) const {
  for (const auto& f : fields())
    if (f->objectName() == name) return f.get();
  return nullptr;
}

void UpdMasterRecords::onF4(Field& f, std::function<void()> open) {
  // F4 opens the list; nothing on a control that cannot be changed.
  onKey(f.control(), QKeySequence(Qt::Key_F4), [this, &f, open] {
    if (f.readOnly() || !f.control()->isEnabled() || request() == kvr::ui::ViewRecord) return;
    open();
  });
}

Field& UpdMasterRecords::codeEntry(const QString& prompt, const char* name, const char* category, bool breedSpecific,
                                   std::string& code, int numberField, Blank blank, std::function<bool()> after) {
  Field& f = addEntry(prompt, kvr::ui::Binding::var(code), "@s3");
  f.setObjectName(name);
  const std::string cat = category;
  auto breed = [this, breedSpecific] { return breedSpecific ? kvr::rtrim(rec().BRDCODE.view()) : std::string("000"); };
  auto take = [this, &code, numberField](const kvr::db::GDATA02A::Record& r) {
    code = kvr::rtrim(r.SYSCODE.view());
    file().setFieldText(numberField, std::to_string(r.SCNUMBER));
    displayAll(true);
  };
  onF4(f, [this, cat, breed, take] {
    if (auto r = kvr::common::SelSystemCode(context(), cat, breed())) take(*r);
  });
  f.onAccept([this, &f, &code, cat, breed, take, numberField, blank, after] {
    code = kvr::common::trimText(code);
    if (blank == Blank::Zeros && code.empty()) code = "000";
    if (blank == Blank::Nines && code.empty()) code = "999";
    if (blank == Blank::Clears && (!isDigits(code) || std::stoi(code) == 0)) code.clear();
    if (blank != Blank::AsTyped) code = threeDigits(code);
    if (code.empty()) {
      file().setFieldText(numberField, "0");
      displayAll(true);
      return after ? after() : true;
    }
    bool found = false;
    {
      Use<kvr::db::GDSCDE99> codes(context());
      codes.rec().CATEGORY = cat;
      codes.rec().BRDCODE = breed();
      codes.rec().SYSCODE = code;
      if (codes->tryFetch(kvr::db::GDSCDE99::CATEGORYBREEDSYSCODEK) == kvr::Level::Benign) {
        const kvr::db::GDATA02A::Record r = reinterpret_cast<const kvr::db::GDATA02A::Record&>(codes.rec());
        take(r);
        found = true;
      }
    }
    if (!found) {
      if (auto r = kvr::common::SelSystemCode(context(), cat, breed())) {
        take(*r);
      } else {
        file().setFieldText(numberField, "0");
        select(f);
        return false;
      }
    }
    return after ? after() : true;
  });
  f.setAlwaysAccept(true);
  return f;
}

Field& UpdMasterRecords::userCodeEntry(const QString& prompt, const char* name, const char* category, std::string& code,
                                       int numberField, std::function<bool()> after) {
  Field& f = addEntry(prompt, kvr::ui::Binding::var(code), "@s3");
  f.setObjectName(name);
  const std::string cat = category;
  auto take = [this, &code, numberField](const kvr::db::GUSER01A::Record& r) {
    code = kvr::rtrim(r.USERCODE.view());
    file().setFieldText(numberField, std::to_string(r.UCNUMBER));
  };
  onF4(f, [this, cat, take, after] {
    if (auto r = kvr::common::SelUserCode(context(), cat)) {
      take(*r);
      after();
      displayAll(true);
    }
  });
  f.onAccept([this, &f, &code, cat, take, numberField, after] {
    code = threeDigits(code);
    if (!code.empty()) {
      Use<kvr::db::GUSCDE99> codes(context());
      codes.rec().CATEGORY = cat;
      codes.rec().USERCODE = code;
      if (codes->tryFetch(kvr::db::GUSCDE99::CATEGORYUSERCODEK) == kvr::Level::Benign) {
        take(reinterpret_cast<const kvr::db::GUSER01A::Record&>(codes.rec()));
      } else if (auto r = kvr::common::SelUserCode(context(), cat)) {
        take(*r);
      } else {
        file().setFieldText(numberField, "0");
        select(f);
        return false;
      }
    } else {
      file().setFieldText(numberField, "0");
    }
    const bool ok = after();
    displayAll(true);
    return ok;
  });
  f.setAlwaysAccept(true);
  return f;
}

Field& UpdMasterRecords::groupEntry(const QString& prompt, const char* name, bool production) {
  std::string& code = production ? prodGroup_ : feedGroup_;
  Field& f = addEntry(prompt, kvr::ui::Binding::var(code), "@s8");
  f.setObjectName(name);
  auto take = [this, production](std::uint32_t number, std::string_view groupCode, std::uint8_t milkings) {
    (production ? prodGroup_ : feedGroup_) = kvr::rtrim(groupCode);
    (production ? rec().PRODNUMB : rec().FEEDNUMB) = number;
    if (production) milkings_ = milkings;
  };
  // Whether the production group suits the animal's lactation status, then
  // the date's state.
  auto after = [this, &f, production] {
    kvr::Date& date = production ? rec().PGDATE : rec().FGDATE;
    const std::uint32_t group = production ? rec().PRODNUMB : rec().FEEDNUMB;
    if (group != 0 && production) {
      if (rec().LACTSTATUS != 0 && milkings_ == 0)
        return reject(f.control(), "The Selected Production Group is not for Lactating Animals");
      if (rec().LACTSTATUS == 0 && milkings_ != 0)
        return reject(f.control(), "The Selected Production Group is for Lactating Animals");
    }
    dateState(production ? "PGDATE" : "FGDATE", group != 0, date);
    return true;
  };
  auto list = [this, production, take]() -> bool {
    if (production) {
      if (auto r = kvr::common::SelProductionGroup(context())) {
        take(r->GROUPNUMB, r->GROUPCODE.view(), r->MILKINGS);
        return true;
      }
    } else if (auto r = kvr::common::SelFeedingGroup(context())) {
      take(r->GROUPNUMB, r->GROUPCODE.view(), 0);
      return true;
    }
    return false;
  };
  onF4(f, [this, list, after] {
    if (list()) after();
    displayAll(true);
  });
  f.onAccept([this, &f, &code, production, take, list, after] {
    code = kvr::common::trimText(code);
    if (code.empty()) {
      take(0, {}, 0);
      (production ? rec().PGDATE : rec().FGDATE) = 0;
      dateState(production ? "PGDATE" : "FGDATE", false, production ? rec().PGDATE : rec().FGDATE);
      return true;
    }
    bool found = false;
    if (production) {
      Use<kvr::db::HDATA06A> groups(context());
      groups.rec().GROUPCODE = code;
      if ((found = groups->tryFetch(kvr::db::HDATA06A::GROUPCODEK) == kvr::Level::Benign))
        take(groups.rec().GROUPNUMB, groups.rec().GROUPCODE.view(), groups.rec().MILKINGS);
    } else {
      Use<kvr::db::HDATA07A> groups(context());
      groups.rec().GROUPCODE = code;
      if ((found = groups->tryFetch(kvr::db::HDATA07A::GROUPCODEK) == kvr::Level::Benign))
        take(groups.rec().GROUPNUMB, groups.rec().GROUPCODE.view(), 0);
    }
    if (!found && !list()) {
      (production ? rec().PRODNUMB : rec().FEEDNUMB) = 0;
      if (production) milkings_ = 0;
      select(f);
      return false;
    }
    const bool ok = after();
    displayAll(true);
    return ok;
  });
  f.setAlwaysAccept(true);
  return f;
}

bool UpdMasterRecords::classificationRatingAccepted(Field& f) {
  // Each character of the rating is a user code of its own category, "CR1"
  // to "CR6".
  std::string rating = kvr::rtrim(rec().CLSRATING.view());
  for (std::size_t n = 0; n < rating.size() && n < 6; ++n) {
    if (rating[n] == ' ') continue;
    const std::string category = "CR" + std::to_string(n + 1);
    const int element = static_cast<int>(n);
    {
      Use<kvr::db::GUSCDE99> codes(context());
      codes.rec().CATEGORY = category;
      codes.rec().USERCODE = std::string(1, rating[n]);
      if (codes->tryFetch(kvr::db::GUSCDE99::CATEGORYUSERCODEK) == kvr::Level::Benign) {
        file().setFieldText(kvr::db::ADATA01A::F_CLSRATECDE, std::to_string(codes.rec().UCNUMBER), element);
        continue;
      }
    }
    auto chosen = kvr::common::SelUserCode(context(), category);
    if (!chosen) {
      file().setFieldText(kvr::db::ADATA01A::F_CLSRATECDE, "0", element);
      select(f);
      return false;
    }
    const std::string code = kvr::rtrim(chosen->USERCODE.view());
    rating[n] = code.empty() ? ' ' : code[0];
    rec().CLSRATING = rating;
    file().setFieldText(kvr::db::ADATA01A::F_CLSRATECDE, std::to_string(chosen->UCNUMBER), element);
    displayAll(true);
  }
  return true;
}

void UpdMasterRecords::dateState(const char* name, bool editable, kvr::Date& date) {
  if (editable && date == 0) date = kvr::today();
  if (!editable) date = 0;
  if (Field* f = field(name)) {
    f->setReadOnly(!editable);
    f->setRequired(editable);
  }
  displayAll(true);
}

bool UpdMasterRecords::inHerdStatusAccepted() {
  if (inHerd_ == "020")
    return reject(field("INHRDSTATUS")->control(),
                  "The 'Animal Bought' Status is only applicable to the\rHistorical Information Transactions for the "
                  "recording\rof Seller Particulars associated with purchased animals");
  dateState("OUTDATE", takesOutDate(inHerd_), rec().OUTDATE);
  return true;
}

void UpdMasterRecords::genderStates() {
  auto& a = rec();
  female_ = isFemaleCode(gender_);
  auto set = [this](const char* name, bool editable) {
    if (Field* f = field(name)) f->setReadOnly(!editable);
  };
  for (const char* name : {"EASEMILK", "LACTNUMB", "LASTCALFDATE", "PROJDRYDATE", "EXPCALFDATE", "NOSTEROIDS",
                           "STERDATE", "MLKNUMB", "TRPNUMB", "ACTNUMB", "PREGSTATUS", "HPSTATUS", "OMRSTATUS",
                           "RFQSTATUS", "RHQSTATUS", "LFQSTATUS", "LHQSTATUS"})
    set(name, female_);
  set("FERTSTATUS", true);
  set("ACTSTATUS", !female_);
  set("NAABNUMB", !female_);
  if (female_) {
    if (request() == kvr::ui::InsertRecord && !accepted_) a.RFQSTATUS = a.RHQSTATUS = a.LFQSTATUS = a.LHQSTATUS = "N";
    const bool lactationKept = herdBreedStatus_ == "G" || herdBreedStatus_ == "R";
    if (!lactationKept) a.LACTSTATUS = 0;
    set("LACTSTATUS", lactationKept);
    a.ACTSTATUS = 0;
  } else {
    easeMilk_.clear();
    a.EASEMILK = 0;
    a.PREGSTATUS = a.LACTSTATUS = a.HPSTATUS = a.OMRSTATUS = 0;
    set("LACTSTATUS", false);
    a.RFQSTATUS = a.RHQSTATUS = a.LFQSTATUS = a.LHQSTATUS = "N";
    a.LACTNUMB = a.NOSTEROIDS = 0;
    a.LASTCALFDATE = a.PROJDRYDATE = a.EXPCALFDATE = a.STERDATE = 0;
    a.MLKNUMB = "";
    a.TRPNUMB = "";
    a.ACTNUMB = "";
  }
  displayAll(true);
}

void UpdMasterRecords::familyEntry() {
  Field& f = addEntry("Cow Family .:", kvr::ui::Binding::var(family_), "@s25");
  f.setObjectName("FAMILY");
  auto take = [this](const kvr::db::ADATA01C::Record& r) {
    family_ = kvr::rtrim(r.FAMILY.view());
    rec().FAMILY = r.CFAMNUMB;
    displayAll(true);
  };
  onF4(f, [this, take] {
    if (auto r = kvr::common::SelCowFamily(context(), rec().HRDNUMB)) take(*r);
  });
  f.onAccept([this, &f, take] {
    family_ = kvr::common::trimText(family_);
    f.setRequired(!family_.empty());
    if (family_.empty()) {
      rec().FAMILY = 0;
      return true;
    }
    {
      Use<kvr::db::ADATA01C> families(context());
      families.rec().HRDNUMB = rec().HRDNUMB;
      families.rec().FAMILY = family_;
      if (families->tryFetch(kvr::db::ADATA01C::HRDNUMBFAMILYK) == kvr::Level::Benign) {
        take(families.rec());
        return true;
      }
    }
    if (auto r = kvr::common::SelCowFamily(context(), rec().HRDNUMB)) {
      take(*r);
      return true;
    }
    rec().FAMILY = 0;
    select(f);
    return false;
  });
}

Field& UpdMasterRecords::parentEntry(const QString& prompt, const char* name, std::string& identity,
                                     std::uint32_t& number, const char* genderCode, const char* listType) {
  Field& f = addEntry(prompt, kvr::ui::Binding::var(identity), "@s14");
  f.setObjectName(name);
  const std::string wanted = genderCode, type = listType;
  const std::string refusal = std::string(name) == "SIREIDENNUMB" ? "The Selected Sire is not a Male Animal"
                              : std::string(name) == "GDAMIDENNUMB"
                                  ? "The Selected Biological Dam is not a Female Animal"
                                  : "The Selected Surrogate Dam is not a Female Animal";
  onF4(f, [this, &f, &identity, type] {
    if (auto chosen = kvr::common::SelAnimals(context(), type)) {
      identity = kvr::rtrim(chosen->IDENNUMB.view());
      displayAll(true);
      acceptField(f);
    }
  });
  f.onAccept([this, &f, &identity, &number, wanted, type, refusal] {
    if (kvr::rtrimView(identity).empty()) {
      number = 0;
      return true;
    }
    std::uint16_t gender = 0;
    {
      Use<kvr::db::ADMAST99> animals(context());
      animals.rec().IDENNUMB = identity;
      animals->setRange(kvr::db::ADMAST99::IDENNUMBK, 1);
      if (animals->next() == kvr::Level::Benign) {
        number = animals.rec().ANIMNUMB;
        gender = animals.rec().GENDER;
      } else if (auto chosen = kvr::common::SelAnimals(context(), type)) {
        number = chosen->ANIMNUMB;
        identity = kvr::rtrim(chosen->IDENNUMB.view());
        gender = chosen->GENDER;
      } else {
        number = 0;
        select(f);
        return false;
      }
    }
    if (kvr::rtrim(kvr::common::GetExtSystemCodeData(context(), gender).view()) != wanted) {
      number = 0;
      identity.clear();
      displayAll(true);
      return reject(f.control(), QString::fromStdString(refusal));
    }
    displayAll(true);
    return true;
  });
  return f;
}

void UpdMasterRecords::readHerdBreed() {
  Use<kvr::db::HDHBRB99> hb(context());
  hb.rec().HRDNUMB = rec().HRDNUMB;
  hb.rec().BRDCODE = rec().BRDCODE.view();
  if (hb->tryFetch(kvr::db::HDHBRB99::HRDNUMBBRDCODEK) != kvr::Level::Benign) return;
  const auto& r = reinterpret_cast<const kvr::db::HDATA01B::Record&>(hb.rec());
  layout_ = identityLayout(r, layout_.separator);
  herdBreedNumber_ = r.BRDNUMB;
  herdBreedStatus_ = kvr::rtrim(r.REGSTATUS.view());
  minBredAge_ = r.MINBREDAGE;
  minGestation_ = r.MINGESTATION;
  avgGestation_ = r.AVGGESTATION;
  minRest_ = r.MINREST;
  minRestHighProducer_ = r.MINRESTHP;
  minRestFirst_ = r.MINREST1ST;
  herdBreedCountry_ = r.COUNTRY;
  if (request() == kvr::ui::InsertRecord && !accepted_) rec().STRUCTIDNO = r.STRUCTIDEN.view();
}

bool UpdMasterRecords::breedAccepted() {
  auto& a = rec();
  if (a.HRDNUMB == 0) return reject(field("HRDNUMB")->control(), {});
  if (kvr::rtrimView(a.BRDCODE.view()).empty()) return true;
  bool found = false;
  {
    Use<kvr::db::HDHBRB99> hb(context());
    hb.rec().HRDNUMB = a.HRDNUMB;
    hb.rec().BRDCODE = a.BRDCODE.view();
    found = hb->tryFetch(kvr::db::HDHBRB99::HRDNUMBBRDCODEK) == kvr::Level::Benign;
  }
  if (!found) {
    auto chosen = kvr::common::SelHerdBreed(context(), a.HRDNUMB);
    if (!chosen) {
      select(*field("BRDCODE"));
      return false;
    }
    a.BRDCODE = chosen->BRDCODE.view();
  }
  if (accepted_) return true;
  readHerdBreed();
  const std::string breed = kvr::rtrim(a.BRDCODE.view());
  if (request() == kvr::ui::InsertRecord) {
    a.COUNTRY = herdBreedCountry_;
    country_ = kvr::rtrim(kvr::common::GetExtSystemCodeData(context(), a.COUNTRY).view());
  } else if (request() == kvr::ui::ChangeRecord && breed != entry_.breed) {
    // The structured number belongs to the old breed: the number is kept
    // and typed freely from here on.
    a.STRUCTIDNO = "F";
    parts_ = {};
    for (const char* part : {"PART1", "PART2", "PART3"}) field(part)->setReadOnly(true).setRequired(false);
    field("IDENNUMB")->setReadOnly(false);
    struct Remap {
      const char* category;
      std::string& code;
      std::uint16_t& number;
      const char* original;
      const char* select;
    } remaps[] = {
        {"IDMC", idnMethod_, a.IDNMETHOD,
         "Unable to Obtain a Legal Identification Method for the new Breed!\r\rThe Original ID Method is: ",
         "... Please Select a new ID Method for the new Breed"},
        {"HBSC", hbSection_, a.HBSECTION,
         "Unable to Obtain a Legal Herdbook Section for the new Breed!\r\rThe Original Herdbook is: ",
         "... Please Select a new Herdbook Section for the new Breed"},
        {"COLC", colour_, a.COLOUR,
         "Unable to Obtain a Legal Colour Code for the new Breed!\r\rThe Original Colour Code is: ",
         "... Please Select a new Colour Code for the new Breed"},
        {"EYEC", eye_, a.EYEPIGMENT,
         "Unable to Obtain a Legal Eye Pigmentation for the new Breed!\r\rThe Original Eye Pigment is: ",
         "... Please Select a new Eye Pigmentation for the new Breed"},
    };
    for (Remap& r : remaps) {
      if (kvr::rtrimView(r.code).empty()) continue;
      Use<kvr::db::GDSCDE99> codes(context());
      codes.rec().CATEGORY = r.category;
      codes.rec().BRDCODE = breed;
      codes.rec().SYSCODE = r.code;
      if (codes->tryFetch(kvr::db::GDSCDE99::CATEGORYBREEDSYSCODEK) == kvr::Level::Benign)
        r.number = codes.rec().SCNUMBER;
      else
        context().errors().messageBox("Warning", r.original + kvr::rtrim(r.code) + r.select, kvr::Icon::Information);
    }
  }
  displayAll(true);
  return true;
}

void UpdMasterRecords::primeIdentity() {
  if (accepted_ || rec().HRDNUMB == 0 || rec().BRTDATE == 0) return;
  if (kvr::rtrim(rec().STRUCTIDNO.view()) != "S") {
    parts_ = {};
  } else {
    primeIdentityParts(context(), layout_, rec().HRDNUMB, herdBreedNumber_, rec().BRTDATE, parts_);
    rec().IDENNUMB = assembleIdentityNumber(layout_, parts_);
  }
  displayAll(true);
}

bool UpdMasterRecords::opening() {
  if (!Form::opening()) return false;
  return true;
}

void UpdMasterRecords::primeRecord() {
  accepted_ = false;
  parts_ = {};
  gender_ = regStatus_ = idnMethod_ = hbSection_ = colour_ = country_ = inHerd_ = eye_ = wisa_ = {};
  hornPoll_ = easeMilk_ = temperament_ = {};
  blackMarks_ = {};
  prodGroup_ = feedGroup_ = family_ = {};
  milkings_ = 0;
  sireId_ = damId_ = surrogateId_ = {};
  sire_ = dam_ = surrogate_ = 0;
  entry_ = {};
  inHerdOnEntry_ = 0;
  rec().FERTSTATUS = 1;
  rec().STRUCTIDNO = "F";
  rec().RFQSTATUS = rec().RHQSTATUS = rec().LFQSTATUS = rec().LHQSTATUS = "N";
  genderStates();
}

void UpdMasterRecords::loaded() {
  kvr::Context& c = context();
  auto& a = rec();
  auto code = [&c](std::uint16_t n) { return kvr::rtrim(kvr::common::GetExtSystemCodeData(c, n).view()); };
  gender_ = code(a.GENDER);
  regStatus_ = code(a.REGSTATUS);
  idnMethod_ = code(a.IDNMETHOD);
  hbSection_ = code(a.HBSECTION);
  colour_ = code(a.COLOUR);
  country_ = code(a.COUNTRY);
  inHerd_ = code(a.INHRDSTATUS);
  eye_ = code(a.EYEPIGMENT);
  hornPoll_ = code(a.HORNPOLL);
  easeMilk_ = code(a.EASEMILK);
  temperament_ = code(a.TEMPERAMENT);
  auto userCode = [&c](std::uint16_t n) -> std::string {
    if (n == 0) return {};
    Use<kvr::db::GUSCDE99> codes(c);
    codes.rec().UCNUMBER = n;
    return codes->tryFetch(kvr::db::GUSCDE99::UCNUMBERK) == kvr::Level::Benign ? kvr::rtrim(codes.rec().USERCODE.view())
                                                                               : std::string();
  };
  wisa_ = userCode(a.WISA);
  blackMarks_ = {userCode(a.BLACKMARK1), userCode(a.BLACKMARK2), userCode(a.BLACKMARK3)};
  if (a.PRODNUMB != 0) {
    Use<kvr::db::HDATA06A> groups(c);
    groups.rec().GROUPNUMB = a.PRODNUMB;
    if (groups->tryFetch(kvr::db::HDATA06A::GROUPNUMBK) == kvr::Level::Benign) {
      prodGroup_ = kvr::rtrim(groups.rec().GROUPCODE.view());
      milkings_ = groups.rec().MILKINGS;
    }
  }
  if (a.FEEDNUMB != 0) {
    Use<kvr::db::HDATA07A> groups(c);
    groups.rec().GROUPNUMB = a.FEEDNUMB;
    if (groups->tryFetch(kvr::db::HDATA07A::GROUPNUMBK) == kvr::Level::Benign)
      feedGroup_ = kvr::rtrim(groups.rec().GROUPCODE.view());
  }
  inHerdOnEntry_ = a.INHRDSTATUS;
  if (a.FAMILY != 0) {
    Use<kvr::db::ADATA01C> families(c);
    families.rec().CFAMNUMB = a.FAMILY;
    if (families->tryFetch(kvr::db::ADATA01C::CFAMNUMBK) == kvr::Level::Benign)
      family_ = kvr::rtrim(families.rec().FAMILY.view());
  }
  {
    Use<kvr::db::ADATA01B> ped(c);
    ped.rec().ANIMNUMB = a.ANIMNUMB;
    if (ped->tryFetch(kvr::db::ADATA01B::ANIMNUMBK) == kvr::Level::Benign) {
      sire_ = ped.rec().SIRENUMB;
      dam_ = ped.rec().GDAMNUMB;
      surrogate_ = ped.rec().SDAMNUMB;
    }
  }
  auto identityOf = [&c](std::uint32_t n) -> std::string {
    if (n == 0) return {};
    Use<kvr::db::ADMAST99> animals(c);
    animals.rec().ANIMNUMB = n;
    return animals->tryFetch(kvr::db::ADMAST99::ANIMNUMBK) == kvr::Level::Benign
               ? kvr::rtrim(animals.rec().IDENNUMB.view())
               : std::string();
  };
  sireId_ = identityOf(sire_);
  damId_ = identityOf(dam_);
  surrogateId_ = identityOf(surrogate_);
  readHerdBreed();
  entry_ = OnEntry::of(a, gender_, regStatus_, sire_, dam_);
  genderStates();
  for (auto [name, editable] : {std::pair{"OUTDATE", takesOutDate(inHerd_)},
                                {"WISADATE", a.WISA != 0},
                                {"PGDATE", a.PRODNUMB != 0},
                                {"FGDATE", a.FEEDNUMB != 0}})
    if (Field* f = field(name)) f->setReadOnly(!editable);
  if (Field* f = field("INHRDSTATUS"); f && !allowed(2)) f->setReadOnly(true);
}

bool UpdMasterRecords::deleteCheck() {
  // The deletion asks its own questions and deletes in its own transaction.
  return false;
}

bool UpdMasterRecords::okChecks() {
  auto& a = rec();
  auto to = [this](const char* name) { return field(name)->control(); };
  // The rights may have been taken away while the form was open.
  if (!allowed(1, true)) return reject(okButton(), "You are no longer allowed to change animal records.");
  if (gender_.empty() || gender_ == "000") return reject(to("GENDER"), "The Animal's Gender Code is Compulsory");
  if (request() == kvr::ui::ChangeRecord && gender_ != entry_.genderCode &&
      kvr::rtrim(a.BRDCODE.view()) != entry_.breed)
    return reject(to("BRDCODE"),
                  "Please do not change the Gender and\rthe Breed Code during the same Edit...\r\rChange the One "
                  "first and then the Other !");
  if (a.REGSTATUS == 0) return reject(to("REGSTATUS"), "The Animal's Registration Status is Compulsory");
  if (a.IDNMETHOD == 0) return reject(to("IDNMETHOD"), "The Animal's Identification Method is Compulsory");
  if (a.HBSECTION == 0) return reject(to("HBSECTION"), "The Animal's Herdbook Section is Compulsory");
  if (auto r = herdbookSectionRefusal(regStatus_, hbSection_))
    return reject(to("HBSECTION"), QString::fromStdString(*r));
  if (a.COLOUR == 0) return reject(to("COLOUR"), "The Animal's Colour Code is Compulsory");
  if (a.COUNTRY == 0) return reject(to("COUNTRY"), "The Animal's Country of Origin is Compulsory");
  if (a.INHRDSTATUS == 0) return reject(to("INHRDSTATUS"), "The Animal's In-Herd Status is Compulsory");
  if (!okDateChecks() || !okFemaleChecks()) return false;
  const bool changedFemale = request() == kvr::ui::ChangeRecord && female_;
  if (changedFemale && !okCalvingReconciliation()) return false;
  if (female_) {
    if (a.LASTCALFDATE != 0) {
      if (a.LASTCALFDATE < a.BRTDATE) return reject(to("LASTCALFDATE"), "The Animal cannot calf before it was born");
      if (calvedBeforeMinimumBredAge(a.BRTDATE, a.LASTCALFDATE, minBredAge_, minGestation_) &&
          !ask(kMinimumBredAgeQuestion, to("LASTCALFDATE"), "Warning"))
        return false;
      if (a.LACTNUMB == 0) return reject(to("LACTNUMB"), "An Animal that has calved must have a Lactation number");
    } else if (a.LACTNUMB > 0) {
      return reject(to("LASTCALFDATE"), "An Animal with a Lactation Number must have a Last Calf Date");
    }
    if (a.PROJDRYDATE != 0 && (a.LASTCALFDATE == 0 || a.PROJDRYDATE <= a.LASTCALFDATE))
      return reject(to("PROJDRYDATE"), "The Animal cannot be Dried-up before it Calved");
  }
  if (changedFemale && !okPregnancyReconciliation()) return false;
  if (female_) {
    if (a.EXPCALFDATE != 0) {
      if (a.EXPCALFDATE < a.BRTDATE) return reject(to("EXPCALFDATE"), "The Animal cannot Calf before it was born");
      if (a.LASTCALFDATE != 0 && a.EXPCALFDATE <= a.LASTCALFDATE)
        return reject(to("EXPCALFDATE"), "The Animal cannot Calf before the previous calf was born");
    }
    if (a.PROJDRYDATE != 0 && a.EXPCALFDATE != 0 && a.EXPCALFDATE < a.PROJDRYDATE)
      return reject(to("PROJDRYDATE"), "The Animal must be dried up before it can calf again");
  }
  if (!okParentChecks()) return false;
  if (regStatus_ == "006" && gender_ != "002") return reject(to("GENDER"), "Only Male Animals can be Semen Donors");
  if (regStatus_ == "007" && gender_ != "001") return reject(to("GENDER"), "Only Female Animals can be Ovum Donors");
  if (sire_ != 0 && dam_ != 0)
    if (auto r = breedCodeRefusal(context(), a.HRDNUMB, a.BRDCODE.view(), sire_, dam_))
      return reject(to("BRDCODE"), QString::fromStdString(*r));
  sequence_ = copyIdentityParts(layout_, parts_, a);
  if (request() == kvr::ui::ChangeRecord) {
    AnimalChange change{entry_.animal, entry_.genderCode, gender_, entry_.breed, kvr::rtrim(a.BRDCODE.view()),
                        entry_.birth,  a.BRTDATE};
    if (auto r = changeRefusal(context(), change)) return reject(to(r->field), QString::fromStdString(r->message));
  }
  {
    Use<kvr::db::ADMAST99> other(context());
    other.rec().HRDNUMB = a.HRDNUMB;
    other.rec().IDENNUMB = a.IDENNUMB.view();
    other->setRange(kvr::db::ADMAST99::HRDIDENNUMBK, 2);
    while (other->next() == kvr::Level::Benign)
      if (other.rec().ANIMNUMB != entry_.animal)
        return reject(
            to(kvr::rtrim(a.STRUCTIDNO.view()) == "S" ? "PART1" : "IDENNUMB"),
            QString::fromStdString("There is already an animal with Id No.: " + kvr::rtrim(a.IDENNUMB.view())));
  }
  if (request() == kvr::ui::ChangeRecord && a.INHRDSTATUS != inHerdOnEntry_ &&
      !ask(kInHerdStatusQuestion, to("INHRDSTATUS"), "Question", kvr::Icon::Information))
    return false;
  accepted_ = true;
  return true;
}

bool UpdMasterRecords::okDateChecks() {
  auto& a = rec();
  auto to = [this](const char* name) { return field(name)->control(); };
  if (a.WISA != 0 && a.WISADATE == 0) return reject(to("WISADATE"), "The Where-is-Animal Date is Compulsory");
  if (kvr::rtrim(a.BRDCODE.view()) == "SIM" && (a.EYEPIGMENT == 0 || eye_ == "999"))
    return reject(to("EYECODE"), "The Animal's Eye Pigmentation Code is Compulsory");
  if (a.PRODNUMB != 0 && a.PGDATE == 0) return reject(to("PGDATE"), "The Production Group Date is Compulsory");
  if (a.FEEDNUMB != 0 && a.FGDATE == 0) return reject(to("FGDATE"), "The Feeding Group Date is Compulsory");
  if (a.OUTDATE != 0 && a.OUTDATE < a.BRTDATE)
    return reject(to("OUTDATE"), "The Animal cannot leave the herd before it was born");
  if (auto r = groupDateRefusal(a.PGDATE, a.BRTDATE, kvr::common::GetLastPGChangeDate(context(), entry_.animal), true))
    return reject(to("PGDATE"), QString::fromStdString(*r));
  if (auto r = groupDateRefusal(a.FGDATE, a.BRTDATE, kvr::common::GetLastFGChangeDate(context(), entry_.animal), false))
    return reject(to("FGDATE"), QString::fromStdString(*r));
  if (a.WISADATE != 0) {
    if (a.WISADATE < a.BRTDATE)
      return reject(to("WISADATE"), "The Animal can only be a Bright Idea before it was born");
    if (a.WISADATE > kvr::today())
      return reject(to("WISADATE"), "The Where-is-Animal Date Cannot be a Date in the Future");
  }
  return true;
}

bool UpdMasterRecords::okFemaleChecks() {
  auto& a = rec();
  auto to = [this](const char* name) { return field(name)->control(); };
  if (!female_) {
    a.RFQSTATUS = a.RHQSTATUS = a.LFQSTATUS = a.LHQSTATUS = "N";
    return true;
  }
  const bool lactationKept = herdBreedStatus_ == "G" || herdBreedStatus_ == "R";
  if (a.LACTSTATUS != 0 && a.PRODNUMB == 0 && lactationKept)
    return reject(to("PRODGRPCODE"), "A Production Group for Lactating Animals is Compulsory");
  const std::string q[] = {kvr::rtrim(a.RFQSTATUS.view()), kvr::rtrim(a.RHQSTATUS.view()),
                           kvr::rtrim(a.LFQSTATUS.view()), kvr::rtrim(a.LHQSTATUS.view())};
  auto any = [&q](const char* s) { return std::any_of(std::begin(q), std::end(q), [s](auto& v) { return v == s; }); };
  if (a.LACTNUMB > 0 && any("N"))
    return reject(to("RFQSTATUS"), "The Quarter Status of a Cow cannot be 'Not Applicable'");
  if (a.LACTNUMB == 0 && any("A")) return reject(to("RFQSTATUS"), "The Quarter Status of a Heifer cannot be 'Active'");
  if (a.OMRSTATUS != 0 && kvr::rtrimView(a.REGNUMB.view()).empty() && kvr::rtrimView(a.PTSNUMB.view()).empty())
    return reject(to("PTSNUMB"),
                  "Animals that Participate in Official Milk Recording must have\ra Registration Number or a Milk "
                  "Recording Participant Number.");
  return true;
}

bool UpdMasterRecords::okCalvingReconciliation() {
  auto& a = rec();
  auto to = [this](const char* name) { return field(name)->control(); };
  const auto calving = latestCalving(context(), entry_.animal);
  if (!calving) {
    if (a.LACTNUMB > 0 &&
        !ask("There is NOT Calving Records for this Animal...\rMust the Entered Lactation Number be Accepted",
             to("LACTNUMB"), "Question"))
      return false;
  } else {
    const std::string update = "\r\rCan the Master Animal Record be Updated Accordingly";
    if (calving->lactation != a.LACTNUMB) {
      if (!ask(QString::fromStdString(
                   "The Master Animal Record's Lactation Number\ris not the same as what is in the Calving Table: " +
                   std::to_string(calving->lactation) + update),
               to("LACTNUMB"), "Question"))
        return false;
      a.LACTNUMB = calving->lactation;
    }
    if (calving->calfDate != a.LASTCALFDATE) {
      if (!ask(QString::fromStdString(
                   "The Master Animal Record's Last Calf Date\ris not the same as what is in the Calving Table: " +
                   kvr::common::dateText(calving->calfDate) + update),
               to("LASTCALFDATE"), "Question"))
        return false;
      a.LASTCALFDATE = calving->calfDate;
    }
  }
  if (herdBreedStatus_ == "G" || herdBreedStatus_ == "R") {
    const auto dry = lactationDryDate(context(), entry_.animal, a.LACTNUMB);
    if (dry && a.LACTSTATUS != 0 && *dry != 0) {
      if (!ask("According to the Current Lactation\rrecord the animal has been dried up...\r\rCan the Lactation "
               "Status be changed accordingly",
               to("LACTSTATUS"), "Question"))
        return false;
      a.LACTSTATUS = 0;
    } else if (dry && a.LACTSTATUS == 0 && *dry == 0) {
      if (!ask("According to the Current Lactation\rrecord the animal is still in Milk...\r\rCan the Lactation "
               "Status be changed accordingly",
               to("LACTSTATUS"), "Question"))
        return false;
      a.LACTSTATUS = 1;
    } else if (!dry && a.LACTSTATUS != 0) {
      reject(to("LACTSTATUS"), "There is NOT a Lactation record for the Animal?");
    }
  }
  displayAll(true);
  return true;
}

bool UpdMasterRecords::okPregnancyReconciliation() {
  auto& a = rec();
  const auto found = pregnancyFindings(context(), entry_.animal, a.LACTNUMB);
  const std::string update = "\r\rCan the Master Animal Record be Updated Accordingly";
  if (a.PREGSTATUS != 0 && found.confirmedResult == 0) {
    if (!ask(QString::fromStdString("There is not a Confirmed Pregnancy Status\rfor the Animal during the current "
                                    "Lactation" +
                                    update),
             field("PREGSTATUS")->control(), "Question"))
      return false;
    a.PREGSTATUS = 0;
    a.EXPCALFDATE = a.PROJDRYDATE = 0;
  } else if (a.PREGSTATUS == 0 && found.latestResult != 0) {
    if (!ask(QString::fromStdString("The Animal was Confirmed Pregnant for the\rlast Mating during the current "
                                    "Lactation" +
                                    update),
             field("PREGSTATUS")->control(), "Question"))
      return false;
    a.PREGSTATUS = found.latestResult;
    a.EXPCALFDATE = found.latestMating + avgGestation_;
    if (a.LACTSTATUS != 0)
      a.PROJDRYDATE =
          projectedDryDate(a.EXPCALFDATE, a.LACTNUMB, a.HPSTATUS != 0, minRest_, minRestHighProducer_, minRestFirst_);
  }
  displayAll(true);
  return true;
}

bool UpdMasterRecords::okParentChecks() {
  auto& a = rec();
  auto to = [this](const char* name) { return field(name)->control(); };
  struct Parent {
    bool found = false;
    kvr::Date birth = 0;
    std::string breed;
  };
  auto read = [this](std::uint32_t number) {
    Parent p;
    Use<kvr::db::ADMAST99> animals(context());
    animals.rec().ANIMNUMB = number;
    if (animals->tryFetch(kvr::db::ADMAST99::ANIMNUMBK) == kvr::Level::Benign)
      p = {true, animals.rec().BRTDATE, kvr::rtrim(animals.rec().BRDCODE.view())};
    return p;
  };
  // A parent removed by another station since it was entered: told, and
  // the OK refused (the form stays open).
  auto missing = [this](std::uint16_t number, const char* what) {
    kvr::common::GLOBALERRORHANDLER(context(), kFormProcedure, number, 0, kvr::errc::RecordNotAvailable, "ADMAST99", {},
                                    what);
    return false;
  };
  Parent sire, dam;
  if (sire_ != 0) {
    if (sire_ == entry_.animal) return reject(to("SIREIDENNUMB"), "An Animal cannot be it's own Sire");
    if (!(sire = read(sire_)).found) return missing(4, "Unable to read Sire record");
    if (a.BRTDATE < sire.birth) return reject(to("BRTDATE"), "An Animal cannot be born before it's Sire");
  }
  if (dam_ != 0) {
    if (dam_ == entry_.animal) return reject(to("GDAMIDENNUMB"), "An Animal cannot be it's own Biological Dam");
    if (!(dam = read(dam_)).found) return missing(5, "Unable to read Biological Dam record");
    if (a.BRTDATE < dam.birth) return reject(to("BRTDATE"), "An Animal cannot be born before it's Biological Dam");
  }
  const std::string breed = kvr::rtrim(a.BRDCODE.view());
  std::string message;
  auto crosses = [this, &message](const std::string& b1, const std::string& b2) {
    return kvr::common::CheckSpecieCode(context(), b1, b2, message) == 1;
  };
  if (sire_ != 0 && dam_ != 0 && !crosses(dam.breed, sire.breed))
    return reject(to("SIREIDENNUMB"), QString::fromStdString(message));
  if (sire_ != 0 && !crosses(breed, sire.breed)) return reject(to("SIREIDENNUMB"), QString::fromStdString(message));
  if (dam_ != 0 && !crosses(breed, dam.breed)) return reject(to("GDAMIDENNUMB"), QString::fromStdString(message));
  if (surrogate_ != 0) {
    if (dam_ == 0) return reject(to("SDAMIDENNUMB"), "The Biological Dam is Compulsory when there is a Surrogate Dam");
    if (surrogate_ == entry_.animal) return reject(to("SDAMIDENNUMB"), "An Animal cannot be it's own Surrogate Dam");
    if (surrogate_ == dam_ &&
        !ask("The Biological and Surrogate Dam's is the\rsame animal...  Accept the Animal Record?", to("SDAMIDENNUMB"),
             "Question"))
      return false;
    const Parent surrogate = read(surrogate_);
    if (!surrogate.found) return missing(6, "Unable to read Surrogate Dam record");
    if (a.BRTDATE < surrogate.birth) return reject(to("BRTDATE"), "An Animal cannot be born before it's Surrogate Dam");
  }
  return true;
}

bool UpdMasterRecords::store(int request) {
  AnimalSave s;
  s.insert = request == kvr::ui::InsertRecord;
  s.entry = entry_;
  s.sire = sire_;
  s.dam = dam_;
  s.surrogate = surrogate_;
  s.genderCode = gender_;
  s.regStatusCode = regStatus_;
  s.layout = layout_;
  s.sequence = sequence_;
  const kvr::FileManager::Saved before = file().save();
  bool saved = false;
  try {
    saved = saveAnimal(context(), s);
  } catch (const kvr::common::ProgramHalted&) {
    saved = false;
  }
  if (!saved) {
    file().restore(before);
    accepted_ = false;
  }
  return saved;
}

int openMasterForm(kvr::Context& ctx, int request, int operatorLevel) {
  if (request == kvr::ui::DeleteRecord) {
    auto& master = ctx.access<kvr::db::ADATA01A>();
    const std::uint32_t animal = master.rec.ANIMNUMB;
    std::uint8_t result = 3;
    try {
      result = ChkMasterAnimalRefInt(ctx, animal, operatorLevel);
    } catch (const kvr::common::ProgramHalted&) {
      result = 3;
    }
    ctx.globalResponse = result == 0 ? kvr::ui::RequestCompleted : kvr::ui::RequestCancelled;
    return ctx.globalResponse;
  }
  ctx.globalRequest = request;
  UpdMasterRecords form(ctx, operatorLevel);
  return form.run();
}

namespace {

const kvr::LibraryProcedure registration[] = {
    kvr::common::modalProcedure(
        kvr::lib::kvr41(), kFormProcedure,
        [](kvr::Context& ctx, const kvr::ProcedureCall& call) {
          const int request = static_cast<int>(call.number(0));
          if (call.animal && *call.animal != 0) {
            auto& master = ctx.access<kvr::db::ADATA01A>();
            master.open();
            master.clearBuffer();
            master.rec.ANIMNUMB = *call.animal;
            if (master.tryFetch(kvr::db::ADATA01A::ANIMNUMBK) != kvr::Level::Benign) {
              master.close();
              ctx.globalResponse = kvr::ui::RequestCancelled;
              return;
            }
            openMasterForm(ctx, request, kvr::login::currentLevel(call.appNumber));
            master.close();
            return;
          }
          openMasterForm(ctx, request == 0 ? kvr::ui::InsertRecord : request, kvr::login::currentLevel(call.appNumber));
        },
        "Access|InHrdSts"),
};

}  // namespace

}  // namespace kvr::animals::master
