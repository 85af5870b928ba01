#include "BrwLinearClassifications.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "animals/genetics/UpdLinearClassifications.h"
#include "core/library.h"
#include "kvr01.h"
#include "login/procedures.h"
#include "tables/ADGEN01A.h"

namespace kvr::animals::genetics {

namespace {

using H = db::ADGEN01A;

QTableWidget* table(QWidget* parent, const QStringList& headings, const QStringList& groups, const char* tip) {
  auto* t = new QTableWidget(0, static_cast<int>(headings.size()), parent);
  t->setHorizontalHeaderLabels(headings);
  for (int c = 0; c < groups.size() && c < headings.size(); ++c)
    if (!groups[c].isEmpty()) t->horizontalHeaderItem(c)->setToolTip(groups[c]);
  t->setToolTip(QString::fromLatin1(tip));
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->verticalHeader()->hide();
  return t;
}

QTableWidgetItem* cell(const std::string& text, const QColor& background = QColor()) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  if (background.isValid()) item->setBackground(background);
  return item;
}

std::string itemList() {
  std::string s = "Access|InsertBtn|EditBtn|DeleteBtn";
  for (int i = 0; i < 247; ++i) s += '|';
  return s;
}

}  // namespace

TopicSettings classificationBrowseSettings() {
  TopicSettings s;
  s.procedure = std::string(kClassificationBrowse);
  s.titlePrefix = "Update the Linear Classifications for: ";
  s.acceptedGenders = {"001"};
  s.genderMessage = std::string(kOnlyFemales);
  s.femaleGenders = {"001"};
  s.stepping = Stepping::FemaleOnly;
  s.lookupListType = "F";
  s.accessItems = {"InsertBtn", "EditBtn", "DeleteBtn"};
  s.ownView = "ViewLinearClassifications";
  return s;
}

BrwLinearClassifications::BrwLinearClassifications(Context& ctx, const ProcedureCall& call, QWidget* parent)
    : TopicBrowse(ctx, call, classificationBrowseSettings(), H::def(), parent) {
  addTab(QStringLiteral("Classifications"), H::ANIMNUMBCLSDATEDK, ui::Locator::Incremental, H::F_CLSDATE);
  group(QStringLiteral("Classification"));
  addColumn(QStringLiteral("Typ"), H::F_CLSTYPE, "@s1");
  addColumn(QStringLiteral("Date"), H::F_CLSDATE, "@d06B");
  addColumn(QStringLiteral("No"), H::F_CLSNUMB, "@n03");
  group(QString());
  addColumn(QStringLiteral("Classifier"), H::F_CLASSIFIER, "@s40");
  list().setToolTip(QStringLiteral("Browsing Linear Classification Header Records"));
  setRequestItems(2, 3, 4);
  setForm([this](Context& c) { return UpdLinearClassifications(c, animal(), this); });

  QStringList headings{QStringLiteral("Description"), QStringLiteral("Scr"), QStringLiteral("Score")};
  QStringList groups{QStringLiteral("Linear Traits"), QStringLiteral("Idl"), QStringLiteral("Lower")};
  for (int i = 1; i <= 9; ++i) {
    headings << QString::number(i);
    groups << QStringLiteral("Actual Linear Scores");
  }
  headings << QStringLiteral("Score");
  groups << QStringLiteral("Higher");
  linear_ = table(this, headings, groups, "Browse Linear Trait Scores");
  subjective_ = table(this, {QStringLiteral("Description"), QStringLiteral("Val")},
                      {QStringLiteral("Subjective Traits"), QStringLiteral("Subjective Traits")},
                      "Browse Subjective Trait Scores");
  deviations_ =
      table(this, {QStringLiteral("Cde"), QStringLiteral("Description")},
            {QStringLiteral("Animal Deviations"), QStringLiteral("Animal Deviations")}, "Browse Animal Deviations");
  footer()->addWidget(linear_);
  footer()->addWidget(subjective_);
  footer()->addWidget(deviations_);
}

bool BrwLinearClassifications::opening() {
  if (!TopicBrowse::opening()) return false;
  showHighlighted();
  return true;
}

int BrwLinearClassifications::callForm() {
  if (context().globalRequest == ui::ChangeRecord && context().access<H>().rec.CLSTYPE.view() == "O") {
    context().errors().messageBox("Warning", kOfficialNotEditable, Icon::Exclamation);
    context().globalRequest = 0;
    list().setFocus();
    return ui::RequestCancelled;
  }
  const int answer = TopicBrowse::callForm();
  refresh();
  showHighlighted();
  return answer;
}

void BrwLinearClassifications::showHighlighted() {
  detail_ = ClassificationDetail{};
  if (animal() != 0 && loadCurrent()) detail_ = readDetail(context(), context().access<H>().rec);
  const QColor yellow(0xFF, 0xFF, 0x80), cyan(0x00, 0xFF, 0xFF);
  linear_->setRowCount(static_cast<int>(detail_.linear.size()));
  for (int r = 0; r < linear_->rowCount(); ++r) {
    const LinearScore& l = detail_.linear[r];
    linear_->setItem(r, 0, cell(l.description));
    linear_->setItem(r, 1, cell(l.ideal == 0 ? std::string() : std::to_string(l.ideal), yellow));
    linear_->setItem(r, 2, cell(l.low, cyan));
    for (int m = 0; m < 9; ++m) linear_->setItem(r, 3 + m, cell(std::string(1, l.marks[m])));
    linear_->setItem(r, 12, cell(l.high, cyan));
  }
  subjective_->setRowCount(static_cast<int>(detail_.subjective.size()));
  for (int r = 0; r < subjective_->rowCount(); ++r) {
    const SubjectiveScore& s = detail_.subjective[r];
    subjective_->setItem(r, 0, cell(s.description));
    char value[8];
    std::snprintf(value, sizeof value, "%03u", static_cast<unsigned>(s.score));
    subjective_->setItem(r, 1, cell(value));
  }
  deviations_->setRowCount(static_cast<int>(detail_.deviations.size()));
  for (int r = 0; r < deviations_->rowCount(); ++r) {
    deviations_->setItem(r, 0, cell(detail_.deviations[r].code));
    deviations_->setItem(r, 1, cell(detail_.deviations[r].description));
  }
  for (QTableWidget* t : {linear_, subjective_, deviations_}) t->scrollToTop();
}

namespace {
const LibraryProcedure registration(lib::kvr41(), std::string(kClassificationBrowse), itemList(),
                                    [](Context& ctx, const ProcedureCall& call) -> QWidget* {
                                      auto* w = new BrwLinearClassifications(ctx, call);
                                      if (!w->open()) {
                                        delete w;
                                        return nullptr;
                                      }
                                      return w;
                                    });
}  // namespace

}  // namespace kvr::animals::genetics
