#include "animals/frame/statuspanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "core/picture.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::animals {

using kvr::ui::toQ;

QColor backgroundOf(Shade shade) {
  switch (shade) {
    case Shade::Green:
      return QColor(0, 255, 0);
    case Shade::Red:
      return QColor(255, 0, 0);
    case Shade::Yellow:
      return QColor(255, 255, 0);
    case Shade::Blue:
      return QColor(0, 0, 255);
    case Shade::Magenta:
      return QColor(255, 0, 255);
    default:
      return {};
  }
}

QColor textColourOf(Shade shade) {
  switch (shade) {
    case Shade::Green:
    case Shade::Yellow:
      return QColor(0, 0, 0);
    case Shade::Red:
    case Shade::Blue:
    case Shade::Magenta:
      return QColor(255, 255, 255);
    default:
      return {};
  }
}

namespace {
std::string shown(std::string_view picture, std::int64_t value) {
  return formatWith(picture, value);
}
std::string shown(std::string_view picture, const Dec& value) {
  return formatWith(picture, value);
}
}  // namespace

AnimalStatusPanel::AnimalStatusPanel(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  identity_ = add("IDENNUMB", tr("Iden. Number .:"), 0, 0, 14);
  identity_->setReadOnly(false);
  identity_->setMaxLength(14);
  up_ = new QToolButton(this);
  up_->setObjectName("UPBTN");
  up_->setArrowType(Qt::LeftArrow);
  up_->setToolTip(tr("Previous animal"));
  down_ = new QToolButton(this);
  down_->setObjectName("DOWNBTN");
  down_->setArrowType(Qt::RightArrow);
  down_->setToolTip(tr("Next animal"));
  grid->addWidget(up_, 0, 2);
  grid->addWidget(down_, 0, 3);
  add("NAME", {}, 0, 4, 30);

  add("LASTCALFDATE", tr("Calf Date .:"), 1, 0, 10);
  add("LACTNUMB", tr("LN .:"), 1, 4, 6, tr("Number of lactations counter"));
  add("LASTSCC", tr("SCC .:"), 1, 6, 6);
  add("BRTDATE", tr("Birth Date .:"), 2, 0, 10, tr("Animal's birth date"));
  add("NUMBPROG", tr("Numb Progeny .:"), 2, 4, 6);
  add("NUMBEMBPROG", tr("Numb Emb Progeny .:"), 2, 6, 6);
  add("TOTMILK", tr("Tot Milk .:"), 3, 0, 8, tr("Total milk produced {Kg}"));
  add("305DEST", tr("305 Est .:"), 3, 4, 6);
  add("EFFRATIO", tr("Eff Ratio .:"), 3, 6, 6);
  add("SIREIDEN", tr("Sire Identity .:"), 4, 0, 14);
  add("SIRENAME", {}, 4, 4, 40);
  add("LFQ", tr("LFQ .:"), 4, 8, 1);
  add("RFQ", tr("RFQ .:"), 4, 10, 1);
  add("PROJDRYDATE", tr("Proj Dry Date .:"), 4, 12, 10);
  add("DAMIDEN", tr("Dam Identity .:"), 5, 0, 14);
  add("DAMNAME", {}, 5, 4, 40);
  add("LHQ", tr("LHQ .:"), 5, 8, 1);
  add("RHQ", tr("RHQ .:"), 5, 10, 1);
  add("EXPCALFDATE", tr("Exp Calf Date .:"), 5, 12, 10);
  add("TATNUMB", tr("Tattoo Number .:"), 6, 0, 12, tr("Animal's tattoo number or mark"));
  add("HRDNUMB", tr("Herd .:"), 6, 4, 6, tr("The herd number"));
  add("CLSRATING", tr("Rating .:"), 6, 6, 6);
  add("CATEGORY", tr("Categ .:"), 6, 8, 4);
  add("IHSTATUS", tr("Status .:"), 7, 0, 8);
  add("FERTSTATUS", {}, 7, 2, 8);
  add("PREGSTATUS", {}, 7, 4, 15);
  add("LACTSTATUS", {}, 7, 6, 15);
  add("HPSTATUS", {}, 7, 8, 10);
  add("PGCODE", tr("Prod Grp .:"), 8, 0, 8);
  add("FGCODE", tr("Feed Grp .:"), 8, 4, 8);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    add(("BLACKMARK" + n).c_str(), tr("Comment No %1 .:").arg(i + 1), 9 + i, 0, 3);
    add(("BMDESC" + n).c_str(), {}, 9 + i, 2, 40);
  }
  add("CURWEIGHT", tr("Latest Mass .:"), 12, 0, 5, tr("Latest Mass of the animal {Kg}"));
  add("CURCONDSC", tr("CS .:"), 12, 2, 4, tr("Latest Condition Score of the animal"));
  add("PRVWEIGHT", tr("Prev. Mass .:"), 13, 0, 5, tr("Previous Mass of the animal {Kg}"));
  add("PRVCONDSC", tr("CS .:"), 13, 2, 4, tr("Previous Condition Score of the animal"));
  add("UDDVALUE", {}, 12, 4, 6);
  add("FCLVALUE", {}, 13, 4, 6);
  add("01_07WGHT", tr("Avg Mass 1-7 Days .:"), 12, 6, 5);
  add("08_14WGHT", tr("Avg Mass 8-14 Days .:"), 13, 6, 5);
  add("INCDEC3D", tr("ADG Last 3 Days .:"), 12, 8, 6);
  add("INCDEC4D", tr("ADG Last 4 Days .:"), 13, 8, 6);
  add("INCDEC5D", tr("ADG Last 5 Days .:"), 14, 8, 6);
  // The udder and final-class prompts come from the look-up.
  for (const char* n : {"UDDVALUE", "FCLVALUE"}) prompts_[std::string(n)]->setText({});
  remarks_ = new QPlainTextEdit(this);
  remarks_->setObjectName("REMARKS");
  remarks_->setReadOnly(true);
  remarks_->setMaximumHeight(60);
  grid->addWidget(remarks_, 9, 6, 3, 7);
  clear();
}

QLineEdit* AnimalStatusPanel::add(const char* name, const QString& prompt, int row, int column, int width,
                                  const QString& tip) {
  auto* grid = static_cast<QGridLayout*>(layout());
  auto* label = new QLabel(prompt, this);
  label->setObjectName(QString::fromLatin1(name) + "Prompt");
  if (!tip.isEmpty()) label->setToolTip(tip);
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * (width + 2));
  if (!tip.isEmpty()) edit->setToolTip(tip);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  fields_[name] = edit;
  prompts_[name] = label;
  return edit;
}

QLineEdit* AnimalStatusPanel::field(std::string_view name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : it->second;
}

QLabel* AnimalStatusPanel::prompt(std::string_view name) const {
  auto it = prompts_.find(name);
  return it == prompts_.end() ? nullptr : it->second;
}

QString AnimalStatusPanel::text(std::string_view name) const {
  if (name == "REMARKS") return remarks_->toPlainText();
  auto* f = field(name);
  return f ? f->text() : QString();
}

QColor AnimalStatusPanel::background(std::string_view name) const {
  auto* f = field(name);
  return f ? f->palette().color(QPalette::Base) : QColor();
}

QColor AnimalStatusPanel::foreground(std::string_view name) const {
  auto* f = field(name);
  return f ? f->palette().color(QPalette::Text) : QColor();
}

void AnimalStatusPanel::setText(const char* name, const std::string& text) {
  fields_.at(name)->setText(toQ(text));
}

void AnimalStatusPanel::setWord(const char* name, const Word& word) {
  QLineEdit* f = fields_.at(name);
  f->setText(toQ(word.text));
  QPalette p = palette();  // the default colours come from the panel
  if (word.shade != Shade::Default) {
    p.setColor(QPalette::Base, backgroundOf(word.shade));
    p.setColor(QPalette::Text, textColourOf(word.shade));
  }
  f->setPalette(p);
}

void AnimalStatusPanel::clear() {
  for (auto& [name, f] : fields_) {
    if (f == identity_) continue;
    f->clear();
    f->setPalette(palette());
    f->setVisible(true);
    prompts_[name]->setVisible(true);
  }
  remarks_->clear();
  prompts_["EXPCALFDATE"]->setText(tr("Exp Calf Date .:"));
  prompts_["TOTMILK"]->setText(tr("Tot Milk .:"));
}

void AnimalStatusPanel::showQuarters(const std::array<Word, 4>& q) {
  setWord("LFQ", q[0]);
  setWord("RFQ", q[1]);
  setWord("LHQ", q[2]);
  setWord("RHQ", q[3]);
}

void AnimalStatusPanel::show(const AnimalStatus& s) {
  clear();
  identity_->setText(toQ(s.identity));
  setText("NAME", s.name);
  setText("LASTCALFDATE", shown("@d06B", s.lastCalfDate));
  setText("LACTNUMB", shown("@n6B", s.lactation));
  setText("LASTSCC", shown("@n6B", s.lastScc));
  setText("BRTDATE", shown("@d06B", s.birthDate));
  setText("NUMBPROG", shown("@n6B", s.progeny));
  setText("NUMBEMBPROG", shown("@n6B", s.embryoProgeny));
  prompts_["TOTMILK"]->setText(toQ(s.milkPrompt()));
  setText("TOTMILK", shown(s.milkPicture(), s.milk));
  setText("305DEST", shown("@n6B", s.estimate305));
  setText("EFFRATIO", shown("@n-6.1B", s.efficiency));
  setText("SIREIDEN", s.sireIdentity);
  setText("SIRENAME", s.sireName);
  setText("DAMIDEN", s.damIdentity);
  setText("DAMNAME", s.damName);
  showQuarters(s.quarters);
  setText("PROJDRYDATE", shown("@d06B", s.projectedDryDate));
  prompts_["EXPCALFDATE"]->setText(toQ(s.calvingPrompt()));
  setText("EXPCALFDATE", shown(s.calvingPicture(), s.calvingValue));
  fields_["EXPCALFDATE"]->setAlignment(s.calving == CalvingField::ExpectedDate ? Qt::AlignLeft : Qt::AlignRight);
  setText("TATNUMB", s.tattoo);
  setText("HRDNUMB", shown("@n6B", s.herd));
  setWord("IHSTATUS", s.inHerd);
  setWord("FERTSTATUS", s.fertility);
  setWord("PREGSTATUS", s.pregnancy);
  setWord("LACTSTATUS", s.lactationWord);
  setWord("HPSTATUS", s.production);
  setText("CLSRATING", s.rating);
  setText("CATEGORY", s.category);
  setText("PGCODE", s.productionGroup);
  setText("FGCODE", s.feedingGroup);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    setText(("BLACKMARK" + n).c_str(), s.comments[i]);
    setText(("BMDESC" + n).c_str(), s.commentTexts[i]);
  }
  remarks_->setPlainText(toQ(s.remarks));
  setText("CURWEIGHT", shown("@n5B", s.latestMass));
  setText("PRVWEIGHT", shown("@n5B", s.previousMass));
  setText("CURCONDSC", shown("@n3.1B", s.latestScore));
  setText("PRVCONDSC", shown("@n3.1B", s.previousScore));
  auto trait = [this](const char* name, bool visible, const std::string& promptText, std::int16_t value,
                      const std::string& tip) {
    fields_[name]->setVisible(visible);
    prompts_[name]->setVisible(visible);
    prompts_[name]->setText(toQ(promptText));
    setText(name, visible ? shown("@n6B", value) : std::string());
    fields_[name]->setToolTip(visible ? toQ(tip) : QString());
    fields_[name]->setStatusTip(visible ? toQ(tip) : QString());
  };
  trait("UDDVALUE", s.udderShown(), s.udderPrompt, s.udderScore, s.udderTip);
  trait("FCLVALUE", s.finalShown(), s.finalPrompt, s.finalClass, s.finalTip);
  setText("01_07WGHT", shown("@n5B", s.average1to7));
  setText("08_14WGHT", shown("@n5B", s.average8to14));
  setText("INCDEC3D", shown("@n-6B", s.gain3));
  setText("INCDEC4D", shown("@n-6B", s.gain4));
  setText("INCDEC5D", shown("@n-6B", s.gain5));
}

}  // namespace kvr::animals
