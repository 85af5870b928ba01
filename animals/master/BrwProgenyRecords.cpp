#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

#include "animals/master/masterwindows.h"
#include "animals/master/topics.h"
#include "animals/master/reading.h"
#include "common/errorhandler.h"
#include "common/select/animalselect.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/library.h"
#include "core/text.h"
#include "login/procedures.h"
#include "tables/ADMAST99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSER07A.h"
#include "ui/qtext.h"

namespace kvr::animals {

using common::Use;

namespace {

// The panel's fields: item key and prompt ("" beside the item before it).
const std::pair<const char*, const char*> kPanelFields[] = {
    {"CalfDate", "Calf Date .:"},
    {"LN", "LN .:"},
    {"SCC", "SCC .:"},
    {"BirthDate", "Birth Date .:"},
    {"NumbProgeny", "Numb Progeny .:"},
    {"NumbEmbProgeny", "Numb Emb Progeny .:"},
    {"TotMilk", "Tot Milk .:"},
    {"Est305", "305 Est .:"},
    {"EffRatio", "Eff Ratio .:"},
    {"SireIdentity", "Sire Identity .:"},
    {"SireName", ""},
    {"DamIdentity", "Dam Identity .:"},
    {"DamName", ""},
    {"LFQ", "LFQ .:"},
    {"RFQ", "RFQ .:"},
    {"LHQ", "LHQ .:"},
    {"RHQ", "RHQ .:"},
    {"ProjDryDate", "Proj Dry Date .:"},
    {"ExpCalfDate", "Exp Calf Date .:"},
    {"Tattoo", "Tattoo Number .:"},
    {"Herd", "Herd .:"},
    {"InHerd", "Status .:"},
    {"Fertility", ""},
    {"Pregnancy", ""},
    {"Lactation", ""},
    {"HighProducer", ""},
    {"Rating", "Rating .:"},
    {"Category", "Categ .:"},
    {"Comment1", "Comment No 1 .:"},
    {"Comment2", "Comment No 2 .:"},
    {"Comment3", "Comment No 3 .:"},
    {"ProdGrp", "Prod Grp .:"},
    {"FeedGrp", "Feed Grp .:"},
    {"UdderScore", ""},
    {"FinalClass", ""},
    {"LatestMass", "Latest Mass .:"},
    {"PrevMass", "Prev. Mass .:"},
    {"CS", "CS .:"},
    {"PrevCS", "CS .:"},
    {"AvgMass1", "Avg Mass 1-7 Days .:"},
    {"AvgMass2", "Avg Mass 8-14 Days .:"},
    {"ADG3", "ADG Last 3 Days .:"},
    {"ADG4", "ADG Last 4 Days .:"},
    {"ADG5", "ADG Last 5 Days .:"},
};

QColor colourOf(int value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The progeny views of the list's menu: text and procedure.
const std::pair<const char*, const char*> kProgenyViews[] = {
    {"View Progeny's Reproduction Statistics", "ViewReproductionStatistics"},
    {"View Progeny's Calving Statistics", "ViewCalvingStatistics"},
    {"View Progeny's Current Production Statistics", "ViewCurrentProductionStatistics"},
    {"View Progeny's Official Completed Lactations", "ViewOffCompletedLactations"},
    {"View Progeny's Test-Day Results", "ViewTestDayResults"},
    {"View Progeny's Veterinary Statistics", "ViewVeterinaryStatistics"},
    {"View Progeny's Mastitis Statistics", "ViewMastitisStatistics"},
    {"View Progeny's Quarter Sample Results", "ViewQuarterSampleResults"},
    {"View Progeny's Hoof Care Statistics", "ViewHoofCareStats"},
    {"View Progeny's Growth Statistics", "ViewGrowthStatistics"},
    {"View Progeny's Ruminant Statistics", "ViewRuminantStatistics"},
    {"View Progeny's Teat Canal Statistics", "ViewTeatCanalStatistics"},
    {"View Progeny's Linear Classifications", "ViewLinearClassifications"},
    {"View Progeny's Sire Recommendations", "ViewSireRecommendations"},
    {"View Progeny's Financial Statistics", "ViewFinancialStatistics"},
    {"View Progeny's Production Group History", "ViewProductionGroupHistory"},
    {"View Progeny's Feeding Group History", "ViewFeedingGroupHistory"},
    {"View Progeny's Pedigree Information", "ViewAnimalPedigree"},
};

}  // namespace

BrwProgenyRecords::BrwProgenyRecords(Context& ctx, std::uint32_t animal, std::uint16_t herd)
    : Window(ctx, "BrwProgenyRecords"), parent_(animal), herd_(herd) {
  setWindowTitle("Browse Progeny Information for: xxxx-ccyy-nnnn");
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel("Iden. Number .:", this));
  identity_ = new QLineEdit(this);
  identity_->setMaxLength(14);
  top->addWidget(identity_);
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  top->addWidget(up);
  top->addWidget(down);
  top->addStretch();
  main->addLayout(top);
  connect(identity_, &QLineEdit::returnPressed, this, [this] { loadTyped(); });
  connect(up, &QToolButton::clicked, this, [this] { step(false); });
  connect(down, &QToolButton::clicked, this, [this] { step(true); });

  auto* panel = new QGridLayout();
  int row = 0, col = 0;
  for (const auto& [key, prompt] : kPanelFields) {
    auto* label = new QLabel(prompt, this);
    auto* field = new QLineEdit(this);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setObjectName(key);
    if (*prompt && col > 0) {
      ++row;
      col = 0;
    }
    if (*prompt || col == 0) panel->addWidget(label, row, col++);
    panel->addWidget(field, row, col++);
    panelFields_.emplace_back(key, field);
    panelPrompts_.emplace_back(key, label);
  }
  main->addLayout(panel);

  list_ = new QTableWidget(0, 9, this);
  list_->setHorizontalHeaderLabels({"Birth Date", "Progeny's Identity Number", "Parent's Identity Number", "Brd Code",
                                    "Gender", "In Herd", "Service Method", "Animals Name", "Anim Numb"});
  list_->setColumnHidden(8, true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->verticalHeader()->hide();
  list_->setToolTip("Browse Progeny Information");
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& p) { showMenu(p); });
  main->addWidget(list_, 1);

  auto* totals = new QHBoxLayout();
  const char* totalPrompts[4] = {"Female Prog .:", "Male Prog .:", "Total Prog .:", "In-Herd .:"};
  for (int i = 0; i < 4; ++i) {
    totals->addWidget(new QLabel(totalPrompts[i], this));
    totalFields_[i] = new QLineEdit(this);
    totalFields_[i]->setReadOnly(true);
    totalFields_[i]->setFocusPolicy(Qt::NoFocus);
    totals->addWidget(totalFields_[i]);
  }
  main->addLayout(totals);

  auto* buttons = new QHBoxLayout();
  auto button = [&](const char* text, const char* tip, auto handler) {
    auto* b = new QPushButton(text, this);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, handler);
    buttons->addWidget(b);
    return b;
  };
  button("Pedigree", "View Pedigree Tree of this Animal", [this] {
    if (parent_) startForAnimal("ViewAnimalPedigree", parent_, herd_);
  });
  button("Print", "Print the Displayed Progeny Records", [] {
  })->setEnabled(procedureAvailable("SelectUserDefReport") && procedureAvailable("BldPrtProgenyInformation"));
  button("Export", "Export the Displayed Progeny Records", [this] {
    exportPressed();
  })->setEnabled(procedureAvailable("SelectUserDefReport"));
  buttons->addStretch();
  button("Cl&ose", "Close the Browse Window", [this] { finish(ui::RequestCompleted); });
  main->addLayout(buttons);
}

QLineEdit* BrwProgenyRecords::panelField(const std::string& key) const {
  for (const auto& [k, f] : panelFields_)
    if (k == key) return f;
  return nullptr;
}

bool BrwProgenyRecords::opening() {
  if (parent_ != 0) {
    db::ADATA01A::Record a{};
    if (!readAnimalOrTell(context(), parent_, a)) return false;
    loadParent(parent_);
  }
  return true;
}

bool BrwProgenyRecords::closing(int) {
  rows_.clear();
  return true;
}

void BrwProgenyRecords::loadParent(std::uint32_t animal) {
  db::ADATA01A::Record a{};
  if (!readAnimalOrTell(context(), animal, a)) return;
  parent_ = a.ANIMNUMB;
  herd_ = a.HRDNUMB;
  identity_->setText(ui::toQ(rtrim(a.IDENNUMB.str())));
  female_ = isFemale(context(), a.GENDER);
  panel_ = progenyPanel(context(), a, female_, today());
  rows_ = progenyOf(context(), parent_, female_, &totals_);
  showPanel();
  showRows();
}

void BrwProgenyRecords::showPanel() {
  setWindowTitle(ui::toQ(panel_.windowTitle));
  for (const auto& [key, field] : panelFields_) {
    const PanelItem& item = panel_[key];
    std::string text = item.text;
    if (key.rfind("Comment", 0) == 0 && !item.prompt.empty()) text += "  " + item.prompt;
    field->setText(ui::toQ(text));
    QPalette pal = QPalette();
    if (item.background >= 0) pal.setColor(QPalette::Base, colourOf(item.background));
    if (item.foreground >= 0) pal.setColor(QPalette::Text, colourOf(item.foreground));
    field->setPalette(pal);
    field->setVisible(!item.hidden);
  }
  for (const auto& [key, label] : panelPrompts_) {
    const PanelItem& item = panel_[key];
    if (key == "ExpCalfDate" || key == "TotMilk")
      label->setText(item.prompt.empty() ? (key == "TotMilk" ? "Tot Milk .:" : "Exp Calf Date .:")
                                         : ui::toQ(item.prompt));
    if (key == "UdderScore" || key == "FinalClass") {
      label->setText(ui::toQ(item.prompt));
      label->setVisible(!item.hidden);
    }
  }
}

void BrwProgenyRecords::showRows() {
  list_->setRowCount(static_cast<int>(rows_.size()));
  for (int r = 0; r < list_->rowCount(); ++r) {
    const auto& p = rows_[r];
    const std::string cells[9] = {
        common::dateText(p.birth), p.identity, p.otherParent, p.breed, p.gender, p.inHerd, p.service, p.name,
        std::to_string(p.animal)};
    for (int c = 0; c < 9; ++c) list_->setItem(r, c, new QTableWidgetItem(ui::toQ(cells[c])));
  }
  const int values[4] = {totals_.female, totals_.male, totals_.total, totals_.inHerd};
  for (int i = 0; i < 4; ++i) totalFields_[i]->setText(QString::number(values[i]));
  if (!rows_.empty()) list_->selectRow(0);
  list_->scrollToTop();
}

void BrwProgenyRecords::loadTyped() {
  const std::string typed = rtrim(ui::fromQ(identity_->text()));
  if (typed.empty()) return;
  std::uint32_t found = 0;
  {
    Use<db::ADMAST99> master(context());
    master->clearBuffer();
    master.rec().IDENNUMB = typed;
    if (master->tryFetch(db::ADMAST99::IDENNUMBK) == Level::Benign) found = master.rec().ANIMNUMB;
  }
  if (found == 0) {
    auto chosen = common::SelAnimals(context(), "G");
    if (!chosen) {
      // Abandoned: no parent, the panel and the list stay as they were.
      parent_ = 0;
      herd_ = 0;
      identity_->setFocus();
      return;
    }
    found = chosen->ANIMNUMB;
  }
  loadParent(found);
  list_->setFocus();
}

void BrwProgenyRecords::step(bool forward) {
  const std::string shown = rtrim(ui::fromQ(identity_->text()));
  if (shown.empty()) return;
  std::uint32_t next = 0;
  {
    Use<db::ADMAST99> master(context());
    auto& fm = *master;
    fm.clearBuffer();
    fm.rec.IDENNUMB = shown;
    fm.setFrom(db::ADMAST99::IDENNUMBK);
    // The shown parent's own record among those of its identity number
    // (that of its herd), and the one before it in the same group.
    bool at = false;
    std::uint32_t before = 0;
    while (fm.next() == Level::Benign && rtrim(fm.rec.IDENNUMB.str()) == shown) {
      if (fm.rec.ANIMNUMB == parent_ || fm.rec.HRDNUMB == herd_) {
        at = true;
        break;
      }
      before = fm.rec.ANIMNUMB;
    }
    if (!at) return;
    if (forward) {
      if (fm.next() == Level::Benign) next = fm.rec.ANIMNUMB;
    } else if (before) {
      next = before;
    } else {
      fm.clearBuffer();
      fm.rec.IDENNUMB = shown;
      fm.setFrom(db::ADMAST99::IDENNUMBK);
      // Reading back from there starts with the identity number itself.
      while (fm.previous() == Level::Benign)
        if (rtrim(fm.rec.IDENNUMB.str()) != shown) {
          next = fm.rec.ANIMNUMB;
          break;
        }
    }
  }
  if (next) loadParent(next);
}

void BrwProgenyRecords::showMenu(const QPoint& at) {
  const int row = list_->currentRow();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const std::uint32_t progeny = rows_[row].animal;
  QMenu menu(this);
  for (const auto& [text, procedure] : kProgenyViews) {
    QAction* a = menu.addAction(text);
    a->setData(QString(procedure));
    a->setEnabled(procedureAvailable(procedure));
  }
  QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(at));
  if (!chosen) return;
  // The view is for the progeny; the window keeps its parent.
  startForAnimal(chosen->data().toString().toStdString(), progeny, herd_);
}

void BrwProgenyRecords::exportPressed() {
  if (rows_.empty()) return;
  Context& ctx = context();
  // The layouts of the animal master records' category.
  std::uint16_t category = 0;
  std::string code, description;
  if (!lookUp<db::GDSCDE99>(
          ctx, db::GDSCDE99::CATEGORYBREEDSYSCODEK,
          [](auto& r) {
            r.CATEGORY = "UDRC";
            r.BRDCODE = "000";
            r.SYSCODE = "001";
          },
          [&](auto& r) {
            category = r.SCNUMBER;
            code = rtrim(r.SYSCODE.str());
            description = rtrim(r.SCDESCRIP.str());
          })) {
    common::GLOBALERRORHANDLER(ctx, procedure(), 1, 0, -999, "GDSCDE99", "",
                               "Unable to Read User Define Report System Code Record");
    return;
  }
  if (runForAnimal(ctx, "SelectUserDefReport", ui::SelectRecord, parent_, herd_) != ui::RequestCompleted) return;
  if (ctx.access<db::GUSER07A>().rec.REPCATEG != category) {
    globalErrors().messageBox("Warning",
                              "Only Category \"" + code + " - " + description +
                                  "\"\rUser Defined Reports can be used to Print In-Herd Female Animals",
                              Icon::Information);
    list_->setFocus();
    return;
  }
  // The chosen layout is in the layout table's buffer; its identity names
  // the file.
  const std::string name = rtrim(ctx.access<db::GUSER07A>().rec.REPIDEN.str());
  exportTo(name);
}

bool BrwProgenyRecords::exportTo(const std::string& name) {
  if (rows_.empty()) return false;
  auto& errors = globalErrors();
  const std::filesystem::path folder = progenyExportFolder(context());
  const auto file = progenyExportFile(folder, name);
  if (!file) {
    errors.messageBox("Warning", "The export file name \"" + name + "\" is not a plain file name.", Icon::Exclamation);
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    const int answer = errors.messageBox(
        "Warning!", "The Folder: \r" + folder.string() + "\rDo not Exist... Do you wish to create the Folder?",
        Icon::Question, {std::string(button::Yes), std::string(button::No)}, 2);
    if (answer != 1) {
      errors.messageBox(
          "Warning", "The Creation of the Export Folder is Compulsory\rotherwise the Export File cannot be Created...",
          Icon::Exclamation);
      return false;
    }
    if (!std::filesystem::create_directories(folder, ec) && !std::filesystem::is_directory(folder)) {
      errors.messageBox("Warning", "Unable to create the Folder: \r" + folder.string() + "\r" + ec.message(),
                        Icon::Exclamation);
      return false;
    }
  }
  if (std::filesystem::exists(*file, ec)) {
    const int answer = errors.messageBox(
        "Warning",
        "There is already an export file named:\r\r" + file->string() + "\r\r         Can the file be overwritten?\r",
        Icon::Question, {std::string(button::Yes), std::string(button::No)}, 2);
    if (answer != 1) return false;
  }
  std::string problem;
  if (!writeProgenyExport(*file, rows_, &problem)) {
    errors.messageBox("Warning", "Unable to write the File:\r" + file->string() + "\r" + problem, Icon::Exclamation);
    return false;
  }
  errors.messageBox("Information",
                    std::to_string(rows_.size()) + " Records was Exported to the File:\r" + file->string(),
                    Icon::Information);
  list_->setFocus();
  return true;
}

namespace {
QWidget* start(Context& ctx, const ProcedureCall& call) {
  return openWindow<BrwProgenyRecords>(ctx, call.animal.value_or(0), call.herd.value_or(0));
}
const LibraryProcedure procedure(lib::kvr41(), "BrwProgenyRecords", "Access", start);
}  // namespace

}  // namespace kvr::animals
