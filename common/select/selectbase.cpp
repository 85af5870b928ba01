#include "common/select/selectbase.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <cctype>

#include "common/transaction.h"
#include "core/text.h"
#include "table/fieldio.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/qtext.h"

namespace kvr::common {

bool haltGuard(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const ProgramHalted&) {
    return false;
  }
}

bool fetched(FileManager& files, int key, std::string_view procedure, std::uint16_t number, std::string_view message) {
  return haltGuard([&] { mustFetch(files, key, procedure, number, message); });
}

bool sameText(std::string_view a, std::string_view b) {
  return rtrimView(a) == rtrimView(b);
}

std::string upperText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string zeroFillCode(std::string_view code) {
  std::string t = rtrim(code);
  std::size_t first = t.find_first_not_of(' ');
  std::string digits = first == std::string::npos ? std::string() : t.substr(first);
  if (digits.empty() || digits.size() > 3 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return t;
  return std::string(3 - digits.size(), '0') + digits;
}

void takeFormRow(QFormLayout* form, QWidget* w) {
  int row = -1;
  QFormLayout::ItemRole role;
  form->getWidgetPosition(w, &row, &role);
  if (row < 0) return;
  QFormLayout::TakeRowResult r = form->takeRow(row);
  for (QLayoutItem* item : {r.labelItem, r.fieldItem}) {
    if (!item) continue;
    if (item->widget() && item->widget() != w) delete item->widget();
    delete item;
  }
}

// ---- the step locator of a ranged list -----------------------------------------------

namespace {

class RangeStep : public QObject {
 public:
  RangeStep(ui::Browse& browse, int field) : QObject(&browse), browse_(browse), field_(field) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const QChar c = t.at(0).toUpper();
    ui::BrowseModel& m = browse_.model();
    const FieldDef& f = m.primary().baseTable().fields[field_];
    auto startsWith = [&](int r) {
      const QString v = ui::toQ(rtrim(fieldio::toText(f, m.row(r).record.buffer.data()))).trimmed();
      return !v.isEmpty() && v.at(0).toUpper() == c;
    };
    const int cur = browse_.currentRow();
    if (cur + 1 >= m.rows()) m.fetchAfter();
    for (int r = cur + 1; r < m.rows(); ++r)
      if (startsWith(r)) {
        browse_.setCurrentRow(r);
        browse_.list().scrollTo(browse_.list().currentIndex());
        return true;
      }
    for (int r = 0; r <= cur && r < m.rows(); ++r)
      if (startsWith(r)) {
        browse_.setCurrentRow(r);
        browse_.list().scrollTo(browse_.list().currentIndex());
        return true;
      }
    return true;
  }

 private:
  ui::Browse& browse_;
  int field_;
};

}  // namespace

void installRangeStepLocator(ui::Browse& browse, int field) {
  browse.list().installEventFilter(new RangeStep(browse, field));
}

// ---- the look of controls not in use and the filter windows' buttons --------------------

namespace {
const QColor kInactive(0, 255, 255);
}

bool showsInactive(const QWidget* w) {
  return w && w->autoFillBackground() && w->palette().color(QPalette::Window) == kInactive;
}

QPushButton* addFilterButtons(ui::Dialog& w, const QString& filterTip, const QString& eraseTip,
                              std::string_view eraseIcon, const QString& cancelTip, std::function<void()> erase,
                              bool eraseAfterFilter) {
  QPushButton* e = w.addButton(QStringLiteral("Erase Filter Settings"), eraseTip, std::move(erase), eraseIcon);
  if (eraseAfterFilter) {
    w.buttonRow()->removeWidget(e);
    w.buttonRow()->insertWidget(w.buttonRow()->indexOf(w.okButton()) + 1, e);
  }
  w.okButton()->setText(QStringLiteral("&Filter"));
  w.okButton()->setToolTip(filterTip);
  w.okButton()->setIcon(ui::icon("Filter.Ico"));
  w.cancelButton()->setToolTip(cancelTip);
  return e;
}

void onlyGoOn(ui::Dialog& w, const QString& text, const QString& tip) {
  w.okButton()->setText(text);
  w.okButton()->setToolTip(tip);
  w.okButton()->setIcon(QIcon());
  w.cancelButton()->hide();
}

}  // namespace kvr::common
