// The history browse: an animal's transactions in and out of the herd and,
// for the highlighted one, its reasons, buyers and sellers.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "animals/frame/topicbrowse.h"
#include "animals/history/UpdHistoricalStats.h"
#include "animals/history/cancellation.h"
#include "animals/veterinary/vetlookups.h"
#include "core/library.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/ADHIS01A.h"
#include "tables/ADHIS01B.h"
#include "tables/ADHIS01C.h"
#include "tables/ADHIS01D.h"
#include "tables/GDSCDE01.h"
#include "tables/GUSCDE01.h"
#include "tables/GUSER04A.h"
#include "tables/GUSER05A.h"
#include "ui/detaillist.h"

namespace kvr::animals::history {

inline constexpr std::string_view kHistoryBrowse = "BrwHistoricalStats";
inline constexpr std::string_view kBuyerForm = "UpdBuyerInformation";
inline constexpr std::string_view kSellerForm = "UpdSellerInformation";

inline TopicSettings historyBrowseSettings() {
  TopicSettings s;
  s.procedure = std::string(kHistoryBrowse);
  s.titlePrefix = "Update Historical Statistics for: ";
  s.stepping = Stepping::General;
  s.accessItems = {"HisInsBtn", "HisEdtBtn", "HisDelBtn", "BuyInsBtn", "BuyEdtBtn",
                   "BuyDelBtn", "SelInsBtn", "SelEdtBtn", "SelDelBtn"};
  return s;
}

inline ui::FieldRef codeColumn(int field) {
  return ui::FieldRef{&db::GDSCDE01::def(), field, 0};
}

class BrwHistoricalStats : public TopicBrowse {
  using H = db::ADHIS01A;

 public:
  BrwHistoricalStats(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr)
      : TopicBrowse(ctx, call, historyBrowseSettings(), H::def(), parent) {
    addTab(QStringLiteral("Historical Transactions"), H::ANIMNUMBTRNDATEDK, ui::Locator::Step, H::F_TRNDATE);
    join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK, {{{&H::def(), H::F_CANCODE, 0}, db::GDSCDE01::F_SCNUMBER}});
    group(QStringLiteral("CN"));
    addColumn(QStringLiteral("Sts"), H::F_CNOTFLAG, "@s1");
    group(QStringLiteral("Historical Transaction"));
    addColumn(QStringLiteral("Code"), codeColumn(db::GDSCDE01::F_SYSCODE), "@s3");
    addColumn(QStringLiteral("Transaction Description"), codeColumn(db::GDSCDE01::F_SCDESCRIP), "@s68");
    addColumn(QStringLiteral("Date"), H::F_TRNDATE, "@d06B");
    group(QString());
    list().setToolTip(QStringLiteral("Browsing Historical Statistics"));
    setRequestItems(2, 3, 4);
    setForm([this](Context& c) { return UpdHistoricalStats(c, animal(), this); });

    reasons_ = detail(db::ADHIS01B::def(), db::ADHIS01B::HISNUMBK, db::ADHIS01B::F_HISNUMB,
                      "Browsing Cancellation Mortality/Culling Reasons Records");
    reasons_->join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                   {{{&db::ADHIS01B::def(), db::ADHIS01B::F_CULLREASON, 0}, db::GDSCDE01::F_SCNUMBER}});
    reasons_->join(db::GUSCDE01::def(), db::GUSCDE01::UCNUMBERK,
                   {{{&db::ADHIS01B::def(), db::ADHIS01B::F_MORTREASON, 0}, db::GUSCDE01::F_UCNUMBER}});
    reasons_->group(QStringLiteral("Cancellation/Mortality/Culling Reason"));
    reasons_->addColumn(QStringLiteral("Code"), codeColumn(db::GDSCDE01::F_SYSCODE), "@s3");
    reasons_->addColumn(QStringLiteral("Description"), codeColumn(db::GDSCDE01::F_SCDESCRIP), "@s68");
    reasons_->addColumn(QStringLiteral("Code"), ui::FieldRef{&db::GUSCDE01::def(), db::GUSCDE01::F_USERCODE, 0}, "@s3");
    reasons_->addColumn(QStringLiteral("Description"), ui::FieldRef{&db::GUSCDE01::def(), db::GUSCDE01::F_UCDESCRIP, 0},
                        "@s68");
    footer()->addWidget(reasons_);

    auto* sheet = new QTabWidget(this);
    buyers_ = detail(db::ADHIS01C::def(), db::ADHIS01C::HISNUMBK, db::ADHIS01C::F_HISNUMB, "Browsing Buyer Records");
    buyers_->join(db::GUSER04A::def(), db::GUSER04A::BUYNUMBK,
                  {{{&db::ADHIS01C::def(), db::ADHIS01C::F_BUYNUMB, 0}, db::GUSER04A::F_BUYNUMB}});
    buyers_->join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                  {{{&db::ADHIS01C::def(), db::ADHIS01C::F_TRFCODE, 0}, db::GDSCDE01::F_SCNUMBER}});
    buyers_->addColumn(QStringLiteral("Code"), codeColumn(db::GDSCDE01::F_SYSCODE), "@s3");
    buyers_->addColumn(QStringLiteral("Buyer Name"), ui::FieldRef{&db::GUSER04A::def(), db::GUSER04A::F_BUYERNAME, 0},
                       "@s40");
    buyers_->addColumn(QStringLiteral("Tel Number"), ui::FieldRef{&db::GUSER04A::def(), db::GUSER04A::F_TELNUMBER, 0},
                       "@s20");
    buyers_->addColumn(QStringLiteral("Price"), db::ADHIS01C::F_PRICE, "@n10.2");
    sellers_ = detail(db::ADHIS01D::def(), db::ADHIS01D::HISNUMBK, db::ADHIS01D::F_HISNUMB, "Browsing Seller Records");
    sellers_->join(db::GUSER05A::def(), db::GUSER05A::SELNUMBK,
                   {{{&db::ADHIS01D::def(), db::ADHIS01D::F_SELNUMB, 0}, db::GUSER05A::F_SELNUMB}});
    sellers_->join(db::GDSCDE01::def(), db::GDSCDE01::SCNUMBERK,
                   {{{&db::ADHIS01D::def(), db::ADHIS01D::F_TRFCODE, 0}, db::GDSCDE01::F_SCNUMBER}});
    sellers_->addColumn(QStringLiteral("Code"), codeColumn(db::GDSCDE01::F_SYSCODE), "@s3");
    sellers_->addColumn(QStringLiteral("Seller Name"),
                        ui::FieldRef{&db::GUSER05A::def(), db::GUSER05A::F_SELLERNAME, 0}, "@s30");
    sellers_->addColumn(QStringLiteral("Tel Number"), ui::FieldRef{&db::GUSER05A::def(), db::GUSER05A::F_TELNUMBER, 0},
                        "@s20");
    sellers_->addColumn(QStringLiteral("Price"), db::ADHIS01D::F_PRICE, "@n-11.2");
    sheet->addTab(page(buyers_, kBuyerForm, 5, "Buyer record", "Buyer record"), QStringLiteral("Buyers"));
    sheet->addTab(page(sellers_, kSellerForm, 8, "Seller Record", "Seller Record"), QStringLiteral("Sellers"));
    footer()->addWidget(sheet);
  }

  // The transaction highlighted (0 when the list is empty).
  std::uint32_t transaction() const { return transaction_; }
  ui::DetailList* reasons() const { return reasons_; }
  ui::DetailList* buyers() const { return buyers_; }
  ui::DetailList* sellers() const { return sellers_; }

 protected:
  bool opening() override {
    if (!TopicBrowse::opening()) return false;
    for (auto* d : {reasons_, buyers_, sellers_}) d->open();
    showHighlighted();
    return true;
  }
  void rowChanged(int) override { showHighlighted(); }
  void animalChanged() override { showHighlighted(); }
  int callForm() override {
    const int answer = TopicBrowse::callForm();
    refresh();
    showHighlighted();
    return answer;
  }

 private:
  ui::DetailList* detail(const TableDef& table, int key, int field, const char* tip) {
    auto* d = new ui::DetailList(context(), table, this);
    d->setToolTip(QString::fromLatin1(tip));
    d->setOrder(key, 1, [this, field](FileManager& f) { f.setFieldText(field, std::to_string(transaction_)); });
    return d;
  }

  // A sheet page: the list and its Insert, Edit and Delete buttons, which
  // open the form with the highlighted transaction (a buyer or seller
  // needs one: Insert without it does nothing).
  QWidget* page(ui::DetailList* list, std::string_view form, int firstItem, const char* insertWhat, const char* what) {
    auto* w = new QWidget(this);
    auto* box = new QVBoxLayout(w);
    box->addWidget(list);
    auto* row = new QHBoxLayout;
    const QString tips[] = {QStringLiteral("Add a new ") + QString::fromLatin1(insertWhat),
                            QStringLiteral("Edit the Highlighted ") + QString::fromLatin1(what),
                            QStringLiteral("Delete the Highlighted ") + QString::fromLatin1(what)};
    const char* texts[] = {"Insert", "Edit", "Delete"};
    const bool known = procedures().find(std::string(form)).has_value();
    for (int r = 0; r < 3; ++r) {
      auto* b = new QPushButton(QString::fromLatin1(texts[r]), w);
      b->setToolTip(tips[r]);
      b->setObjectName(QString::fromLatin1(texts[r]) + QString::fromLatin1(form.data(), 3));
      b->setEnabled(known);
      guard(b, firstItem + r, [this, list, form, r] { dependent(list, form, r + 1); });
      row->addWidget(b);
      buttons_.push_back({b, list, r, known});
    }
    box->addLayout(row);
    return w;
  }

  void dependent(ui::DetailList* list, std::string_view form, int request) {
    if (transaction_ == 0) return;
    auto entry = procedures().find(std::string(form));
    if (!entry || !entry->start) return;
    Context& c = context();
    if (request != ui::InsertRecord && !list->loadCurrent()) return;
    c.globalRequest = request;
    ProcedureCall call = callForAnimal();
    call.args = {std::to_string(transaction_)};
    vet::endsOperation([&] {
      entry->start(c, call);
      return true;
    });
    c.globalRequest = 0;
    refresh();
    showHighlighted();
  }

  void showHighlighted() {
    transaction_ = 0;
    if (animal() != 0 && loadCurrent()) transaction_ = context().access<H>().rec.HISNUMB;
    for (auto* d : {reasons_, buyers_, sellers_}) d->reload();
    for (auto& b : buttons_) b.button->setEnabled(b.known && (b.index == 0 ? transaction_ != 0 : b.list->rows() > 0));
  }

  struct Button {
    QPushButton* button;
    ui::DetailList* list;
    int index;   // 0 Insert, 1 Edit, 2 Delete
    bool known;  // the form is registered
  };
  std::vector<Button> buttons_;
  ui::DetailList* reasons_ = nullptr;
  ui::DetailList* buyers_ = nullptr;
  ui::DetailList* sellers_ = nullptr;
  std::uint32_t transaction_ = 0;
};

}  // namespace kvr::animals::history
