#include "animals/reproduction/UpdOestrusRecord.h"

#include <limits>

#include "animals/reproduction/ChkMatingRefInt.h"
#include "animals/reproduction/checks.h"
#include "animals/reproduction/cyclepost.h"
#include "animals/reproduction/derivations.h"
#include "animals/veterinary/healthrecords.h"
#include "animals/veterinary/vetlookups.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/select/herdselect.h"
#include "common/select/singleselect.h"
#include "common/tableuse.h"
#include "core/errors.h"
#include "core/text.h"
#include "core/library.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADOEST99.h"
#include "tables/GDATA02A.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER06A.h"

namespace kvr::animals::repro {

namespace {

using db::ADREP02A;

constexpr Date kHighestDate = std::numeric_limits<Date>::max();
constexpr std::string_view kNoSpotter = "This Operator does not have the Oestrus Spotter Responsibility";

HeatForm& form(ui::DeclaredForm& f) {
  return static_cast<HeatForm&>(f);
}

template <class Step>
std::function<bool(ui::DeclaredForm&, ui::Field&)> onLeave(Step step) {
  return [step](ui::DeclaredForm& f, ui::Field&) { return (form(f).*step)(); };
}
template <class Step>
std::function<bool(ui::DeclaredForm&)> okStep(Step step) {
  return [step](ui::DeclaredForm& f) { return (form(f).*step)(); };
}

ui::FormDecl declare() {
  ui::EntryDecl date = ui::entry("Heat/Oestrus Date .:", ADREP02A::F_OESDATE, "@d06B").need().named("heatDate");
  date.readOnly = ui::readOnlyIn({ui::ViewRecord});
  date.accepted = onLeave(&HeatForm::heatDateLeft);
  ui::EntryDecl time = ui::entry("Heat/Oestrus Time .:", ADREP02A::F_OESTIME, "@t01B").named("heatTime");
  time.readOnly = ui::readOnlyIn({ui::ViewRecord});
  time.accepted = onLeave(&HeatForm::heatTimeLeft);
  ui::EntryDecl code = ui::lookup("Observation Code .:",
                                  {.table = &db::GDATA02A::def(),
                                   .key = db::GDATA02A::CATEGORYBREEDSYSCODEK,
                                   .codeField = db::GDATA02A::F_SYSCODE,
                                   .scope =
                                       [](FileManager& f) {
                                         f.setFieldText(db::GDATA02A::F_CATEGORY, "OESC");
                                         f.setFieldText(db::GDATA02A::F_BRDCODE, "000");
                                       },
                                   .numberField = ADREP02A::F_OESCODE,
                                   .codeNumberField = db::GDATA02A::F_SCNUMBER,
                                   .numberKey = db::GDATA02A::SCNUMBERK,
                                   .descriptionField = db::GDATA02A::F_SCDESCRIP,
                                   .descriptionWidth = 68,
                                   .list = &common::decl::SelSystemCode,
                                   .zeroPad = 3},
                                  "@n03")
                           .named("code")
                           .boundTo([](ui::DeclaredForm& f) { return ui::Binding::var(form(f).code); });
  code.readOnly = ui::readOnlyIn({ui::ViewRecord});
  code.accepted = onLeave(&HeatForm::codeLeft);
  ui::EntryDecl spotter = ui::lookup("Observation Iden .:",
                                     {.table = &db::GUSER06A::def(),
                                      .key = db::GUSER06A::HOPRIDENK,
                                      .codeField = db::GUSER06A::F_HOPRIDEN,
                                      .numberField = ADREP02A::F_OESHOPRNUMB,
                                      .codeNumberField = db::GUSER06A::F_HOPRNUMB,
                                      .numberKey = db::GUSER06A::HOPRNUMBK,
                                      .descriptionField = db::GUSER06A::F_HOPRNAME,
                                      .descriptionWidth = 30,
                                      .list = &common::decl::SelHerdOperator},
                                     "@s6")
                              .named("spotter")
                              .boundTo([](ui::DeclaredForm& f) { return ui::Binding::var(form(f).spotter); });
  spotter.readOnly = ui::readOnlyIn({ui::ViewRecord});
  spotter.accepted = onLeave(&HeatForm::spotterLeft);
  ui::EntryDecl remarks = ui::memoText("Remarks .:", kHeatRemarks).named("remarks").onTab(1);
  remarks.readOnly = ui::readOnlyIn({ui::ViewRecord});
  return ui::FormDecl{
      .procedure = std::string(kHeatForm),
      .table = &ADREP02A::def(),
      .accessItems = {"InsertAHABtn", "EditAHABtn", "DeleteAHABtn", "InsertTrtBtn", "EditTrtBtn", "DeleteTrtBtn"},
      .tabs = {QStringLiteral("General"), QStringLiteral("Remarks")},
      .entries = {ui::display("Matings .:", -1, "@n4").boundTo([](ui::DeclaredForm& f) {
                    return ui::Binding::var(form(f).matings);
                  }),
                  ui::display("Lactation Number .:", ADREP02A::F_LACTNUMB, "@n3"),
                  ui::display("Days in Milk or Age .:", ADREP02A::F_OESDIM, "@s6"), date,
                  ui::display("Days since Previous Heat .:", ADREP02A::F_OESINTER, "@n6B"), time, code, spotter,
                  remarks, ui::display("Last Modified by: Name .:", ADREP02A::F_OESUSERNAME, "@s12").onTab(1),
                  ui::display("on Date .:", ADREP02A::F_OESUSERDATE, "@d06B").onTab(1),
                  ui::display("at Time .:", ADREP02A::F_OESUSERTIME, "@t01B").onTab(1)},
      .ok = {okStep(&HeatForm::sameLactation), okStep(&HeatForm::dateAllowed), okStep(&HeatForm::heatTimeLeft),
             okStep(&HeatForm::afterCalvingOrPuberty), okStep(&HeatForm::orderAndInterval),
             okStep(&HeatForm::codeLeft)},
      .writeRelated = [](ui::DeclaredForm& f, int request) { return form(f).deleteRelated(request); },
      .store = [](ui::DeclaredForm& f, int request) { return form(f).storeHeat(request); },
  };
}

const ui::FormDecl& heatDeclaration() {
  static const ui::FormDecl d = declare();
  return d;
}

// A stop: "Warning", exclamation icon, OK; the focus goes to `to`.
bool stop(ui::FieldWindow& w, ui::Field& to, const std::string& text) {
  messageBox("Warning", text, Icon::Exclamation);
  w.select(to);
  return false;
}

// A question captioned "Warning", No the default: true on Yes; No puts the
// focus on `to`.
bool accepted(ui::FieldWindow& w, ui::Field& to, const std::string& text) {
  if (messageBox("Warning", text, Icon::Question, {std::string(button::Yes), std::string(button::No)}, 2) == 1)
    return true;
  w.select(to);
  return false;
}

// The three-digit code of a system code number; empty for 0 or a number
// that names no code.
std::string codeOf(Context& ctx, std::uint16_t number) {
  if (number == 0) return {};
  common::Use<db::GDSCDE99> codes(ctx);
  codes.rec().SCNUMBER = number;
  if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) return {};
  return std::string(rtrimView(codes.rec().SYSCODE.str()));
}

}  // namespace

HeatForm::HeatForm(Context& context, std::uint32_t animal, QWidget* parent)
    : DeclaredForm(context, heatDeclaration(), parent), animal_(animal) {}

ADREP02A::Record& HeatForm::cycle() const {
  return context().access<ADREP02A>().rec;
}

std::uint16_t HeatForm::heatCode(std::string_view code) const {
  common::Use<db::GDSCDE99> codes(context());
  codes.rec().CATEGORY = "OESC";
  codes.rec().BRDCODE = "000";
  codes.rec().SYSCODE = code;
  return codes->tryFetch(db::GDSCDE99::CATEGORYBREEDSYSCODEK) == Level::Benign ? codes.rec().SCNUMBER : 0;
}

bool HeatForm::opening() {
  if (animal_ == 0) return false;
  {
    common::Use<db::ADATA01A> animals(context());
    animals.rec().ANIMNUMB = animal_;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      messageBox("Warning", "Unable to read Animal record:\n" + rtrim(animals->errorText()), Icon::Information);
      return false;
    }
    master_ = animals.rec();
  }
  {
    common::Use<db::HDATA01B> herdBreed(context());
    herdBreed.rec().HRDNUMB = master_.HRDNUMB;
    herdBreed.rec().BRDCODE = master_.BRDCODE;
    if (herdBreed->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) != Level::Benign) {
      messageBox("Warning", "Unable to read Herd/Breed record for this animal:\n" + rtrim(herdBreed->errorText()),
                 Icon::Information);
      return false;
    }
    params_ = herdBreed.rec();
  }
  auto caption = [&](std::string_view text) {
    return QString::fromStdString(vet::captionFor(text, context(), animal_));
  };
  setTitles(caption("Add a Heat Record for: "), caption("Edit Heat Record for: "), caption("Heat Record for: "),
            caption("View Heat Record for: "));
  return DeclaredForm::opening();
}

void HeatForm::primeRecord() {
  auto& c = cycle();
  c.ANIMNUMB = animal_;
  c.LACTNUMB = master_.LACTNUMB;
  if (params_.HEATHOPRNUMB != 0) {
    common::Use<db::GUSER06A> operators(context());
    operators.rec().HOPRNUMB = params_.HEATHOPRNUMB;
    if (operators->tryFetch(db::GUSER06A::HOPRNUMBK) == Level::Benign) {
      c.OESHOPRNUMB = params_.HEATHOPRNUMB;
      spotter = rtrim(operators.rec().HOPRIDEN.str());
    }
  }
  std::uint16_t observation = 0;
  if (!codeOf(context(), params_.HEATOBS).empty()) observation = params_.HEATOBS;
  if (master_.PREGSTATUS != 0 && heatCode("003") != 0) observation = heatCode("003");
  c.OESCODE = observation;
  code = codeOf(context(), observation);
  countMatings(kHighestDate);
}

void HeatForm::loaded() {
  code = codeOf(context(), cycle().OESCODE);
  spotter.clear();
  if (cycle().OESHOPRNUMB != 0) {
    common::Use<db::GUSER06A> operators(context());
    operators.rec().HOPRNUMB = cycle().OESHOPRNUMB;
    if (operators->tryFetch(db::GUSER06A::HOPRNUMBK) == Level::Benign) spotter = rtrim(operators.rec().HOPRIDEN.str());
  }
  countMatings(cycle().OESDATE);
  // A heat that has its mating, or of an earlier lactation, keeps its date.
  if (cycle().MATDATE != 0 || cycle().LACTNUMB != master_.LACTNUMB) {
    heatDateEntry().setReadOnly(true);
    heatTimeEntry().setReadOnly(true);
  }
}

void HeatForm::countMatings(Date until) {
  matings = 0;
  common::Use<db::ADOEST99> cycles(context());
  for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBOESDATETIMEK, animal_, cycle().LACTNUMB))
    if (c.MATDATE != 0 && c.OESDATE <= until) ++matings;
}

std::optional<HeatForm::Previous> HeatForm::previousHeat() const {
  const bool inserting = request() == ui::InsertRecord;
  common::Use<db::ADOEST99> cycles(context());
  cycles.rec().OESDATE = kHighestDate;
  cycles.rec().OESTIME = std::numeric_limits<Time>::max();
  for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBOESDATETIME2DK, animal_, cycle().LACTNUMB)) {
    if (inserting) return Previous{c.OESDATE, c.OESTIME};
    if (c.OESDATE < cycle().OESDATE) return Previous{c.OESDATE, c.OESTIME};
  }
  return std::nullopt;
}

bool HeatForm::dateAllowed() {
  if (cycle().OESDATE == 0) {
    select(heatDateEntry());
    return false;
  }
  if (cycle().OESDATE > today()) return stop(*this, heatDateEntry(), "The Oestrus Date cannot be a date in the future");
  return true;
}

bool HeatForm::heatDateLeft() {
  if (!dateAllowed()) return false;
  auto& c = cycle();
  c.OESDIM = daysInMilkOrAge(master_, c.OESDATE);
  if (request() == ui::InsertRecord && !confirmed_) {
    if (auto previous = previousHeat()) {
      const Date days = c.OESDATE > previous->date ? c.OESDATE - previous->date : 0;
      c.OESINTER = static_cast<std::uint16_t>(days);
      // A late heat of a pregnant animal suggests an abortion, once for each
      // date entered.
      if (master_.PREGSTATUS != 0 && days > 50 && c.OESDATE != codeDefaultedFor_ && heatCode("005") != 0) {
        c.OESCODE = heatCode("005");
        code = "005";
        codeDefaultedFor_ = c.OESDATE;
      }
    } else {
      c.OESINTER = 0;
    }
  }
  displayAll();
  return true;
}

bool HeatForm::heatTimeLeft() {
  if (cycle().OESDATE == today() && cycle().OESTIME > clockNow())
    return stop(*this, heatTimeEntry(), "The Oestrus Time cannot be a time in the future");
  return true;
}

bool HeatForm::codeLeft() {
  // The entry takes the code again as typed ("3" for "003").
  code = rtrim(code);
  if (!code.empty() && code.size() < 3 && code.find_first_not_of("0123456789") == std::string::npos)
    code.insert(0, 3 - code.size(), '0');
  if (request() != ui::InsertRecord || confirmed_ || code.empty() || code == codeChecked_) return true;
  if (master_.PREGSTATUS != 0 && code != "003" &&
      !accepted(*this, codeEntry(),
                "This Animal was confirmed pregnant !!\nIf the Heat information is accepted\nthe pregnancy status "
                "will be cleared\n\nUse the Post PD Heat Code \"003\" to retain the\npregnancy status and have the "
                "animal re-examinated\n\nAccept the entered Heat Information"))
    return false;
  if (code == "003") {
    Date pd = 0;
    {
      common::Use<db::ADOEST99> cycles(context());
      cycles.rec().PDDATE = kHighestDate;
      for (auto& c : range(*cycles, db::ADOEST99::ANIMLACTNUMBPDDATE1DK, animal_, cycle().LACTNUMB))
        if (c.PDDATE != 0 && c.PDRESULT != 0) {
          pd = c.PDDATE;
          break;
        }
    }
    if (pd == 0)
      return stop(*this, codeEntry(),
                  "Unable to locate an Associated PD record\nA Post PD Heat has no relevance in this case");
    if (cycle().OESDATE < pd)
      return stop(*this, heatDateEntry(), "The Post PD Heat Date must be after\nthe Last PD Date: " + dateText(pd));
  }
  if ((code == "004" || code == "005") && matings == 0)
    return stop(*this, codeEntry(),
                "The use of the Resorption or Abortion Heat Observation\nCodes cannot be used if the animal was not "
                "mated yet...");
  codeChecked_ = code;
  return true;
}

bool HeatForm::spotterLeft() {
  if (rtrim(spotter).empty()) {
    cycle().OESHOPRNUMB = 0;
    return true;
  }
  if (vet::operatorHolds(context(), cycle().OESHOPRNUMB, {"002"}, kNoSpotter)) return true;
  select(spotterEntry());
  return false;
}

bool HeatForm::sameLactation() {
  if (cycle().LACTNUMB == master_.LACTNUMB) return true;
  stop(*this, heatDateEntry(), "The Heat/Oestrus Transactions of a Previous Lactation Cannot be Edited");
  cancel();
  return false;
}

bool HeatForm::afterCalvingOrPuberty() {
  const Date heat = cycle().OESDATE;
  if (master_.LASTCALFDATE != 0) {
    if (heat < master_.LASTCALFDATE)
      return stop(*this, heatDateEntry(), "The animal cannot be on heat before the last calf Date");
  } else if (youngerThanMonths(master_.BRTDATE, heat, params_.PUBERTYFEM)) {
    return stop(*this, heatDateEntry(), "This animal has not reached puberty on the Heat Date");
  }
  return true;
}

bool HeatForm::orderAndInterval() {
  if (request() != ui::InsertRecord) return true;
  const auto previous = previousHeat();
  if (!previous) return true;
  const auto& c = cycle();
  if (c.OESDATE < previous->date || (c.OESDATE == previous->date && c.OESTIME <= previous->time))
    return stop(*this, heatDateEntry(),
                "There is already a recorded Heat on:\n" + dateText(previous->date) + " - " + timeText(previous->time));
  if (c.OESINTER > 210 && master_.PREGSTATUS != 0 && code != "003")
    return accepted(*this, heatDateEntry(),
                    "There is more than 210 Days since the previous mating !\n\nOfficial Milk Recording considers an "
                    "abortion after 210\ndays in Calf as the end of the current lactation and the\nstart of a new "
                    "lactation, in which case you should abort\nthe recording of the Heat and add a Calving Record "
                    "first.\n\n                  Accept the entered Heat Date?\n");
  auto cycleQuestion = [&](const char* more, int days) {
    return accepted(*this, heatDateEntry(),
                    std::string("There is ") + more + " than " + std::to_string(days) +
                        " days between this\n  Heat and the last recorded Heat\nAccept the entered "
                        "Heat Information");
  };
  if (c.OESINTER < params_.MINCYCLE && !cycleQuestion("less", params_.MINCYCLE)) return false;
  if (c.OESINTER > params_.MAXCYCLE && !cycleQuestion("more", params_.MAXCYCLE)) return false;
  return true;
}

bool HeatForm::storeHeat(int request) {
  if (request != ui::InsertRecord) {
    confirmed_ = true;
    if (request == ui::ChangeRecord) {
      cycle().OESUSERNAME = vet::currentLogin();
      cycle().OESUSERDATE = today();
      cycle().OESUSERTIME = clockNow();
    }
    return vet::endsOperation([&] { return Form::store(request); });
  }
  confirmed_ = true;
  return vet::endsOperation([&] {
    NewHeat heat;
    heat.cycle = cycle();
    heat.heatCode = code;
    heat.remarks = annotateNominatedSire(context().access<ADREP02A>().memo(kHeatRemarks), "", "").remarks;
    const bool stillPregnant = master_.PREGSTATUS != 0 && code == "003";
    if (!stillPregnant) heat.clearRechecks = askClearRechecks(context(), animal_, cycle().LACTNUMB);
    const std::uint32_t number = storeNewHeat(context(), heat);
    if (number == 0) return false;
    cycle() = heat.cycle;
    return true;
  });
}

bool HeatForm::deleteCheck() {
  const auto& c = cycle();
  bool allowed = false;
  return vet::endsOperation([&] {
    allowed = ChkMatingRefInt(context(), "Heat", c.OESDATE, c.MATDATE, c.PDDATE, animal_, c.OESNUMB, c.LACTNUMB) == 0;
    return allowed;
  });
}

bool HeatForm::deleteRelated(int request) {
  if (request != ui::DeleteRecord) return true;
  const auto& c = cycle();
  const std::uint16_t postPd = heatCode("003");
  if (postPd == 0 || c.OESCODE == postPd || c.PDDATE == 0) return true;
  // The diagnosis of a pregnant animal goes with the cycle: so does the
  // pregnancy.
  auto& animals = context().access<db::ADATA01A>();
  animals.open();
  animals.rec.ANIMNUMB = animal_;
  bool done = animals.tryFetch(db::ADATA01A::ANIMNUMBK) == Level::Benign;
  if (done && animals.rec.PREGSTATUS != 0) {
    animals.rec.PREGSTATUS = 0;
    animals.rec.PROJDRYDATE = 0;
    animals.rec.EXPCALFDATE = 0;
    if (animals.tryUpdate() != Level::Benign)
      common::fatalTableError(context(), kHeatForm, 65, animals, "Unable to Update Master Animal record");
  }
  animals.close();
  return done;
}

int openHeatForm(Context& ctx, int request, std::uint32_t animal, QWidget* parent) {
  ctx.globalRequest = request;
  HeatForm form(ctx, animal, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration[] = {
    common::modalProcedure(
        lib::kvr41(), std::string(kHeatForm),
        [](Context& ctx, const ProcedureCall& call) {
          openHeatForm(ctx, ctx.globalRequest, call.animal.value_or(call.number(0)));
        },
        "Access|InsertAHABtn|EditAHABtn|DeleteAHABtn|InsertTrtBtn|EditTrtBtn|DeleteTrtBtn"),
};
}  // namespace

}  // namespace kvr::animals::repro
