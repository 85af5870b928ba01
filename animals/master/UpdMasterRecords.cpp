#include "animals/master/UpdMasterRecords.h"

#include <QKeySequence>

#include "animals/master/ChkMasterAnimalRefInt.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/animalselect.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/library.h"
#include "core/text.h"
#include "login/login.h"
#include "login/procedures.h"
#include "tables/ADATA01B.h"
#include "tables/ADMAST99.h"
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

bool isFemale(const std::string& gender) {
  return gender == "001" || gender == "003";
}

}  // namespace

UpdMasterRecords::UpdMasterRecords(kvr::Context& ctx, int operatorLevel, QWidget* parent)
    : Form(ctx, kFormProcedure, kvr::db::ADATA01A::def(), parent), operatorLevel_(operatorLevel) {
  setTitles("Add a new Animal record", "Edit the Animal record", "Delete the Animal record", "View Record");
  setAccessItems({"InHrdSts"});
  using kvr::db::ADATA01A;
  addTab("&General");
  addEntry("Herd Number .:", bind(ADATA01A::F_HRDNUMB), "@n6").setRequired(true).setObjectName("HRDNUMB");
  addEntry("Breed Code .:", bind(ADATA01A::F_BRDCODE), "@s3")
      .setRequired(true)
      .onAccept([this] {
        readHerdBreed();
        return true;
      })
      .setObjectName("BRDCODE");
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
  codeEntry("Gender Code .:", "GENDER", "GENC", false, gender_, ADATA01A::F_GENDER);
  codeEntry("Registration Status .:", "REGSTATUS", "REGC", false, regStatus_, ADATA01A::F_REGSTATUS);
  codeEntry("Identification Method .:", "IDNMETHOD", "IDMC", true, idnMethod_, ADATA01A::F_IDNMETHOD);
  codeEntry("Herdbook Section .:", "HBSECTION", "HBSC", true, hbSection_, ADATA01A::F_HBSECTION);
  codeEntry("Colour Code .:", "COLOUR", "COLC", true, colour_, ADATA01A::F_COLOUR);
  codeEntry("Country Code. :", "COUNTRY", "CTYC", false, country_, ADATA01A::F_COUNTRY);
  codeEntry("In Herd Status .:", "INHRDSTATUS", "CANC", false, inHerd_, ADATA01A::F_INHRDSTATUS);

  addTab("&Status");
  addEntry("Lactation No .:", bind(ADATA01A::F_LACTNUMB), "@n6").setObjectName("LACTNUMB");
  addEntry("Last Calf Date .:", bind(ADATA01A::F_LASTCALFDATE), "@d06B").setObjectName("LASTCALFDATE");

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
  parentEntry("Sire's Identity Number .:", "SIREIDENNUMB", sireId_, sire_, "002", "M");
  parentEntry("Biological Dam's Identity Number .:", "GDAMIDENNUMB", damId_, dam_, "001", "F");
  parentEntry("Surrogate Dam's Identity Number .:", "SDAMIDENNUMB", surrogateId_, surrogate_, "001", "F");
  addOkStep([this] { return okChecks(); });
}

kvr::db::ADATA01A::Record& UpdMasterRecords::rec() {
  return static_cast<kvr::Access<kvr::db::ADATA01A>&>(file()).rec;
}

Field* UpdMasterRecords::field(const QString& name) const {
  for (const auto& f : fields())
    if (f->objectName() == name) return f.get();
  return nullptr;
}

Field& UpdMasterRecords::codeEntry(const QString& prompt, const char* name, const char* category, bool breedSpecific,
                                   std::string& code, int numberField) {
  Field& f = addEntry(prompt, kvr::ui::Binding::var(code), "@s3");
  f.setObjectName(name);
  const std::string cat = category;
  auto breed = [this, breedSpecific] { return breedSpecific ? kvr::rtrim(rec().BRDCODE.view()) : std::string("000"); };
  auto take = [this, &code, numberField](const kvr::db::GDATA02A::Record& r) {
    code = kvr::rtrim(r.SYSCODE.view());
    file().setFieldText(numberField, std::to_string(r.SCNUMBER));
    displayAll(true);
  };
  // F4 opens the list; nothing on a control that cannot be changed.
  onKey(f.control(), QKeySequence(Qt::Key_F4), [this, &f, cat, breed, take] {
    if (f.readOnly() || !f.control()->isEnabled() || request() == kvr::ui::ViewRecord) return;
    if (auto r = kvr::common::SelSystemCode(context(), cat, breed())) take(*r);
  });
  f.onAccept([this, &f, &code, cat, breed, take, numberField] {
    code = threeDigits(code);
    if (code.empty()) {
      file().setFieldText(numberField, "0");
      return true;
    }
    {
      Use<kvr::db::GDSCDE99> codes(context());
      codes.rec().CATEGORY = cat;
      codes.rec().BRDCODE = breed();
      codes.rec().SYSCODE = code;
      if (codes->tryFetch(kvr::db::GDSCDE99::CATEGORYBREEDSYSCODEK) == kvr::Level::Benign) {
        const kvr::db::GDATA02A::Record r = reinterpret_cast<const kvr::db::GDATA02A::Record&>(codes.rec());
        take(r);
        return true;
      }
    }
    if (auto r = kvr::common::SelSystemCode(context(), cat, breed())) {
      take(*r);
      return true;
    }
    file().setFieldText(numberField, "0");
    select(f);
    return false;
  });
  f.setAlwaysAccept(true);
  return f;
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
  if (request() == kvr::ui::InsertRecord && !accepted_) rec().STRUCTIDNO = r.STRUCTIDEN.view();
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
  gender_ = regStatus_ = idnMethod_ = hbSection_ = colour_ = country_ = inHerd_ = {};
  sireId_ = damId_ = surrogateId_ = {};
  sire_ = dam_ = surrogate_ = 0;
  entry_ = {};
  rec().FERTSTATUS = 1;
  rec().STRUCTIDNO = "F";
  rec().RFQSTATUS = rec().RHQSTATUS = rec().LFQSTATUS = rec().LHQSTATUS = "N";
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
  if (isFemale(gender_)) {
    if (a.LASTCALFDATE != 0) {
      if (a.LASTCALFDATE < a.BRTDATE) return reject(to("LASTCALFDATE"), "The Animal cannot calf before it was born");
      if (calvedBeforeMinimumBredAge(a.BRTDATE, a.LASTCALFDATE, minBredAge_, minGestation_) &&
          !ask(kMinimumBredAgeQuestion, to("LASTCALFDATE"), "Warning"))
        return false;
      if (a.LACTNUMB == 0) return reject(to("LACTNUMB"), "An Animal that has calved must have a Lactation number");
    } else if (a.LACTNUMB > 0) {
      return reject(to("LASTCALFDATE"), "An Animal with a Lactation Number must have a Last Calf Date");
    }
  }
  auto bornBefore = [this](std::uint32_t parent) {
    Use<kvr::db::ADMAST99> p(context());
    p.rec().ANIMNUMB = parent;
    return p->tryFetch(kvr::db::ADMAST99::ANIMNUMBK) == kvr::Level::Benign && rec().BRTDATE < p.rec().BRTDATE;
  };
  if (sire_ != 0) {
    if (sire_ == entry_.animal) return reject(to("SIREIDENNUMB"), "An Animal cannot be it's own Sire");
    if (bornBefore(sire_)) return reject(to("BRTDATE"), "An Animal cannot be born before it's Sire");
  }
  if (dam_ != 0) {
    if (dam_ == entry_.animal) return reject(to("GDAMIDENNUMB"), "An Animal cannot be it's own Biological Dam");
    if (bornBefore(dam_)) return reject(to("BRTDATE"), "An Animal cannot be born before it's Biological Dam");
  }
  if (surrogate_ != 0 && dam_ == 0)
    return reject(to("SDAMIDENNUMB"), "The Biological Dam is Compulsory when there is a Surrogate Dam");
  if (regStatus_ == "006" && gender_ != "002") return reject(to("GENDER"), "Only Male Animals can be Semen Donors");
  if (regStatus_ == "007" && gender_ != "001") return reject(to("GENDER"), "Only Female Animals can be Ovum Donors");
  if (sire_ != 0 && dam_ != 0)
    if (auto r = breedCodeRefusal(context(), a.HRDNUMB, a.BRDCODE.view(), sire_, dam_))
      return reject(to("BRDCODE"), QString::fromStdString(*r));
  sequence_ = copyIdentityParts(layout_, parts_, a);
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
  accepted_ = true;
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
