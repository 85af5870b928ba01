#include "examinationform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

#include "animals/veterinary/UpdSubstanceStatistics.h"
#include "animals/veterinary/health.h"
#include "animals/veterinary/healthrecords.h"
#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/procedure.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "table/range.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMED01FZ.h"
#include "tables/ADMOVA99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUAHAC99.h"
#include "tables/HDATA01B.h"
#include "ui/qtext.h"

namespace kvr::animals::vet {

namespace {

template <class T>
struct Texts;
template <>
struct Texts<db::ADMED01D> {
  static constexpr std::string_view procedure = kOvaryForm, category = "OVA",
                                    wrongCategory = "The Associated Ailment record is not Ovary related",
                                    dateName = "Ovary Examination",
                                    add = "Add a Uterus/Ovary Record for: ", edit = "Edit Uterus/Ovary Record for: ";
  using Alias = db::ADMOVA99;
};
template <>
struct Texts<db::ADMED01F> {
  static constexpr std::string_view procedure = kPostPartumForm, category = "PPE",
                                    wrongCategory = "The Associated Ailment record is not Post Partum related",
                                    dateName = "Post Partum Examination",
                                    add = "Add a Post Partum Record for: ", edit = "Edit Post Partum Record for: ";
  using Alias = db::ADMED01FZ;
};

}  // namespace

template <class T>
ExaminationForm<T>::ExaminationForm(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent)
    : ui::Form(ctx, std::string(Texts<T>::procedure), T::def(), parent),
      animalNumber_(animal),
      activityNumber_(healthActivity) {
  setTitles({}, {}, {}, QStringLiteral("View Record"));
  if constexpr (kOvary)
    setAccessItems({"SSInsBtn", "SSEdtBtn", "SSDelBtn", "TRInsBtn", "TREdtBtn", "TRDelBtn"});
  else
    setAccessItems({"", "", "", "TRInsBtn", "TREdtBtn", "TRDelBtn"});
  addTab(QStringLiteral("General"));
  fields_ = std::make_unique<ExamFields<T>>(
      *this, [this] { return okFlag_; },
      [this] {
        date_ = &addEntry(QStringLiteral("Examination Date .:"), bind(T::F_EXAMDATE), "@d06B");
        date_->setAlwaysAccept(true);
        date_->onAccept([this] {
          const Date d = context().template access<T>().rec.EXAMDATE;
          const std::string name(Texts<T>::dateName);
          if (d != 0 && d > today()) {
            warnBox("The " + name + " Date cannot be a date in the future");
            return false;
          }
          if (d != 0 && d < activity_.AILDATE) {
            warnBox("The " + name + " Date cannot be before the Ailment Date (" + common::dateText(activity_.AILDATE) +
                    ")");
            return false;
          }
          if (treatments_) treatments_->reload();
          return true;
        });
      });
  if constexpr (kOvary) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    substances_ = new QTableWidget(0, 7);
    substances_->setObjectName("substances");
    substances_->setToolTip(QStringLiteral("Browsing Follicle Statistics"));
    substances_->setHorizontalHeaderLabels({"Loc", "T", "S", "No", "No", "T", "Ex"});
    substances_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    substances_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(substances_);
    auto* row = new QHBoxLayout;
    const char* tips[] = {"Add a new Follicle record", "Edit the Highlighted Follicle record",
                          "Delete the Highlighted Follicle record"};
    const char* texts[] = {"Insert", "Edit", "Delete"};
    for (int i = 0; i < 3; ++i) {
      auto* b = new QPushButton(QString::fromLatin1(texts[i]));
      b->setToolTip(QString::fromLatin1(tips[i]));
      row->addWidget(b);
      guard(b, 2 + i, [this, i] { substance(i + 1); });
    }
    layout->addLayout(row);
    addWidget(QStringLiteral("Substance Statistics"), box);
  }
  treatments_ = std::make_unique<TreatmentList>(
      *this, animal, healthActivity, [this] { return context().template access<T>().rec.EXAMDATE; }, 5);
  addWidget(QStringLiteral("Treatment Statistics"), treatments_->widget());
  addDisplay(QStringLiteral("Last Modified by: Name .:"), bind(T::F_USERNAME), "@s12");
  addDisplay(QStringLiteral("on Date .:"), bind(T::F_USERDATE), "@d06B");
  addDisplay(QStringLiteral("at Time:"), bind(T::F_USERTIME), "@t01B");
  addTab(QStringLiteral("Remarks"));
  addText(QStringLiteral("Remarks .:"), bindMemo(0));
}

template <class T>
ExaminationForm<T>::~ExaminationForm() = default;

template <class T>
bool ExaminationForm<T>::opening() {
  Context& ctx = context();
  const std::string_view proc = Texts<T>::procedure;
  if (request() != ui::DeleteRecord) {
    if (animalNumber_ == 0 || activityNumber_ == 0) return false;
    const auto subject = readSubject(
        ctx, {.procedure = proc, .animal = animalNumber_, .activity = activityNumber_, .herdBreedNumber = 3});
    if (!subject) return false;
    if (subject->category != Texts<T>::category) {
      warnBox(Texts<T>::wrongCategory);
      return false;
    }
    animal_ = subject->animal;
    activity_ = subject->activity;
    examType_ = kOvary ? subject->herdBreed.UTERUSEXAM.str() : subject->herdBreed.PPEXAMTYPE.str();
    fields_->setHerdBreed(animal_.HRDNUMB, animal_.BRDCODE.str());
  }
  okFlag_ = false;
  if (!Form::opening()) return false;
  const std::string_view text = request() == ui::InsertRecord ? Texts<T>::add : Texts<T>::edit;
  setWindowTitle(QString::fromStdString(captionFor(text, ctx, animalNumber_)));
  treatments_->reload();
  if constexpr (kOvary) reloadSubstances();
  return true;
}

template <class T>
void ExaminationForm<T>::primeRecord() {
  auto& r = context().template access<T>().rec;
  r.AILNUMB = activityNumber_;
  {
    common::Use<typename Texts<T>::Alias> latest(context());
    latest.rec().EXAMDATE = std::numeric_limits<Date>::max();
    const auto* l = range(*latest, Texts<T>::Alias::AILNUMBEXAMDATEDK, activityNumber_).first();
    r.EXAMDATE = l ? l->EXAMDATE + 1 : activity_.AILDATE;
  }
  r.EXAMTYPE = examType_;
  pending_.clear();
}

template <class T>
void ExaminationForm<T>::loaded() {
  fields_->showStored();
}

template <class T>
void ExaminationForm<T>::reloadSubstances() {
  if constexpr (kOvary) {
    if (request() == ui::InsertRecord) {
      shown_ = pending_;
    } else {
      shown_.clear();
      auto& s = context().access<db::ADMED01E>();
      s.open();
      const auto saved = s.save();
      for (const auto& r : range(s, db::ADMED01E::OVANUMBK, context().access<db::ADMED01D>().rec.OVANUMB))
        shown_.push_back(r);
      s.restore(saved);
      s.close();
    }
    substances_->setRowCount(static_cast<int>(shown_.size()));
    for (int i = 0; i < substances_->rowCount(); ++i) {
      const auto& r = shown_[static_cast<std::size_t>(i)];
      const QStringList cells = {ui::toQ(r.LOCATION.str()),   ui::toQ(r.SUBTYPE.str()),    ui::toQ(r.SUBSIZE.str()),
                                 QString::number(r.SUBNUMB),  QString::number(r.CYSTNUMB), ui::toQ(r.CYSTTYPE.str()),
                                 r.CYSTEXPRES == 1 ? "*" : ""};
      for (int c = 0; c < cells.size(); ++c) substances_->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
  }
}

template <class T>
void ExaminationForm<T>::substance(int request) {
  if constexpr (kOvary) {
    Context& ctx = context();
    const int row = substances_->currentRow();
    if (request != ui::InsertRecord && (row < 0 || row >= static_cast<int>(shown_.size()))) return;
    auto& s = ctx.access<db::ADMED01E>();
    s.open();
    if (this->request() == ui::InsertRecord) {
      // The examination is not stored yet: its substances wait for OK.
      if (request == ui::DeleteRecord) {
        kvr::ErrorArgs confirm;
        confirm.file = s.displayName();
        if (ctx.errors().throwMessage(11, confirm) == Level::Benign) pending_.erase(pending_.begin() + row);
      } else {
        ctx.globalRequest = ui::InsertRecord;
        SubstanceForm form(ctx, 0, &pending_, request == ui::ChangeRecord ? row : -1, this);
        form.run();
      }
    } else {
      if (request != ui::InsertRecord) {
        s.rec.FOLNUMB = shown_[static_cast<std::size_t>(row)].FOLNUMB;
        s.tryFetch(db::ADMED01E::FOLNUMBK);
      }
      ctx.globalRequest = request;
      UpdSubstanceStatistics(ctx, ctx.access<db::ADMED01D>().rec.OVANUMB, this);
    }
    s.close();
    reloadSubstances();
  }
}

template <class T>
bool ExaminationForm<T>::acceptChecks() {
  okFlag_ = true;
  auto& r = context().template access<T>().rec;
  stamp(r);
  displayAll(true);
  if (!acceptEveryEntry(*this)) return false;
  return Form::acceptChecks();
}

template <class T>
bool ExaminationForm<T>::store(int request) {
  if (request != ui::InsertRecord) return Form::store(request);
  Context& ctx = context();
  auto& f = ctx.template access<T>();
  const auto before = f.save();
  bool stored = false;
  if constexpr (kOvary) {
    NewOvary o;
    o.exam = f.rec;
    o.remarks = f.memo(0);
    o.substances = pending_;
    stored = endsOperation([&] { return storeOvary(ctx, o); });
    if (stored) f.rec.OVANUMB = o.exam.OVANUMB;
  } else {
    stored = endsOperation([&] {
      common::WriteTransaction tx(ctx, kPostPartumForm, "ADMED01F");
      if (!tx.begin(8, "The post partum examination was not stored.") ||
          f.insertNextNumber(db::ADMED01F::PPENUMBK) != Level::Benign)
        return false;
      tx.commit(8);
      return true;
    });
  }
  if (!stored) f.restore(before);
  return stored;
}

template class ExaminationForm<db::ADMED01D>;
template class ExaminationForm<db::ADMED01F>;

int UpdOvaryStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent) {
  ExaminationForm<db::ADMED01D> form(ctx, animal, healthActivity, parent);
  return form.run();
}

int UpdPostPartumStatistics(Context& ctx, std::uint32_t animal, std::uint32_t healthActivity, QWidget* parent) {
  ExaminationForm<db::ADMED01F> form(ctx, animal, healthActivity, parent);
  return form.run();
}

namespace {
const LibraryProcedure registration[] = {common::modalProcedure(
                                             lib::kvr41(), std::string(kOvaryForm),
                                             [](Context& ctx, const ProcedureCall& call) {
                                               UpdOvaryStatistics(ctx, call.animal.value_or(0), call.number(0));
                                             },
                                             "Access|SSInsBtn|SSEdtBtn|SSDelBtn|TRInsBtn|TREdtBtn|TRDelBtn"),
                                         common::modalProcedure(
                                             lib::kvr41(), std::string(kPostPartumForm),
                                             [](Context& ctx, const ProcedureCall& call) {
                                               UpdPostPartumStatistics(ctx, call.animal.value_or(0), call.number(0));
                                             },
                                             "Access||||TRInsBtn|TREdtBtn|TRDelBtn")};
}  // namespace

}  // namespace kvr::animals::vet
