#include "common/select/attentionfilter.h"

#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

#include "common/procedure.h"
#include "common/select/animalselect.h"
#include "common/select/selectbase.h"
#include "common/tableuse.h"
#include "table/range.h"
#include "tables/ADMAST99.h"
#include "ui/qtext.h"

namespace kvr::common {

namespace {

struct Group {
  const char* title;
  int first, last;  // flags, 1-based
};

const Group kGroups[] = {
    {"Reproduction Related", 1, 11},         {"Calving Related", 12, 13},        {"Medical Related", 14, 21},
    {"Production Related", 22, 28},          {"Group Related", 29, 30},          {"General Related", 31, 33},
    {"User Attention Code Related", 34, 34}, {"Animal Identity Number", 35, 35},
};

const char* const kLabels[35] = {
    "1st PD Examination",
    "2nd PD Examination or Post PD Heat",
    "3rd PD Examination",
    "Fertility Recheck Examination",
    "Heat's Overdue",
    "Breedings's Overdue",
    "Not in Calf Warnings",
    "Due to Show Heat (21 Day Cycle)",
    "Due to Show Heat (42 Day Cycle)",
    "Irregular Cycles or Missed Heats",
    "Due for Breeding",
    "Due to Calve",
    "Due to Steam Up",
    "Fertility Related",
    "Incoculation Related",
    "Management Related",
    "Endocrine System Related",
    "Follow-Up Medical Activity",
    "Follow-Up Medical Treatment",
    "Medical Examination",
    "Post Partum Examination",
    "Animal must be Dried Off (Low Production)",
    "Animal must be Dried Off (Min Rest Period)",
    "Surpass Production Variance",
    "Surpass Maximum Somatic Cell Count",
    "Animals with Mastitis",
    "Milk Withdrawal",
    "Meat Withdrawal",
    "Production Group Variance",
    "Feeding Group Variance",
    "Barren Animals",
    "Comment/Black Mark Animals",
    "Low Semen Stock",
    "User Attention Records",
    "Animal Identity",
};

}  // namespace

SelAttentionListFiltersWindow::SelAttentionListFiltersWindow(Context& ctx, std::span<const std::uint8_t> flags,
                                                             std::uint32_t animalNumber)
    : Dialog(ctx, "SelAttentionListFilters"), callersAnimal_(animalNumber) {
  for (std::size_t i = 0; i < std::min<std::size_t>(flags.size(), 35); ++i) flags_[i] = flags[i];
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  setFont(font);
  setWindowTitle("Select Attention List Filters");

  std::vector<QGroupBox*> boxes;
  for (const Group& g : kGroups) {
    boxes.push_back(beginGroup(g.title));
    for (int f = g.first; f <= g.last; ++f) {
      ui::Field& c = addCheck(ui::toQ(std::string(" ") + kLabels[f - 1]), ui::Binding::var(flags_[f - 1]));
      c.onAccept([this, f] { return toggled(f); });
      checks_[f - 1] = &c;
    }
    if (g.first == 35) {
      identity_ = &addEntry("Identity Number .:", ui::Binding::var(iden_), "@s14");
      identity_->onAccept([this] { return identityAccepted(); });
      name_ = &addDisplay(QString(), ui::Binding::var(animalName_), "@s65");
      name_->setTip("Animal's name");
    }
    endGroup();
  }
  // The framed groups in two columns.
  auto* form = static_cast<QFormLayout*>(boxes.front()->parentWidget()->layout());
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  const int split = 3;  // Reproduction, Calving, Medical on the left
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    takeFormRow(form, boxes[k]);
    const int col = static_cast<int>(k) < split ? 0 : 1;
    grid->addWidget(boxes[k], col == 0 ? static_cast<int>(k) : static_cast<int>(k) - split, col);
  }
  grid->setRowStretch(static_cast<int>(boxes.size()), 1);
  form->addRow(box);

  erase_ = addFilterButtons(
      *this, "Accept and Apply the Selected Filters", "Clear all the Filter Selections", "Erase01.Ico",
      "Cancel the Filter Selection Process and return to the Browse window", [this] { erase(); }, true);
  addOkStep([this] {
    if (flags_[34] && animal_ == 0) {
      select(*identity_);
      return false;
    }
    return true;
  });
}

SelAttentionListFiltersWindow::~SelAttentionListFiltersWindow() {
  closeAnimals();
}

bool SelAttentionListFiltersWindow::opening() {
  if (context().file(db::ADMAST99::def()).open() != Level::Benign) return false;
  opened_ = true;
  setInUse(*identity_, false);
  // The lowest ticked flag is handled as if the user had just ticked it.
  for (int f = 1; f <= 35; ++f)
    if (flags_[f - 1]) {
      handleTicked(f);
      if (f == 35) {
        animal_ = callersAnimal_;
        Use<db::ADMAST99> a(context());
        a.rec().ANIMNUMB = animal_;
        if (animal_ != 0 && a->tryFetch(db::ADMAST99::ANIMNUMBK) == Level::Benign) {
          iden_ = a.rec().IDENNUMB;
          animalName_ = a.rec().NAME;
        }
      }
      break;
    }
  if (!Dialog::opening()) {
    closeAnimals();
    return false;
  }
  return true;
}

bool SelAttentionListFiltersWindow::closing(int response) {
  const bool ok = Dialog::closing(response);
  closeAnimals();
  return ok;
}

void SelAttentionListFiltersWindow::closeAnimals() {
  if (opened_) context().file(db::ADMAST99::def()).close();
  opened_ = false;
}

// In use: enabled (editable), in the tab order, the default look; not in
// use: disabled (read-only), out of the tab order, the inactive colour.
void SelAttentionListFiltersWindow::setInUse(ui::Field& f, bool on) {
  f.setReadOnly(!on);
}

void SelAttentionListFiltersWindow::handleTicked(int flag) {
  for (int f = 1; f <= 35; ++f)
    if (f != flag) setInUse(*checks_[f - 1], false);
  if (flag == 35) setInUse(*identity_, true);
}

bool SelAttentionListFiltersWindow::toggled(int flag) {
  if (flags_[flag - 1]) {
    handleTicked(flag);
  } else {
    for (ui::Field* c : checks_) setInUse(*c, true);
    if (flag == 35) {
      setInUse(*identity_, false);
      iden_ = "";
      animalName_ = "";
      animal_ = 0;
      identity_->display();
      name_->display();
    }
  }
  return true;
}

bool SelAttentionListFiltersWindow::identityAccepted() {
  if (iden_.blank()) return true;
  {
    // The first animal with the identity number in the key's order.
    Use<db::ADMAST99> a(context());
    a->clearBuffer();
    for (const auto& found : range(*a, db::ADMAST99::IDENNUMBK, iden_.view())) {
      animal_ = found.ANIMNUMB;
      animalName_ = found.NAME;
      return true;
    }
  }
  if (auto chosen = SelAnimals(context(), "G")) {
    iden_ = chosen->IDENNUMB;
    animal_ = chosen->ANIMNUMB;
    animalName_ = chosen->NAME;
    return true;
  }
  animal_ = 0;
  animalName_ = "";
  return false;
}

void SelAttentionListFiltersWindow::erase() {
  animal_ = 0;
  iden_ = "";
  animalName_ = "";
  flags_.fill(0);
  for (ui::Field* c : checks_) setInUse(*c, true);
  setInUse(*identity_, false);
  displayAll(true);
}

std::uint8_t SelAttentionListFilters(Context& ctx, std::span<std::uint8_t> flags, std::uint32_t& animalNumber) {
  SelAttentionListFiltersWindow w(ctx, flags, animalNumber);
  if (w.run() != ui::RequestCompleted) return 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(flags.size(), 35); ++i) flags[i] = w.flags()[i];
  if (w.flags()[34]) animalNumber = w.animal();
  return 1;
}

// ---- the procedure --------------------------------------------------------------

namespace {
// Started by name: no attention category is ticked yet.
const LibraryProcedure procedure = modalProcedure("SelAttentionListFilters", [](Context& c) {
  std::array<std::uint8_t, 35> flags{};
  std::uint32_t animal = 0;
  SelAttentionListFilters(c, flags, animal);
});
}  // namespace

}  // namespace kvr::common
