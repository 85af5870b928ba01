#include "animals/frame/topicbrowse.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "animals/frame/animalview.h"
#include "animals/frame/listflags.h"
#include "common/errorhandler.h"
#include "common/select/animalselect.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "table/fieldio.h"
#include "tables/ADATA01A.h"
#include "tables/ADMAST99.h"
#include "tables/GDATA02A.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::animals {

using common::ProgramHalted;
using common::Use;
using ui::fromQ;
using ui::toQ;

namespace {

// Runs one operation of the window; a halt (a record that must exist is
// missing) ends that operation only, after the error handler told why.
template <class F>
bool operation(F&& work) {
  try {
    work();
    return true;
  } catch (const ProgramHalted&) {
    return false;
  }
}

bool contains(const std::vector<std::string>& codes, std::string_view code) {
  return std::find(codes.begin(), codes.end(), rtrim(code)) != codes.end();
}

bool contains(const std::vector<std::uint16_t>& numbers, std::uint32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

}  // namespace

const std::vector<ViewItem>& viewCatalogue() {
  static const std::vector<ViewItem> items = {
      {"ViewReproductionStatistics", "View Reproduction Statistics"},
      {"ViewCalvingStatistics", "View Calving Statistics"},
      {"ViewCurrentProductionStatistics", "View Current Production Statistics"},
      {"ViewOffCompletedLactations", "View Official Completed Lactations"},
      {"ViewTestDayResults", "View Test-Day Results"},
      {"ViewVeterinaryStatistics", "View Veterinary Statistics"},
      {"ViewMastitisStatistics", "View Mastitis Statistics"},
      {"ViewQuarterSampleResults", "View Quarter Sample Results"},
      {"ViewHoofCareStats", "View Hoof Care Statistics"},
      {"ViewGrowthStatistics", "View Growth Statistics"},
      {"ViewRuminantStatistics", "View Ruminant Statistics"},
      {"ViewTeatCanalStatistics", "View Teat Canal Statistics"},
      {"ViewLinearClassifications", "View Linear Classifications"},
      {"ViewSireRecommendations", "View Sire Recommendations"},
      {"ViewFinancialStatistics", "View Financial Statistics"},
      {"ViewProductionGroupHistory", "View Production Group History"},
      {"ViewFeedingGroupHistory", "View Feeding Group History"},
  };
  return items;
}

struct TopicBrowse::Master {
  db::ADATA01A::Record record;
  std::string remarks;
};

TopicBrowse::TopicBrowse(Context& context, const ProcedureCall& call, TopicSettings settings, const TableDef& primary,
                         QWidget* parent)
    : Browse(context, settings.procedure, primary, parent),
      settings_(std::move(settings)),
      animal_(call.animal.value_or(0)),
      herd_(call.herd.value_or(0)),
      appNumber_(call.appNumber) {
  level_ = appNumber_ != 0 ? kvr::login::currentLevel(appNumber_) : 3;
  setWindowTitle(toQ(settings_.titlePrefix));
  setAccessItems(settings_.accessItems);
  panel_ = new AnimalStatusPanel(this);
  top()->addWidget(panel_);
  useTable(db::ADATA01A::def());
  useTable(db::ADMAST99::def());
  useTable(db::GDATA02A::def());

  pedigree_ = addButton(
      tr("Pedigree"), tr("View Pedigree Tree of this Animal"), [this] { startForAnimal(settings_.pedigreeProcedure); },
      "PedTree.Ico");
  connect(panel_->identityEntry(), &QLineEdit::returnPressed, this, [this] { identityAccepted(); });
  connect(panel_->upButton(), &QToolButton::clicked, this, [this] { step(-1); });
  connect(panel_->downButton(), &QToolButton::clicked, this, [this] { step(+1); });

  if (settings_.viewPopup)
    for (const ViewItem& item : viewCatalogue()) {
      if (item.procedure == settings_.ownView) continue;
      const std::string name = item.procedure;
      addMenuItem(item.text, toQ(name), [this, name] { startForAnimal(name); });
    }
  list().installEventFilter(this);
  list().viewport()->installEventFilter(this);
  rangeOnAnimal();
}

TopicBrowse::~TopicBrowse() = default;

ProcedureCall TopicBrowse::callForAnimal() const {
  ProcedureCall call;
  call.animal = animal_;
  call.herd = herd_;
  call.appNumber = appNumber_;
  return call;
}

StatusSettings TopicBrowse::statusSettings() const {
  StatusSettings s;
  s.procedure = settings_.procedure;
  s.titlePrefix = settings_.titlePrefix;
  s.errors = settings_.errors.status;
  s.sterile = settings_.sterile;
  s.active = settings_.active;
  s.notInUse = settings_.notInUse;
  return s;
}

void TopicBrowse::rangeOnAnimal() {
  animals::rangeOnAnimal(*this, animal_);
}

std::optional<TopicBrowse::Master> TopicBrowse::readMaster(std::uint32_t number, bool atOpening) {
  Use<db::ADATA01A> animals(context());
  animals.rec().ANIMNUMB = number;
  if (atOpening) {
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      context().errors().messageBox("Warning", "Unable to read Animal record:\r" + animals->errorText(),
                                    Icon::Exclamation);
      return std::nullopt;
    }
  } else {
    common::mustFetch(*animals, db::ADATA01A::ANIMNUMBK, settings_.procedure, settings_.errors.animalOnChange,
                      "Unable to read Animal record");
  }
  return Master{animals.rec(), animals->memo(0)};
}

bool TopicBrowse::display(const Master& m, bool atOpening) {
  std::string gender;
  {
    Use<db::GDATA02A> codes(context());
    codes.rec().SCNUMBER = m.record.GENDER;
    common::mustFetch(*codes, db::GDATA02A::SCNUMBERK, settings_.procedure,
                      atOpening ? settings_.errors.genderOnOpening : settings_.errors.genderOnChange,
                      "Unable to read Animal's Gender Code");
    gender = codes.rec().SYSCODE.str();
  }
  if (!settings_.acceptedGenders.empty() && !contains(settings_.acceptedGenders, gender)) {
    context().errors().messageBox("Warning", settings_.genderMessage, Icon::Exclamation);
    return false;
  }
  animal_ = m.record.ANIMNUMB;
  herd_ = m.record.HRDNUMB;
  status_ =
      readAnimalStatus(context(), m.record, m.remarks, contains(settings_.femaleGenders, gender), statusSettings());
  panel_->show(status_);
  setWindowTitle(toQ(status_.title));
  return true;
}

void TopicBrowse::empty(bool blankIdentity) {
  animal_ = 0;
  herd_ = 0;
  status_ = AnimalStatus{};
  panel_->clear();
  if (blankIdentity) panel_->identityEntry()->clear();
  setWindowTitle(toQ(settings_.titlePrefix));
  if (isOpen()) rangeOnAnimal();
  panel_->identityEntry()->setFocus();
  animalChanged();
}

bool TopicBrowse::opening() {
  bool ok = true;
  if (animal_ != 0 && !operation([&] {
        auto m = readMaster(animal_, true);
        ok = m && display(*m, true);
      }))
    return false;
  if (!ok) return false;
  if (!operation([&] { readStepCodes(); })) return false;
  if (!Browse::opening()) return false;
  rangeOnAnimal();
  return true;
}

void TopicBrowse::readStepCodes() {
  const bool general = settings_.stepping == Stepping::General;
  std::vector<std::string> genders = settings_.stepGenders, inHerd = settings_.stepInHerd;
  if (genders.empty())
    genders = general ? std::vector<std::string>{"001", "003"} : std::vector<std::string>{"002", "004"};
  if (inHerd.empty()) inHerd = general ? std::vector<std::string>{"000"} : std::vector<std::string>{"000", "001"};
  auto numbers = [this](const char* category, const std::vector<std::string>& codes) {
    std::vector<std::uint16_t> found;
    Use<db::GDATA02A> table(context());
    for (const std::string& code : codes) {
      table.rec().CATEGORY = category;
      table.rec().BRDCODE = "000";
      table.rec().SYSCODE = code;
      // A missing code matches no animal.
      if (table->tryFetch(db::GDATA02A::CATEGORYBREEDSYSCODEK) == Level::Benign && table.rec().SCNUMBER != 0)
        found.push_back(table.rec().SCNUMBER);
    }
    return found;
  };
  stepGenders_ = numbers("GENC", genders);
  stepInHerd_ = numbers("CANC", inHerd);
  if (settings_.stepOnlyAccepted) acceptedNumbers_ = numbers("GENC", settings_.acceptedGenders);
}

bool TopicBrowse::passes(std::uint32_t gender, std::uint32_t inHerd) const {
  const bool femaleList = FemaleListOpen();
  if (settings_.stepOnlyAccepted && !contains(acceptedNumbers_, gender)) return false;
  if (settings_.stepping == Stepping::FemaleOnly) {
    if (contains(stepGenders_, gender)) return false;
    return !femaleList || contains(stepInHerd_, inHerd);
  }
  if (femaleList && (!contains(stepInHerd_, inHerd) || !contains(stepGenders_, gender))) return false;
  if (MaleListOpen() && contains(stepGenders_, gender)) return false;
  return true;
}

void TopicBrowse::identityAccepted() {
  operation([&] {
    const std::string typed = rtrim(fromQ(panel_->identityEntry()->text()));
    if (!typed.empty()) {
      Use<db::ADMAST99> animals(context());
      animals.rec().IDENNUMB = typed;
      std::uint32_t found = 0;
      std::uint16_t herd = 0;
      if (animals->tryFetch(db::ADMAST99::IDENNUMBK) == Level::Benign) {
        found = animals.rec().ANIMNUMB;
        herd = animals.rec().HRDNUMB;
      } else if (request() != ui::ViewRecord) {
        common::SelAnimalsWindow list(context(), settings_.lookupListType);
        if (auto chosen = ui::chosen<db::ADMAST99>(context(), list)) {
          found = chosen->ANIMNUMB;
          herd = chosen->HRDNUMB;
        }
      }
      if (found == 0) {
        // The look-up was cancelled: the window shows no animal.
        animal_ = 0;
        herd_ = 0;
        if (auto* name = panel_->field("NAME")) name->clear();
        rangeOnAnimal();
        panel_->identityEntry()->setFocus();
        animalChanged();
        return;
      }
      animal_ = found;
      herd_ = herd;
    }
    if (animal_ == 0) return;
    showAnimal(animal_);
  });
}

bool TopicBrowse::showAnimal(std::uint32_t number) {
  bool shown = false;
  operation([&] {
    auto m = readMaster(number, false);
    shown = m && display(*m, false);
  });
  if (!shown) {
    empty(true);
    return false;
  }
  rangeOnAnimal();
  if (model().rows()) setCurrentRow(0);
  list().setFocus();
  animalChanged();
  return true;
}

void TopicBrowse::step(int direction) {
  const std::string identity = rtrim(fromQ(panel_->identityEntry()->text()));
  if (identity.empty()) return;
  std::uint32_t next = 0;
  operation([&] {
    Use<db::ADMAST99> animals(context());
    auto& fm = *animals;
    fm.clearBuffer();
    fm.rec.IDENNUMB = identity;
    fm.setFrom(db::ADMAST99::IDENNUMBK);
    // The place of the animal shown among the animals of its identity.
    bool placed = false;  // on the animal shown (else just past its identity)
    bool atEnd = false;
    while (true) {
      if (fm.next() != Level::Benign) {
        atEnd = true;
        break;
      }
      if (rtrimView(fm.rec.IDENNUMB.view()) != identity) break;
      if (fm.rec.ANIMNUMB == animal_ || (animal_ == 0 && fm.rec.HRDNUMB == herd_)) {
        placed = true;
        break;
      }
    }
    if (atEnd && direction > 0) return;
    // Down from a place past the identity starts with the record there.
    bool candidate = !placed && !atEnd && direction > 0;
    if (atEnd) {
      // Up from the end of the order: the last record first.
      fm.set(db::ADMAST99::IDENNUMBK);
      if (fm.previous() != Level::Benign) return;
      candidate = true;
    }
    while (true) {
      if (!candidate && (direction > 0 ? fm.next() : fm.previous()) != Level::Benign) return;
      candidate = false;
      if (fm.rec.ANIMNUMB == animal_) continue;
      if (passes(fm.rec.GENDER, fm.rec.INHRDSTATUS)) {
        next = fm.rec.ANIMNUMB;
        return;
      }
    }
  });
  if (next == 0) return;
  // The animal reached is loaded by its number: another animal of the same
  // identity in another herd must not bring back the one shown.
  showAnimal(next);
}

void TopicBrowse::refreshQuarters() {
  if (animal_ == 0) return;
  operation([&] {
    Use<db::ADATA01A> animals(context());
    animals.rec().ANIMNUMB = animal_;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      context().errors().messageBox("Warning", "Unable to read Animal record:\r" + animals->errorText(),
                                    Icon::Exclamation);
      return;
    }
    status_.quarters = readQuarters(context(), animals.rec(), statusSettings());
    panel_->showQuarters(status_.quarters);
  });
}

bool TopicBrowse::insertAllowed() {
  if (animal_ == 0) {
    panel_->identityEntry()->setFocus();
    return false;
  }
  if (!settings_.inHerdGuard) return true;
  bool allowed = false;
  operation([&] {
    std::uint16_t inHerd;
    {
      Use<db::ADATA01A> animals(context());
      animals.rec().ANIMNUMB = animal_;
      common::mustFetch(*animals, db::ADATA01A::ANIMNUMBK, settings_.procedure, settings_.errors.animalOnChange,
                        "Unable to read Animal record");
      inHerd = animals.rec().INHRDSTATUS;
    }
    Use<db::GDATA02A> codes(context());
    codes.rec().SCNUMBER = inHerd;
    common::mustFetch(*codes, db::GDATA02A::SCNUMBERK, settings_.procedure, settings_.errors.inHerdGuard,
                      "Unable to read Animal's In-Hers Status Code");
    const std::string code = codes.rec().SYSCODE.str();
    const bool digits =
        !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits && std::stoi(code) <= 1) {
      allowed = true;
      return;
    }
    context().errors().messageBox("Warning", settings_.inHerdMessage, Icon::Exclamation);
  });
  return allowed;
}

int TopicBrowse::callForm() {
  const int request = context().globalRequest;
  if (request == ui::InsertRecord && !insertAllowed()) return ui::RequestCancelled;
  const int answer = Browse::callForm();
  if (request == ui::InsertRecord || request == ui::ChangeRecord || request == ui::DeleteRecord) {
    if (animal_ != 0) {
      const int response = context().globalResponse;
      operation([&] {
        Use<db::ADATA01A> animals(context());
        animals.rec().ANIMNUMB = animal_;
        common::mustFetch(*animals, db::ADATA01A::ANIMNUMBK, settings_.procedure, settings_.errors.animalOnChange,
                          "Unable to Re-read Animal record");
        display(Master{animals.rec(), animals->memo(0)}, false);
      });
      context().globalResponse = response;
    }
  }
  return answer;
}

void TopicBrowse::menuOpening() {
  for (QAction* a : popupMenu()->actions()) {
    const std::string name = fromQ(a->objectName());
    if (std::any_of(viewCatalogue().begin(), viewCatalogue().end(),
                    [&](const ViewItem& v) { return v.procedure == name; }))
      a->setEnabled(animal_ != 0 && kvr::procedures().has(name));
  }
}

void TopicBrowse::startForAnimal(const std::string& name) {
  auto entry = kvr::procedures().find(name);
  if (!entry || !entry->start) return;
  std::shared_ptr<Context> ctx(kvr::db::newContext(name).release());
  QWidget* window = nullptr;
  operation([&] { window = entry->start(*ctx, callForAnimal()); });
  if (!window) return;
  // The context lives as long as the window the procedure left open.
  connect(window, &QObject::destroyed, window, [ctx] {});
  window->show();
}

bool TopicBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (level_ != 3 && (watched == &list() || watched == list().viewport())) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) return true;
        break;
      }
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
        break;
      default:
        break;
    }
  }
  return Browse::eventFilter(watched, event);
}

}  // namespace kvr::animals
