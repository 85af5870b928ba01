#include "vetlookups.h"

#include "common/operators.h"
#include "common/select/herdselect.h"
#include "common/select/singleselect.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/errors.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMAST99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/GDATA02A.h"
#include "tables/GUSER01A.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER06A.h"
#include "ui/window.h"

namespace kvr::animals::vet {

namespace {
template <class T, class Pick>
std::function<int(Context&)> listOf(Pick pick) {
  return [pick](Context& ctx) {
    auto chosen = pick(ctx);
    if (!chosen) return static_cast<int>(ui::RequestCancelled);
    ctx.access<T>().rec = *chosen;
    return static_cast<int>(ui::RequestCompleted);
  };
}
}  // namespace

ui::LookupSpec systemCodeLookup(ui::Binding number, std::string category, std::string breed) {
  ui::LookupSpec s;
  s.table = &db::GDATA02A::def();
  s.key = db::GDATA02A::CATEGORYBREEDSYSCODEK;
  s.codeField = db::GDATA02A::F_SYSCODE;
  s.scope = [category, breed](FileManager& f) {
    f.setFieldText(db::GDATA02A::F_CATEGORY, category);
    f.setFieldText(db::GDATA02A::F_BRDCODE, breed);
  };
  s.number = std::move(number);
  s.numberField = db::GDATA02A::F_SCNUMBER;
  s.numberKey = db::GDATA02A::SCNUMBERK;
  s.descriptionField = db::GDATA02A::F_SCDESCRIP;
  s.zeroPad = 3;
  s.list =
      listOf<db::GDATA02A>([category, breed](Context& ctx) { return common::SelSystemCode(ctx, category, breed); });
  return s;
}

ui::LookupSpec userCodeLookup(ui::Binding number, std::string category) {
  ui::LookupSpec s;
  s.table = &db::GUSER01A::def();
  s.key = db::GUSER01A::CATEGORYUSERCODEK;
  s.codeField = db::GUSER01A::F_USERCODE;
  s.scope = [category](FileManager& f) { f.setFieldText(db::GUSER01A::F_CATEGORY, category); };
  s.number = std::move(number);
  s.numberField = db::GUSER01A::F_UCNUMBER;
  s.numberKey = db::GUSER01A::UCNUMBERK;
  s.descriptionField = db::GUSER01A::F_UCDESCRIP;
  s.zeroPad = 3;
  s.list = listOf<db::GUSER01A>([category](Context& ctx) { return common::SelUserCode(ctx, category); });
  return s;
}

ui::LookupSpec operatorLookup(ui::Binding number) {
  ui::LookupSpec s;
  s.table = &db::GUSER06A::def();
  s.key = db::GUSER06A::HOPRIDENK;
  s.codeField = db::GUSER06A::F_HOPRIDEN;
  s.number = std::move(number);
  s.numberField = db::GUSER06A::F_HOPRNUMB;
  s.numberKey = db::GUSER06A::HOPRNUMBK;
  s.descriptionField = db::GUSER06A::F_HOPRNAME;
  s.descriptionWidth = 30;
  s.list = listOf<db::GUSER06A>([](Context& ctx) { return common::SelHerdOperator(ctx); });
  return s;
}

ui::LookupSpec dispensaryItemLookup(ui::Binding number) {
  ui::LookupSpec s;
  s.table = &db::GUSER02B::def();
  s.key = db::GUSER02B::DPENCODEK;
  s.codeField = db::GUSER02B::F_DPENCODE;
  s.number = std::move(number);
  s.numberField = db::GUSER02B::F_DPENNUMB;
  s.numberKey = db::GUSER02B::DPENNUMBK;
  s.descriptionField = db::GUSER02B::F_DPENDESC;
  s.list = listOf<db::GUSER02B>([](Context& ctx) { return common::SelDispensaryItem(ctx); });
  return s;
}

bool operatorHolds(Context& ctx, std::uint16_t op, std::initializer_list<std::string_view> codes,
                   std::string_view refusal) {
  if (op == 0) return true;
  std::vector<std::string_view> c(codes);
  c.resize(3);
  bool holds = false;
  if (!endsOperation([&] {
        holds = common::ChkHOprResponsibility(ctx, op, c[0], c[1].empty() ? std::nullopt : std::optional(c[1]),
                                              c[2].empty() ? std::nullopt : std::optional(c[2])) == 1;
        return true;
      }))
    return false;
  if (!holds) warnBox(refusal);
  return holds;
}

void warnBox(std::string_view text) {
  kvr::messageBox("Warning", text, kvr::Icon::Information);
}

bool askBox(std::string_view text, std::string_view title) {
  return kvr::messageBox(title, text, kvr::Icon::Exclamation,
                         {std::string(kvr::button::Yes), std::string(kvr::button::No)}, 2) == 1;
}

std::optional<FormSubject> readSubjectOnce(Context& ctx, const SubjectReading& r);

std::optional<FormSubject> readSubject(Context& ctx, const SubjectReading& reading) {
  std::optional<FormSubject> subject;
  endsOperation([&] {
    subject = readSubjectOnce(ctx, reading);
    return true;
  });
  return subject;
}

std::optional<FormSubject> readSubjectOnce(Context& ctx, const SubjectReading& r) {
  FormSubject s;
  auto clipped = [](std::string_view t) { return std::string(kvr::rtrimView(t)); };
  {
    common::Use<db::ADATA01A> animals(ctx);
    animals.rec().ANIMNUMB = r.animal;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      warnBox("Unable to read Animal's record:\n" + clipped(animals->errorText()));
      return std::nullopt;
    }
    s.animal = animals.rec();
  }
  {
    common::Use<db::GDSCDE99> codes(ctx);
    codes.rec().SCNUMBER = s.animal.GENDER;
    common::mustFetch(*codes, db::GDSCDE99::SCNUMBERK, r.procedure, 1, "Unable to read Animal's Gender Code");
    s.gender = codes.rec().SYSCODE.str();
  }
  if (r.activity != 0) {
    {
      common::Use<db::ADMAHS99> headers(ctx);
      headers.rec().AILNUMB = r.activity;
      if (headers->tryFetch(db::ADMAHS99::AILNUMBK) != Level::Benign) {
        warnBox("Unable to read Ailment record:\n" + clipped(headers->errorText()));
        return std::nullopt;
      }
      s.activity = headers.rec();
    }
    if (s.activity.AHNUMBER != 0 || r.referenceWarns) {
      common::Use<db::GUAHAC99> acts(ctx);
      acts.rec().AHNUMBER = s.activity.AHNUMBER;
      if (r.referenceWarns) {
        if (acts->tryFetch(db::GUAHAC99::AHNUMBERK) != Level::Benign) {
          warnBox("Unable to read Animal Health record:\n" + clipped(acts->errorText()));
          return std::nullopt;
        }
      } else {
        common::mustFetch(*acts, db::GUAHAC99::AHNUMBERK, r.procedure, 2,
                          "Unable to read Animal Health Activity Record");
      }
      s.category = clipped(common::GetExtSystemCodeData(ctx, acts.rec().AHACODE).str());
    }
  }
  if (!r.readHerdBreed) return s;
  common::Use<db::HDATA01B> params(ctx);
  params.rec().HRDNUMB = s.animal.HRDNUMB;
  params.rec().BRDCODE = s.animal.BRDCODE;
  if (r.herdBreedNumber != 0) {
    common::mustFetch(*params, db::HDATA01B::HRDNUMBBRDCODEK, r.procedure, r.herdBreedNumber,
                      "Unable to Read Herd/Breed Parameter record");
  } else if (params->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) != Level::Benign) {
    warnBox("Unable to read Herd/Breed record for this animal:\n" + clipped(params->errorText()));
    return std::nullopt;
  }
  s.herdBreed = params.rec();
  return s;
}

bool acceptEveryEntry(ui::FieldWindow& w) {
  for (const auto& f : w.fields()) {
    if (f->kind() == ui::Field::Kind::Display || f->readOnly() || !f->row()->isEnabled()) continue;
    if (!w.acceptField(*f) || !w.isOpen()) return false;
  }
  return true;
}

std::string captionFor(std::string_view text, Context& ctx, std::uint32_t animal) {
  common::Use<db::ADMAST99> animals(ctx);
  animals.rec().ANIMNUMB = animal;
  std::string caption(text);
  if (animals->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) return caption;
  caption += std::string(kvr::rtrimView(animals.rec().IDENNUMB.str()));
  const std::string name(kvr::rtrimView(animals.rec().NAME.str()));
  if (!name.empty()) caption += " - " + name;
  return caption;
}

}  // namespace kvr::animals::vet
