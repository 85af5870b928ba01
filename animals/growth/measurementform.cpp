#include "animals/growth/measurementform.h"

#include <limits>
#include <map>
#include <mutex>

#include "common/errorhandler.h"
#include "common/growth.h"
#include "common/select/herdselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/fieldio.h"
#include "table/range.h"
#include "tables/ADMAST99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"
#include "tables/HDATA01B.h"

namespace kvr::animals {

namespace {

using db::GUSER06A;

std::int64_t number(const FileManager& f, int field) {
  return fieldio::toInteger(f.base().fields[field], f.buffer());
}

void setNumber(FileManager& f, int field, std::int64_t value) {
  fieldio::fromInteger(f.base().fields[field], f.buffer(), 0, value);
}

MeasurementForm& form(ui::DeclaredForm& f) {
  return static_cast<MeasurementForm&>(f);
}

ui::FormDecl declare(const MeasurementMember& m) {
  ui::EntryDecl date =
      ui::entry(m.datePrompt, m.dateField, "@d06B").need().readOnlyWhen(ui::readOnlyIn({ui::ChangeRecord}));
  date.tip = m.dateTip;
  date.accepted = [](ui::DeclaredForm& f, ui::Field&) { return form(f).dateAllowed(); };
  ui::EntryDecl value = ui::entry(m.valuePrompt, m.valueField, "@" + m.valuePicture);
  value.tip = m.valueTip;
  ui::EntryDecl op = ui::lookup("Operator Iden .:",
                                {.table = &GUSER06A::def(),
                                 .key = GUSER06A::HOPRIDENK,
                                 .codeField = GUSER06A::F_HOPRIDEN,
                                 .numberField = m.operatorField,
                                 .codeNumberField = GUSER06A::F_HOPRNUMB,
                                 .numberKey = GUSER06A::HOPRNUMBK,
                                 .descriptionField = GUSER06A::F_HOPRNAME,
                                 .descriptionWidth = 30,
                                 .list = &common::decl::SelHerdOperator},
                                "@s6");
  op.tip = QStringLiteral("Herd operator identification code");
  op.accepted = [](ui::DeclaredForm& f, ui::Field&) { return form(f).responsibilityHeld(); };
  ui::EntryDecl remarks = ui::memoText(QStringLiteral("Remarks .:"), 0);
  remarks.tip = m.remarksTip;
  ui::EntryDecl user = ui::display(QStringLiteral("Last Modified by: Name .:"), m.userNameField, "@s12");
  user.tip = QStringLiteral("Name of logged in user that last modify the record");
  ui::EntryDecl userDate = ui::display(QStringLiteral("on Date .:"), m.userDateField, "@d06B");
  userDate.tip = QStringLiteral("Date on which the record was last modified");
  ui::EntryDecl userTime = ui::display(QStringLiteral("at Time:"), m.userTimeField, "@t01B");
  userTime.tip = QStringLiteral("Time on which the record was last modified");
  return ui::FormDecl{
      .procedure = m.procedure,
      .table = m.table,
      .titles = {.insert = m.caption, .change = m.caption, .remove = m.caption, .view = m.caption},
      .tabs = {QStringLiteral("Tab 1")},
      .entries = {date, value, op, remarks, user, userDate, userTime},
      .ok = {[](ui::DeclaredForm& f) { return form(f).dateAllowed(); },
             [](ui::DeclaredForm& f) { return form(f).laterRecordAbsent(); },
             [](ui::DeclaredForm& f) { return form(f).responsibilityHeld(); },
             [](ui::DeclaredForm& f) { return form(f).stamp(); }},
  };
}

// The declaration of each member, made once.
const ui::FormDecl& declarationOf(const MeasurementMember& m) {
  static std::mutex mutex;
  static std::map<const MeasurementMember*, ui::FormDecl> made;
  std::lock_guard lock(mutex);
  auto it = made.find(&m);
  if (it == made.end()) it = made.emplace(&m, declare(m)).first;
  return it->second;
}

QString clipped(std::string_view text) {
  return QString::fromLatin1(rtrimView(text).data(), rtrimView(text).size());
}

}  // namespace

MeasurementForm::MeasurementForm(kvr::Context& context, const MeasurementMember& member, std::uint32_t animal,
                                 QWidget* parent)
    : DeclaredForm(context, declarationOf(member), parent), member_(member), animal_(animal) {}

bool MeasurementForm::opening() {
  if (animal_ == 0) return false;
  kvr::Context& c = context();
  std::string iden, name, breed;
  {
    common::Use<db::ADMAST99> animals(c);
    animals.rec().ANIMNUMB = animal_;
    if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) {
      messageBox("Warning", "Unable to read Animal record:\n" + animals->errorText(), Icon::Information);
      return false;
    }
    const auto& a = animals.rec();
    iden = std::string(rtrimView(a.IDENNUMB.str()));
    name = std::string(rtrimView(a.NAME.str()));
    breed = std::string(rtrimView(a.BRDCODE.str()));
    herd_ = a.HRDNUMB;
    lactation_ = a.LACTNUMB;
    gender_ = a.GENDER;
    birth_ = a.BRTDATE;
  }
  if (!breed.empty()) {
    common::Use<db::HDATA01B> herdBreed(c);
    herdBreed.rec().HRDNUMB = herd_;
    herdBreed.rec().BRDCODE = breed;
    if (herdBreed->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) != Level::Benign) {
      messageBox("Warning", "Unable to read Herd/Breed Parameter record:\n" + herdBreed->errorText(),
                 Icon::Information);
      return false;
    }
    defaultOperator_ = static_cast<std::uint16_t>(number(*herdBreed, member_.defaultOperatorField));
  }
  QString who = QString::fromLatin1(iden.c_str());
  if (!name.empty()) who += QStringLiteral(" - ") + QString::fromLatin1(name.c_str());
  setTitles(member_.insertTitle + who, member_.changeTitle + who, member_.caption, member_.caption);
  return DeclaredForm::opening();
}

void MeasurementForm::primeRecord() {
  setNumber(file(), 0, animal_);
  if (defaultOperator_ != 0) setNumber(file(), member_.operatorField, defaultOperator_);
}

bool MeasurementForm::dateAllowed() {
  const std::int64_t date = number(file(), member_.dateField);
  if (date == 0 || request() != ui::InsertRecord) return true;
  if (date > today()) return reject(dateEntry().control(), member_.futureMessage);
  if (date < birth_) return reject(dateEntry().control(), member_.birthMessage);
  return true;
}

bool MeasurementForm::laterRecordAbsent() {
  if (request() != ui::InsertRecord) return true;
  FileManager& alias = context().file(*member_.alias);
  alias.open();
  const FileManager::Saved held = alias.save();
  bool later = false;
  alias.clearBuffer();
  setNumber(alias, member_.dateField, std::numeric_limits<std::int32_t>::max());  // the newest first
  for (FileManager& r : range(alias, 1, animal_)) {
    later = number(r, member_.dateField) >= number(file(), member_.dateField);
    break;
  }
  alias.restore(held);
  alias.close();
  if (later) return reject(dateEntry().control(), member_.laterMessage);
  return true;
}

bool MeasurementForm::responsibilityHeld() {
  const std::int64_t op = number(file(), member_.operatorField);
  if (op == 0) return true;
  kvr::Context& c = context();
  std::uint16_t code = 0;
  try {
    common::Use<db::GDSCDE99> codes(c);
    codes.rec().CATEGORY = "RSPC";
    codes.rec().BRDCODE = "000";
    codes.rec().SYSCODE = member_.responsibility;
    common::mustFetch(*codes, db::GDSCDE99::CATEGORYBREEDSYSCODEK, member_.procedure, 1, member_.missingCodeMessage);
    code = codes.rec().SCNUMBER;
  } catch (const common::ProgramHalted&) {
    return false;  // told; only this action ends
  }
  common::Use<db::GUSER06B> held(c);
  held.rec().HOPRNUMB = static_cast<std::uint16_t>(op);
  held.rec().RESPCODE = code;
  if (held->tryFetch(db::GUSER06B::HOPRNUMBRESPCODEK) == Level::Benign) return true;
  return reject(operatorEntry().control(), member_.noResponsibilityMessage);
}

bool MeasurementForm::stamp() {
  FileManager& f = file();
  f.setFieldText(member_.userNameField, db::runSettings().currentLogin);
  setNumber(f, member_.userDateField, today());
  setNumber(f, member_.userTimeField, clockNow());
  if (!member_.gains) return true;
  const auto mass = static_cast<std::uint16_t>(number(f, member_.valueField));
  const auto date = static_cast<Date>(number(f, member_.dateField));
  try {
    setNumber(f, 3, common::CALCADG(context(), animal_, mass, date));
    setNumber(f, 4, common::CalcADA(context(), animal_, lactation_, gender_, birth_, mass, date));
  } catch (const common::ProgramHalted&) {
    return false;  // told; nothing is written
  }
  return true;
}

int openMeasurementForm(kvr::Context& ctx, const MeasurementMember& member, int request, std::uint32_t animal,
                        QWidget* parent) {
  ctx.globalRequest = request;
  MeasurementForm form(ctx, member, animal, parent);
  return form.run();
}

}  // namespace kvr::animals
