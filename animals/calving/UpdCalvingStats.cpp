#include "animals/calving/UpdCalvingStats.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "animals/calving/ReqCalfDateOption.h"
#include "animals/master/reading.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/herdselect.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/library.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADCALF99.h"
#include "tables/ADCALM99.h"
#include "tables/ADMAST01.h"
#include "tables/ADMAST02.h"
#include "tables/ADMAST99.h"
#include "tables/ADREP02A.h"
#include "tables/GDATA02A.h"
#include "tables/GDATA03A.h"
#include "tables/GDATA06A.h"
#include "tables/GDATA07A.h"
#include "tables/GDSCDE99.h"
#include "tables/HDATA01A.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA07A.h"
#include "tables/HDHBRB99.h"
#include "tables/SDATA02A.h"

namespace kvr::animals::calving {

namespace {

using C = db::ADREP01A;
using db::GDATA02A;

UpdCalvingStats& form(ui::DeclaredForm& f) {
  return static_cast<UpdCalvingStats&>(f);
}

// The form's own values, for the bindings the declared form makes while it is
// being built: the values are a base built before it, so they exist, but the
// object is not yet of the form's type, which the type check of the
// sanitizer would report for the downcast that only finds them.
__attribute__((no_sanitize("vptr"))) CalvingFormValues& valuesOf(ui::DeclaredForm& f) {
  return const_cast<CalvingFormValues&>(static_cast<UpdCalvingStats&>(f).values());
}

bool oneOf(std::string_view code, std::initializer_list<const char*> codes) {
  return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

std::string clip(std::string_view text) {
  return std::string(rtrimView(text));
}

// The progeny's breed the breed-scoped codes are looked up with.
std::string progenyBreedOf(Context& ctx) {
  return clip(ctx.access<C>().rec.BRDCODE.view());
}

// A system code entry of `category` (of the progeny's breed when `byBreed`)
// whose number goes into `numberField` of the calving.
ui::EntryDecl codeEntry(QString prompt, const char* name, int numberField, std::string category, bool byBreed = false) {
  auto breedFor = [byBreed](Context& c) { return byBreed ? progenyBreedOf(c) : std::string("000"); };
  ui::LookupDecl l{
      .table = &GDATA02A::def(),
      .key = GDATA02A::CATEGORYBREEDSYSCODEK,
      .codeField = GDATA02A::F_SYSCODE,
      .scope =
          [category, breedFor](FileManager& f) {
            f.setFieldText(GDATA02A::F_CATEGORY, category);
            f.setFieldText(GDATA02A::F_BRDCODE, breedFor(f.context()));
          },
      .numberField = numberField,
      .codeNumberField = GDATA02A::F_SCNUMBER,
      .numberKey = GDATA02A::SCNUMBERK,
      .descriptionField = GDATA02A::F_SCDESCRIP,
      .descriptionWidth = 68,
      .open =
          [category, breedFor](Context& c) {
            auto chosen = common::SelSystemCode(c, category, breedFor(c));
            if (!chosen) return static_cast<int>(ui::RequestCancelled);
            c.access<GDATA02A>().rec = *chosen;
            return static_cast<int>(ui::RequestCompleted);
          },
      .zeroPad = 3,
  };
  return ui::lookup(prompt, l, "@s3").named(QString::fromLatin1(name));
}

// A production or feeding group entry (table T: HDATA06A or HDATA07A) whose
// number goes into `numberField` of the calving.
template <class T>
ui::EntryDecl groupEntry(QString prompt, const char* name, int numberField, const ui::ListDecl& list) {
  ui::LookupDecl l{
      .table = &T::def(),
      .key = T::GROUPCODEK,
      .codeField = T::F_GROUPCODE,
      .numberField = numberField,
      .codeNumberField = T::F_GROUPNUMB,
      .numberKey = T::GROUPNUMBK,
      .descriptionField = T::F_GROUPDESC,
      .descriptionWidth = 68,
      .list = &list,
  };
  return ui::lookup(prompt, l, "@s8").named(QString::fromLatin1(name)).onTab(1);
}

// A value of the form's own shown read-only.
template <class T>
ui::EntryDecl localDisplay(QString prompt, const char* name, T CalvingFormValues::*member, std::string picture) {
  return ui::display(prompt, -1, std::move(picture))
      .named(QString::fromLatin1(name))
      .boundTo([member](ui::DeclaredForm& f) { return ui::Binding::var(valuesOf(f).*member); });
}

template <bool (UpdCalvingStats::*handler)()>
std::function<bool(ui::DeclaredForm&, ui::Field&)> on() {
  return [](ui::DeclaredForm& f, ui::Field&) { return (form(f).*handler)(); };
}

// A value of the form's own entered on the second tab.
ui::EntryDecl localEntry(QString prompt, const char* name, std::string CalvingFormValues::*member,
                         std::string picture) {
  return ui::entry(prompt, -1, std::move(picture))
      .named(QString::fromLatin1(name))
      .onTab(1)
      .boundTo([member](ui::DeclaredForm& f) { return ui::Binding::var(valuesOf(f).*member); });
}

// A milking-system number of the calving on the second tab.
ui::EntryDecl numberEntry(QString prompt, const char* name, int field,
                          std::function<bool(ui::DeclaredForm&, ui::Field&)> accepted) {
  ui::EntryDecl e = ui::entry(prompt, field, "@s15").named(QString::fromLatin1(name)).onTab(1);
  e.accepted = std::move(accepted);
  return e;
}

// Digits only (a point, a sign or a blank inside is not a number of a tag).
bool digitsOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The number with leading zeros to `width` digits; blank for zero.
std::string padded(const std::string& digits, std::size_t width) {
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return std::string();
  const std::string value = digits.substr(first);
  return value.size() >= width ? value : std::string(width - value.size(), '0') + value;
}

constexpr int kChanged = ui::readOnlyIn({ui::ChangeRecord});

ui::FormDecl declare() {
  ui::EntryDecl calfDate = ui::entry("Calf Date .:", C::F_CALFDATE, "@d06B").need().named("CALFDATE");
  calfDate.readOnly = kChanged;
  calfDate.accepted = on<&UpdCalvingStats::calfDateAccepted>();
  ui::EntryDecl progBorn = ui::entry("Progeny Born .:", C::F_PROGBORN, "@n2").named("PROGBORN");
  progBorn.readOnly = kChanged;
  progBorn.accepted = on<&UpdCalvingStats::progenyBornAccepted>();
  ui::EntryDecl progHerd = ui::entry("Progeny's Herd No .:", C::F_PROGHRDNUMB, "@n3B").named("PROGHRDNUMB");
  progHerd.readOnly = kChanged;
  progHerd.accepted = on<&UpdCalvingStats::progenyHerdAccepted>();
  ui::EntryDecl gender = codeEntry("Gender Code .:", "GENCODE", C::F_GENDER, "GENC").need();
  gender.readOnly = kChanged;
  gender.accepted = on<&UpdCalvingStats::genderAccepted>();
  ui::EntryDecl req = codeEntry("Req Registration .:", "REQCODE", C::F_REQREGSTS, "REQC").need();
  req.readOnly = kChanged;
  req.tip = QStringLiteral(
      "Required Registration Status of Progeny. Code 003 creates no master animal record for the progeny, "
      "only the calving record");
  req.accepted = on<&UpdCalvingStats::requiredRegistrationAccepted>();
  ui::EntryDecl horn = codeEntry("Horn/Poll Code .:", "HORCODE", C::F_HORNPOLL, "HORC");
  horn.accepted = on<&UpdCalvingStats::hornPollAccepted>();
  ui::EntryDecl eye = codeEntry("Eye Pigmentation .:", "EYECODE", C::F_EYEPIGMENT, "EYEC", true);
  eye.accepted = on<&UpdCalvingStats::eyePigmentAccepted>();
  return ui::FormDecl{
      .procedure = kFormProcedure,
      .table = &C::def(),
      .tabs = {QStringLiteral("General"), QStringLiteral("Groups && Growth")},
      .entries =
          {
              ui::display("Dam's Herd No .:", C::F_HRDNUMB, "@n6").named("HRDNUMB"),
              calfDate,
              localDisplay("Mating Date .:", "MATDATE", &CalvingFormValues::matDate, "@d06B"),
              progBorn,
              ui::display("Dam's Gestation Length.:", C::F_GESTATION, "@n6").named("GESTATION"),
              progHerd,
              gender,
              req,
              ui::display("New Lactation Number .:", C::F_LACTNUMB, "@n6").named("LACTNUMB"),
              ui::entry("Progeny Iden No .:", C::F_PROGIDEN, "@s14").named("PROGIDEN"),
              ui::entry("Progeny's Name .:", C::F_PROGNAME, "@s49").named("PROGNAME"),
              localDisplay("Sire's Identity No .:", "SIREIDENNUMB", &CalvingFormValues::sireIden, "@s14"),
              ui::display("Dam's Age .:", C::F_DAMAGE, "@s6").named("DAMAGE"),
              localDisplay("BDam Identity No .:", "GDAMIDENNUMB", &CalvingFormValues::gdamIden, "@s14"),
              ui::display("Dam's ICP .:", C::F_DAMICP, "@n6").named("DAMICP"),
              codeEntry("Service Code .:", "IMPCODE", C::F_IMPREGNATION, "IMPC"),
              ui::display("Dam's Dry Period .:", C::F_DAMDRY, "@n6").named("DAMDRY"),
              codeEntry("Birth Status .:", "BRSCODE", C::F_BRTSTATUS, "BRSC"),
              codeEntry("Dystokia Code .:", "DYSCODE", C::F_DYSTOKIA, "DYSC"),
              codeEntry("Country Code .:", "CTYCODE", C::F_COUNTRY, "CTYC"),
              ui::display("Breed Code .:", C::F_BRDCODE, "@s3").named("BRDCODE"),
              codeEntry("Colour Code .:", "COLCODE", C::F_COLOUR, "COLC", true),
              codeEntry("Farm IDM .:", "CIDMCODE", C::F_CALFIDM, "IDMC", true),
              codeEntry("Official IDM .:", "MIDMCODE", C::F_MATIDM, "IDMC", true),
              horn,
              eye,
              ui::option("Birth Notification Type", C::F_BNOTTYPE,
                         {{QStringLiteral(" Printed"), "P"},
                          {QStringLiteral(" Electronic"), "E"},
                          {QStringLiteral(" None"), "N"}})
                  .named("BNOTTYPE"),
              ui::memoText("Remarks .:", 0).named("REMARKS"),
              groupEntry<db::HDATA06A>("Dam's Production Group .:", "PGCODE", C::F_DAMPGNUMB,
                                       common::decl::SelProductionGroup),
              ui::entry("Group Date", C::F_DAMPGDATE, "@d06B").named("DAMPGDATE").onTab(1),
              groupEntry<db::HDATA07A>("Dam's Feeding Group .:", "FGCODE", C::F_DAMFGNUMB,
                                       common::decl::SelFeedingGroup),
              ui::entry("Group Date", C::F_DAMFGDATE, "@d06B").named("DAMFGDATE").onTab(1),
              groupEntry<db::HDATA06A>("Progeny's Production Group Code .:", "PPGCODE", C::F_PROGPGNUMB,
                                       common::decl::SelProductionGroup),
              groupEntry<db::HDATA07A>("Progeny's Feeding Group .:", "PFGCODE", C::F_PROGFGNUMB,
                                       common::decl::SelFeedingGroup),
              numberEntry("Dam's Milk Machine Identity .:", "DAMMLKNUMB", C::F_DAMMLKNUMB,
                          on<&UpdCalvingStats::damMilkMachineAccepted>()),
              numberEntry("Dam's Activity Tag Number .:", "DAMACTNUMB", C::F_DAMACTNUMB,
                          on<&UpdCalvingStats::activityTagAccepted>()),
              localEntry("Dam's Electronic Number .:", "DAMELTNUMB", &CalvingFormValues::damElectronic, "@s24"),
              numberEntry("Progeny's Milk Machine Identity .:", "PROGMLKNUMB", C::F_PROGMLKNUMB,
                          on<&UpdCalvingStats::progenyMilkMachineAccepted>()),
              localEntry("Progeny's Electronic Number .:", "PROGELTNUMB", &CalvingFormValues::progenyElectronic,
                         "@s24"),
          },
      .ok = {[](ui::DeclaredForm& f) { return form(f).preSaveCheck(); }},
      .store = [](ui::DeclaredForm& f, int request) { return form(f).post(request); },
  };
}

const ui::FormDecl& calvingForm() {
  static const ui::FormDecl d = declare();
  return d;
}

std::optional<db::ADATA01A::Record> masterRecord(Context& ctx, std::uint32_t number) {
  std::optional<db::ADATA01A::Record> found;
  if (number == 0) return found;
  lookUp<db::ADMAST99>(
      ctx, db::ADMAST99::ANIMNUMBK, [&](auto& r) { r.ANIMNUMB = number; }, [&](auto& r) { found = r; });
  return found;
}

std::optional<db::HDATA01B::Record> herdBreedOf(Context& ctx, std::uint16_t herd, std::string_view breed) {
  std::optional<db::HDATA01B::Record> found;
  lookUp<db::HDHBRB99>(
      ctx, db::HDHBRB99::HRDNUMBBRDCODEK,
      [&](auto& r) {
        r.HRDNUMB = herd;
        r.BRDCODE = std::string(breed);
      },
      [&](auto& r) { found = r; });
  return found;
}

// The number of the system code of `category`, breed "000" (0 when missing).
std::uint16_t systemCodeNumber(Context& ctx, const char* category, const char* code) {
  std::uint16_t number = 0;
  lookUp<db::GDSCDE99>(
      ctx, db::GDSCDE99::CATEGORYBREEDSYSCODEK,
      [&](auto& r) {
        r.CATEGORY = category;
        r.BRDCODE = "000";
        r.SYSCODE = code;
      },
      [&](auto& r) { number = r.SCNUMBER; });
  return number;
}

void warning(const std::string& text) {
  kvr::messageBox("Warning", text, Icon::Exclamation);
}

bool question(const std::string& caption, const std::string& text, Icon icon) {
  return kvr::messageBox(caption, text, icon, {std::string(button::Yes), std::string(button::No)}, 2) == 1;
}

// Whether a row of T with the herd and identity of `key` is one that counts.
template <class T, class Counts>
bool anyWith(Context& ctx, int key, std::uint16_t herd, const std::string& identity, Counts counts) {
  common::Use<T> rows(ctx);
  rows->clearBuffer();
  for (const auto& row : range(*rows, key, herd, identity))
    if (counts(row)) return true;
  return false;
}

const char* const kLactatingQuestion =
    "This Animal is still Lactating...\r\rIf it is an Abortion and you want to terminate\rthe current lactation and "
    "start a new lactation,\rAnswer \"Yes\".\r\rIf it is not an Abortion or you do NOT want to start\ra new "
    "lactation, Answer \"No\" to abort the function.\r\rYou can load a Heat record with the Observation code\r\"005 "
    "- Abortion\" that will terminate the Pregnancy but\rit would not start a new lactation. Official Milk "
    "Recording\rconsiders an abortion after 210 days in Calf as the end of\rthe current lactation and the start of "
    "a new lactation,\rin which case you should answer \"Yes\" to this Question.\r\rA pregnancy that was shorter "
    "than 50 days can be terminated\rwith the Heat Observation code \"004 - Resorption\"\r\rContinue to Insert an "
    "Aborted Calving record?\r";
const char* const kNotPregnant =
    "The Animal was not Confirmed Pregnant...\rDo you want to continue to record a calving";

}  // namespace

UpdCalvingStats::UpdCalvingStats(Context& context, std::uint32_t dam, QWidget* parent)
    : DeclaredForm(context, calvingForm(), parent), damNumber_(dam) {
  if (damNumber_ == 0) damNumber_ = context.access<C>().rec.ANIMNUMB;
}

ui::Field& UpdCalvingStats::control(const char* name) const {
  return *entry(QString::fromLatin1(name));
}

std::string UpdCalvingStats::code(const char* name) const {
  return clip(control(name).binding().get());
}

C::Record& UpdCalvingStats::calving() const {
  return static_cast<Access<C>&>(file()).rec;
}

bool UpdCalvingStats::refuse(const char* name) {
  select(control(name));
  return false;
}

bool UpdCalvingStats::warn(const char* name, const std::string& text) {
  warning(text);
  return refuse(name);
}

bool UpdCalvingStats::opening() {
  Context& c = context();
  if (damNumber_ == 0) return false;
  {
    common::Use<db::ADATA01A> dams(c);
    dams->clearBuffer();
    dams.rec().ANIMNUMB = damNumber_;
    if (dams->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      warning("Unable to read Dam record:\r" + clip(dams->errorText()));
      return false;
    }
    dam_ = dams.rec();
  }
  const auto hb = herdBreedOf(c, dam_.HRDNUMB, clip(dam_.BRDCODE.view()));
  if (!hb) {
    warning("Unable to Read Herd/Breed Parameter record");
    return false;
  }
  damHerdBreed_ = *hb;
  lookUp<db::HDATA01A>(
      c, db::HDATA01A::HRDNUMBK, [&](auto& r) { r.HRDNUMB = dam_.HRDNUMB; },
      [&](auto& r) { herdName = clip(r.HERDNAME.view()); });
  {
    common::Use<db::SDATA02A> folders(c);
    folders->clearBuffer();
    folders->set(-1);
    milkingSystem = folders->next() == Level::Benign && folders.rec().EMMSENDNUMB > 0;
    std::uint32_t dictionary = 0;
    if (milkingSystem)
      lookUp<db::GDATA06A>(
          c, db::GDATA06A::SENDNUMBK, [&](auto& r) { r.SENDNUMB = folders.rec().EMMSENDNUMB; },
          [&](auto& r) { dictionary = r.DICTNUMB; });
    if (dictionary != 0)
      lookUp<db::GDATA07A>(
          c, db::GDATA07A::DICTNUMBK, [&](auto& r) { r.DICTNUMB = dictionary; },
          [&](auto& r) {
            if (!oneOf(clip(r.DICTCODE.view()), {"ALPRO_DD", "DELPRO_DD", "SAE_AFIKIM", "GEA_DD"})) return;
            dictCode = clip(r.DICTCODE.view());
            dictVersion = clip(r.DICTVER.view());
          });
  }
  std::string who = clip(dam_.IDENNUMB.view());
  if (!clip(dam_.NAME.view()).empty()) who += " - " + clip(dam_.NAME.view());
  const QString whom = QString::fromLatin1(who.c_str());
  const QString view = QStringLiteral("View Record");
  setTitles(("Add a Calving Record for: " + whom).left(80), ("Edit Calving Record for: " + whom).left(80), view, view);
  if (request() == ui::InsertRecord) {
    common::Use<db::GDATA03A> parameters(c);
    parameters->clearBuffer();
    parameters->set(-1);
    if (parameters->next() != Level::Benign) {
      warning("Unable to Read System Parameter Record");
      return false;
    }
    clearNormal = parameters.rec().CLRNSRFLAG != 0;
    clearFlushing = parameters.rec().CLRESRFLAG != 0;
    if (dam_.LACTSTATUS != 0) {
      if (!question("Question", kLactatingQuestion, Icon::Question)) return false;
      abortion = true;
    }
    if (dam_.PREGSTATUS == 0 && !question("Warning", kNotPregnant, Icon::Exclamation)) return false;
  }
  if (!DeclaredForm::opening()) return false;
  const bool registered = oneOf(clip(damHerdBreed_.REGSTATUS.view()), {"G", "R"});
  control("PGCODE").setRequired(registered);
  control("DAMPGDATE").setRequired(registered).setReadOnly(!registered);
  if (!milkingSystem)
    for (const char* name : {"DAMMLKNUMB", "DAMACTNUMB", "PROGMLKNUMB"}) control(name).setReadOnly(true);
  return true;
}

void UpdCalvingStats::primeRecord() {
  C::Record& r = calving();
  r.ANIMNUMB = damNumber_;
  r.HRDNUMB = dam_.HRDNUMB;
  r.PROGBORN = 1;
  r.STRUCTIDNO = "F";
  r.BNOTTYPE = "N";
  r.BNOTFLAG = "U";
  damElectronic = clip(dam_.ELTNUMB.view());
  if (milkingSystem) {
    r.DAMMLKNUMB = dam_.MLKNUMB.view();
    r.DAMACTNUMB = dam_.ACTNUMB.view();
  }
  if (abortion) {
    r.REQREGSTS = systemCodeNumber(context(), "REQC", "003");
    control("REQCODE").showStored();
  }
}

void UpdCalvingStats::loaded() {
  C::Record& r = calving();
  if (r.OESNUMB != 0)
    lookUp<db::ADREP02A>(
        context(), db::ADREP02A::OESNUMBK, [&](auto& o) { o.OESNUMB = r.OESNUMB; },
        [&](auto& o) { matDate = o.MATDATE; });
  else
    matDate = r.CALFDATE - r.GESTATION;
  if (const auto sire = masterRecord(context(), r.SIRENUMB)) sireIden = clip(sire->IDENNUMB.view());
  if (const auto gdam = masterRecord(context(), r.GDAMNUMB)) gdamIden = clip(gdam->IDENNUMB.view());
  damElectronic = clip(r.DAMELTNUMB.view());
  progenyElectronic = clip(r.PROGELTNUMB.view());
  for (const char* name : {"DAMELTNUMB", "PROGELTNUMB", "DAMMLKNUMB", "DAMACTNUMB", "PROGMLKNUMB", "PROGIDEN"})
    control(name).setReadOnly(true);
  if (!oneOf(code("REQCODE"), {"001", "002"})) control("PROGNAME").setReadOnly(true);
  displayAll(true);
}

void UpdCalvingStats::clearMating() {
  C::Record& r = calving();
  r.GESTATION = 0;
  r.PROGHRDNUMB = 0;
  r.IMPREGNATION = 0;
  r.SIREBRDCODE = "";
  r.SIRENUMB = 0;
  r.DAMBRDCODE = "";
  r.GDAMNUMB = 0;
  r.BRDCODE = "";
  r.OESNUMB = 0;
  sireIden.clear();
  sireName.clear();
  gdamIden.clear();
  gdamName.clear();
  breedName.clear();
  progHerdName.clear();
  matDate = 0;
  parentsFound = false;
}

// The service that led to the calving: the latest mating of the dam's current
// lactation with a pregnancy diagnosis; from it the mating date, the parents
// and the progeny's breed.
void UpdCalvingStats::serviceDetails() {
  Context& c = context();
  C::Record& r = calving();
  clearMating();
  matingCount = 0;
  {
    common::Use<db::ADREP02A> services(c);
    services->clearBuffer();
    services.rec().ANIMNUMB = dam_.ANIMNUMB;
    services.rec().LACTNUMB = dam_.LACTNUMB;
    for (const auto& s : range(*services, db::ADREP02A::ANIMLACTNUMBMATDATEK, dam_.ANIMNUMB, dam_.LACTNUMB)) {
      (void)s;
      if (services.rec().MATDATE != 0) ++matingCount;
    }
  }
  std::optional<db::ADREP02A::Record> service;
  {
    common::Use<db::ADREP02A> services(c);
    services->clearBuffer();
    services.rec().ANIMNUMB = dam_.ANIMNUMB;
    services.rec().LACTNUMB = dam_.LACTNUMB;
    services.rec().PDDATE = std::numeric_limits<std::int32_t>::max();  // the latest diagnosis first
    for (const auto& s : range(*services, db::ADREP02A::ANIMLACTNUMBPDDATE1DK, dam_.ANIMNUMB, dam_.LACTNUMB)) {
      (void)s;
      if (services.rec().PDRESULT != 0 && services.rec().MATDATE != 0) {
        service = services.rec();
        break;
      }
    }
  }
  if (!service) return;
  matDate = service->MATDATE;
  r.OESNUMB = service->OESNUMB;
  r.EMBNUMB = service->EMBNUMB;
  r.SIRENUMB = service->SIRENUMB;
  r.GDAMNUMB = service->GDAMNUMB != 0 ? service->GDAMNUMB : service->ANIMNUMB;
  r.IMPREGNATION = service->IMPREGNATION;
  const std::string impCode = systemCodeOf(c, r.IMPREGNATION);
  if (impCode.empty()) r.IMPREGNATION = 0;
  if (const auto sire = masterRecord(c, r.SIRENUMB)) {
    sireIden = clip(sire->IDENNUMB.view());
    sireName = clip(sire->NAME.view()).substr(0, 30);
    r.SIREBRDCODE = clip(sire->BRDCODE.view());
  } else {
    r.SIRENUMB = 0;
  }
  std::optional<db::ADATA01A::Record> gdam = dam_;
  if (impCode == "004") {
    gdam = masterRecord(c, r.GDAMNUMB);
    if (!gdam) r.GDAMNUMB = 0;
  }
  if (gdam) {
    gdamIden = clip(gdam->IDENNUMB.view());
    gdamName = clip(gdam->NAME.view()).substr(0, 30);
    r.DAMBRDCODE = clip(gdam->BRDCODE.view());
    r.PROGHRDNUMB = gdam->HRDNUMB;
  }
  r.GESTATION = static_cast<std::uint16_t>(r.CALFDATE - matDate);
  if (r.SIRENUMB == 0 || r.GDAMNUMB == 0) return;
  const std::string breed = progenyBreed(c, clip(r.DAMBRDCODE.view()), clip(r.SIREBRDCODE.view()));
  if (breed.empty()) return;
  parentsFound = true;
  r.BRDCODE = breed;
}

bool UpdCalvingStats::calfDateAccepted() {
  C::Record& r = calving();
  if (r.CALFDATE > today()) return warn("CALFDATE", "The Calf Date cannot be a date in the future ?");
  if (okChecked || r.CALFDATE == 0 || request() != ui::InsertRecord) return true;
  serviceDetails();
  control("IMPCODE").showStored();
  r.LACTNUMB = static_cast<std::uint16_t>(dam_.LACTNUMB + 1);
  if (r.LACTNUMB > 1)
    r.DAMAGE = common::CALCANIMALSAGE(1, dam_.BRTDATE, r.CALFDATE).str();
  else
    r.DAMAGE = clip(common::CALCANIMALSAGE(0, dam_.BRTDATE, r.CALFDATE).view()) + "m";
  const auto dry = damDryPeriod(context(), dam_.ANIMNUMB, r.CALFDATE);
  if (!dry) {
    displayAll(true);
    return warn("CALFDATE", kBeforeDryOff);
  }
  r.DAMDRY = *dry;
  if (dam_.LASTCALFDATE != 0) r.DAMICP = static_cast<std::uint16_t>(r.CALFDATE - dam_.LASTCALFDATE);
  displayAll(true);
  if (!parentsFound)
    return warn("CALFDATE",
                "Unable to obtain a Usable Mating record.\r\rThe Biological Parents must be present in\rthe last "
                "confirmed mating record for the Dam.");
  const Date expected = dam_.EXPCALFDATE;
  if (expected != 0 && (r.CALFDATE + 14 < expected || r.CALFDATE > expected + 14)) {
    const std::string entered = common::dateText(r.CALFDATE), exp = common::dateText(expected);
    if (r.CALFDATE < expected) {
      const auto answer =
          ReqCalfDateOption(context(), "\r\nThe Entered Calf Date (" + entered + ") and\r\nthe Expected Calf Date (" +
                                           exp + ")\r\nis more than 14 days apart !!!");
      if (answer == 4) return refuse("CALFDATE");
      if (answer == 16) {
        clearMating();
        displayAll(true);
        return refuse("CALFDATE");
      }
    } else if (!question("Friendly Warning",
                         "The Entered Calf Date (" + entered + ") and\rthe Expected Calf Date (" + exp +
                             ")\r     is more than 14 days apart !!!\r\r     Accept the Entered Calf Date?",
                         Icon::Question)) {
      return refuse("CALFDATE");
    }
  }
  displayAll(true);
  return true;
}

bool UpdCalvingStats::progenyBornAccepted() {
  if (calving().PROGBORN == 0) return refuse("PROGBORN");
  return true;
}

bool UpdCalvingStats::progenyHerdAccepted() {
  C::Record& r = calving();
  if (okChecked || request() != ui::InsertRecord) return true;
  if (r.CALFDATE == 0) return refuse("CALFDATE");
  if (r.PROGHRDNUMB == 0) return true;
  const auto hb = herdBreedOf(context(), r.PROGHRDNUMB, clip(r.BRDCODE.view()));
  if (!hb) {
    return warn("PROGHRDNUMB", "Unable to read Herd (" + std::to_string(r.PROGHRDNUMB) + ") / Breed (" +
                                   clip(r.BRDCODE.view()) + ") Parameters record:\r");
  }
  progenyHerdBreed_ = *hb;
  r.STRUCTIDNO = clip(hb->STRUCTIDEN.view()) == "S" ? "S" : "F";
  r.BRTSTATUS = hb->BRTSTATUS;
  r.COLOUR = hb->COLOUR;
  r.COUNTRY = hb->COUNTRY;
  r.DYSTOKIA = hb->DYSTOKIA;
  r.CALFIDM = hb->CALFIDM;
  r.MATIDM = hb->MATIDM;
  r.HORNPOLL = hb->HORNPOLL;
  r.EYEPIGMENT = hb->EYEPIGMENT;
  r.BNOTTYPE = hb->BNOTTYPE;
  if (abortion) {
    const std::uint16_t status = systemCodeNumber(context(), "BRSC", r.GESTATION > kSevenMonths ? "012" : "011");
    if (status != 0) r.BRTSTATUS = status;
  }
  // The dam's groups after calving and the calf's groups at birth.
  const auto& dhb = damHerdBreed_;
  r.DAMPGNUMB = dam_.LACTNUMB == 0 ? dhb.HPGNUMB : dam_.HPSTATUS != 0 ? dhb.CPGNUMBHP : dhb.CPGNUMB;
  r.DAMFGNUMB = dam_.LACTNUMB == 0 ? dhb.HFGNUMB : dam_.HPSTATUS != 0 ? dhb.CFGNUMBHP : dhb.CFGNUMB;
  r.PROGPGNUMB = hb->KPGNUMB;
  r.PROGFGNUMB = hb->KFGNUMB;
  r.DAMPGDATE = r.DAMPGNUMB != 0 ? r.CALFDATE : 0;
  r.DAMFGDATE = r.DAMFGNUMB != 0 ? r.CALFDATE : 0;
  for (const char* name : {"PGCODE", "FGCODE", "PPGCODE", "PFGCODE"}) control(name).showStored();
  if (r.GESTATION == 0) r.GESTATION = damHerdBreed_.AVGGESTATION;
  for (const char* name :
       {"BRSCODE", "COLCODE", "CTYCODE", "DYSCODE", "CIDMCODE", "MIDMCODE", "HORCODE", "EYECODE", "IMPCODE"})
    control(name).showStored();
  displayAll(true);
  return true;
}

bool UpdCalvingStats::genderAccepted() {
  if (okChecked || request() != ui::InsertRecord) return true;
  const std::string g = code("GENCODE");
  if (g.empty()) return true;
  if (!oneOf(g, {"000", "001", "002"}))
    return warn("GENCODE",
                "A calf cannot be born as an Ox or Spayed Female...\rUse codes \"000\", \"001\" or \"002\" for the "
                "Gender Code please");
  if (abortion) return true;
  C::Record& r = calving();
  std::uint16_t req = 0;
  if (g == "000")
    req = systemCodeNumber(context(), "REQC", "003");
  else
    req = g == "001" ? progenyHerdBreed_.HEIFREQREG : progenyHerdBreed_.BULLREQREG;
  if (req != 0 && !systemCodeOf(context(), req).empty()) {
    r.REQREGSTS = req;
    control("REQCODE").showStored();
  }
  return true;
}

bool UpdCalvingStats::lockHead() {
  for (const char* name : {"CALFDATE", "PROGBORN", "PROGHRDNUMB", "GENCODE", "REQCODE"})
    control(name).setReadOnly(true);
  return true;
}

bool UpdCalvingStats::requiredRegistrationAccepted() {
  C::Record& r = calving();
  if (r.CALFDATE == 0) return refuse("CALFDATE");
  if (r.PROGBORN == 0) return refuse("PROGBORN");
  const std::string req = code("REQCODE");
  if (req.empty()) return true;
  if (req != "003" && r.PROGHRDNUMB == 0) return refuse("PROGHRDNUMB");
  if (code("GENCODE").empty()) return refuse("GENCODE");
  if (okChecked || request() != ui::InsertRecord) return true;
  const bool kept = req != "003";
  if (!kept) {
    r.STRUCTIDNO = "F";
    r.PROGIDEN = "";
    r.PROGNAME = "";
    r.TATNUMB = "";
    r.PROGHRDNUMB = 0;
    progHerdName.clear();
  }
  control("PROGIDEN").setRequired(kept).setReadOnly(!kept);
  control("PROGNAME").setReadOnly(!kept);
  displayAll(true);
  return lockHead();
}

bool UpdCalvingStats::hornPollAccepted() {
  const std::string h = code("HORCODE");
  if (h.empty() || okChecked) return true;
  if (oneOf(h, {"004", "005", "006"}))
    return warn("HORCODE",
                "The Horn/Poll codes 004, 005 & 006 are not applicable during birth.\rPlease use one of the other "
                "codes to indicate the Calf's Horn/Poll Status.");
  return true;
}

bool UpdCalvingStats::eyePigmentAccepted() {
  const std::string e = code("EYECODE");
  const bool some = !e.empty() && std::all_of(e.begin(), e.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
                    std::stoi(e) != 0;
  if (some) return calving().BRDCODE.view().find_first_not_of(' ') != std::string_view::npos || refuse("BRDCODE");
  calving().EYEPIGMENT = 0;
  control("EYECODE").setRequired(false).showStored();
  return true;
}

// The milk-machine number by the rules of the linked milking system: a
// number of digits only where the system wants one, with its leading zeros.
bool UpdCalvingStats::milkMachineAccepted(const char* name) {
  if (!milkingSystem || okChecked) return true;
  ui::Field& f = control(name);
  const std::string value = clip(f.binding().get());
  if (value.empty()) return true;
  const bool alpro = dictCode == "ALPRO_DD";
  std::size_t width = 0;
  if (alpro)
    width = oneOf(dictVersion, {"700", "680", "670", "665", "660", "654", "650", "640"}) ? 6 : 4;
  else if (dictCode == "DELPRO_DD")
    width = 6;
  else if (dictCode == "GEA_DD")
    width = oneOf(dictVersion, {"Dummy", "5.017"}) ? 6 : 0;
  else
    return true;
  if (!digitsOnly(value)) {
    kvr::messageBox("Warning...", "The Milk Machine Identity Number must be Numeric", Icon::Exclamation);
    return refuse(name);
  }
  if (width != 0) f.binding().set(padded(value, width));
  f.display();
  return true;
}

bool UpdCalvingStats::damMilkMachineAccepted() {
  return milkMachineAccepted("DAMMLKNUMB");
}

bool UpdCalvingStats::progenyMilkMachineAccepted() {
  return milkMachineAccepted("PROGMLKNUMB");
}

bool UpdCalvingStats::activityTagAccepted() {
  if (!milkingSystem || okChecked || !oneOf(dictCode, {"ALPRO_DD", "DELPRO_DD"})) return true;
  C::Record& r = calving();
  const std::string value = clip(r.DAMACTNUMB.view());
  if (value.empty()) return true;
  auto tell = [&](const char* text) {
    kvr::messageBox("Warning...", text, Icon::Exclamation);
    return refuse("DAMACTNUMB");
  };
  if (!digitsOnly(value)) return tell("The Activity Tag Number must be Numeric");
  const auto first = value.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? std::string() : value.substr(first);
  if (significant.size() > 5 || (!significant.empty() && std::stoul(significant) > 65530))
    return tell("The Activity Tag Number cannot be Bigger than 65,530");
  r.DAMACTNUMB = padded(value, 5);
  control("DAMACTNUMB").display();
  return true;
}

bool UpdCalvingStats::focusOn(Focus focus) {
  static const std::pair<Focus, const char*> controls[] = {
      {Focus::ReqCode, "REQCODE"},        {Focus::ImpCode, "IMPCODE"},        {Focus::BrsCode, "BRSCODE"},
      {Focus::DysCode, "DYSCODE"},        {Focus::CtyCode, "CTYCODE"},        {Focus::GenCode, "GENCODE"},
      {Focus::ColCode, "COLCODE"},        {Focus::CidmCode, "CIDMCODE"},      {Focus::MidmCode, "MIDMCODE"},
      {Focus::HorCode, "HORCODE"},        {Focus::EyeCode, "EYECODE"},        {Focus::ProgHerd, "PROGHRDNUMB"},
      {Focus::IdentityPart1, "PROGIDEN"}, {Focus::IdentityPart2, "PROGIDEN"}, {Focus::IdentityPart3, "PROGIDEN"},
      {Focus::SireIden, "SIREIDENNUMB"},  {Focus::GdamIden, "GDAMIDENNUMB"},  {Focus::BrdCode, "BRDCODE"},
  };
  for (const auto& [f, name] : controls)
    if (f == focus) return refuse(name);
  return refuse("CALFDATE");
}

// The progeny's identity, taken by an animal, a calving or a further calf
// (the calving's own calf and the calving itself not counted on a change).
bool UpdCalvingStats::identityTaken() {
  Context& c = context();
  const C::Record& r = calving();
  const std::string iden = clip(r.PROGIDEN.view());
  const bool insert = request() == ui::InsertRecord;
  if (anyWith<db::ADMAST99>(c, db::ADMAST99::HRDIDENNUMBK, r.PROGHRDNUMB, iden,
                            [&](const auto& a) { return insert || a.ANIMNUMB != r.PROGNUMB; }))
    return warn("PROGIDEN", "There is already a Animal with this Identity Number");
  if (anyWith<db::ADCALF99>(c, db::ADCALF99::PROGHRDNUMBIDENK, r.PROGHRDNUMB, iden,
                            [&](const auto& a) { return insert || a.BNOTNUMB != r.BNOTNUMB; }))
    return warn("PROGIDEN", "There is already a Calf with this Identity Number");
  if (insert &&
      anyWith<db::ADCALM99>(c, db::ADCALM99::PROGHRDNUMBIDENK, r.PROGHRDNUMB, iden, [](const auto&) { return true; }))
    return warn("PROGIDEN", "There is already a Multi-Calf Record with this Identity Number");
  return false;
}

bool UpdCalvingStats::preSaveCheck() {
  Context& c = context();
  C::Record& r = calving();
  CalvingEntry e;
  e.insert = request() == ui::InsertRecord;
  e.reqCode = code("REQCODE");
  e.impCode = code("IMPCODE");
  e.brsCode = code("BRSCODE");
  e.genCode = code("GENCODE");
  e.horCode = code("HORCODE");
  e.eyeCode = code("EYECODE");
  e.matingDate = matDate;
  e.matingCount = matingCount;
  e.minGestation = damHerdBreed_.MINGESTATION;
  e.maxGestation = damHerdBreed_.MAXGESTATION;
  if (Focus f = checkCalvingRules(c, r, e); f != Focus::None) return focusOn(f);
  if (e.impCode != "004") {
    r.GDAMNUMB = dam_.ANIMNUMB;
    r.DAMBRDCODE = clip(dam_.BRDCODE.view());
    gdamIden = clip(dam_.IDENNUMB.view());
  }
  const bool kept = oneOf(e.reqCode, {"001", "002"});
  if (!kept) {
    r.PROGIDEN = "";
    r.PROGHDM = "";
    r.PROGYEAR = "";
    r.PROGSEQNUMB = "";
    r.PROGSEQNOHRD = "";
  }
  if (e.insert) {
    if (abortion && e.reqCode != "003")
      return warn("REQCODE",
                  "This is a Lactating Animal that must have Aborted\rYou must use the Required Registration "
                  "Code:\r\"003 - Recorded Birth (Progeny Discarded)\"");
    if (abortion && !oneOf(e.brsCode, {"011", "012"}))
      return warn("BRSCODE",
                  "This is a Lactating Animal that must have Aborted\rYou must use either the Birth Status "
                  "Code:\r\"011 - Abortion (Before 7 Months)\" or\r\"012 - Abortion (After 7 Months)\"");
    if (kept && identityTaken()) return false;
    if (!damElectronic.empty() && damElectronic == progenyElectronic)
      return warn("DAMELTNUMB", "The Electronic Number of the Dam and the Progeny Cannot be the Same");
    if (r.PROGBORN > 1)
      return warn("PROGBORN", "The number of Calf Transactions is not\rthe same as the Progeny Born amount?..");
  } else if (kept && identityTaken()) {
    return false;
  }
  if (dam_.FERTSTATUS == 0)
    clearBarren = question("Warning/Question",
                           "           The Animal's Fertility Status Flag is Off!\rIn other words, she was marked "
                           "Barren and/or Due for Culling.\r\r            Must the Barren/Culling Status be "
                           "Cleared?\r",
                           Icon::Question);
  okChecked = true;
  return true;
}

bool UpdCalvingStats::post(int request) {
  C::Record& r = calving();
  const std::string remarks = file().memo(0);
  try {
    if (request != ui::InsertRecord) return saveChangedCalving(context(), r, remarks);
    CalvingPosting p;
    p.remarks = remarks;
    p.reqCode = code("REQCODE");
    p.genCode = code("GENCODE");
    p.impCode = code("IMPCODE");
    p.midmCode = code("MIDMCODE");
    p.abortion = abortion;
    p.clearNormalRecommendations = clearNormal;
    p.clearFlushingRecommendations = clearFlushing;
    p.clearBarren = clearBarren;
    p.structuredName = "F";
    p.damElectronic = damElectronic;
    p.progenyElectronic = progenyElectronic;
    r.DAMELTNUMB = damElectronic;
    r.PROGELTNUMB = progenyElectronic;
    askFamilyLinks(context(), r, p);
    return postCalving(context(), r, p);
  } catch (const common::ProgramHalted&) {
    return false;  // told; everything rolled back
  }
}

int openCalvingForm(Context& ctx, int request, std::uint32_t dam, QWidget* parent) {
  ctx.globalRequest = request;
  UpdCalvingStats f(ctx, dam, parent);
  return f.run();
}

namespace {

// Started with the request as its argument and the dam as the call's animal.
const LibraryProcedure registration =
    common::modalProcedure(lib::kvr41(), kFormProcedure, [](Context& ctx, const ProcedureCall& call) {
      const int request = call.args.empty() ? ctx.globalRequest : static_cast<int>(call.number(0));
      ctx.globalResponse = openCalvingForm(ctx, request, call.animal.value_or(0));
    });

}  // namespace

}  // namespace kvr::animals::calving
