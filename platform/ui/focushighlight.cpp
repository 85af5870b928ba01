#include "ui/focushighlight.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QInputDevice>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "core/errors.h"
#include "core/text.h"

namespace kvr::ui {

namespace {

// Process-wide values.
std::atomic<int> gTouchSetting{0};
std::atomic<bool> gTouchRead{false};
std::atomic<bool> gKeyboardStarted{false};
std::atomic<bool> gToldNoKeyboard{false};
std::mutex gCommandMutex;
std::string gKeyboardCommand;

bool systemHasTouchScreen() {
  for (const QInputDevice* d : QInputDevice::devices())
    if (d->type() == QInputDevice::DeviceType::TouchScreen) return true;
  return false;
}

// The box drawn behind the current control.
class FrameBox : public QWidget {
 public:
  FrameBox(QWidget* parent, QColor fill, QColor pen) : QWidget(parent), fill_(fill), pen_(pen) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), fill_);
    p.setPen(pen_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor fill_, pen_;
};

// The widget the focus really belongs to: a combo box or spin box rather
// than its inner line edit.
QWidget* controlOf(QWidget* w) {
  if (!w) return nullptr;
  QWidget* p = w->parentWidget();
  if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p))) return p;
  return w;
}

bool onToolbar(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (qobject_cast<const QToolBar*>(p)) return true;
  return false;
}

}  // namespace

FocusHighlightClass::FocusHighlightClass(QObject* parent) : QObject(parent) {
  if (!gTouchRead.exchange(true)) gTouchSetting = systemHasTouchScreen() ? 1 : 0;
  touch_ = static_cast<quint8>(gTouchSetting.load());
  editable_ = colour(0x80FF80);
  readOnly_ = colour(0x80FFFF);
  frameFillEditable_ = colour(0xFF0000);
  frameFillReadOnly_ = colour(0x0000FF);
  markerColour_ = colour(0x808080);
  markerText_ = QString::fromUtf8(cp1252ToUtf8("\xBB"));
}

FocusHighlightClass::~FocusHighlightClass() {
  clearOverlays();
  excluded_.clear();
}

QColor FocusHighlightClass::colour(qint32 bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void FocusHighlightClass::Init(quint8 colourFlag, qint32 editableColour, quint8 boldFlag, qint32 readOnlyColour,
                               quint8 frameFlag, qint32 frameFillEditable, qint32 framePenEditable, short frameMargin,
                               qint32 frameFillReadOnly, qint32 framePenReadOnly, quint8 markerFlag,
                               qint32 markerColour, short markerOffset, std::string_view markerText) {
  colourFlag_ = colourFlag != 0;
  editable_ = colour(editableColour);
  boldFlag_ = boldFlag != 0;
  readOnly_ = colour(readOnlyColour);
  frameFlag_ = frameFlag != 0;
  frameFillEditable_ = colour(frameFillEditable);
  framePenEditable_ = colour(framePenEditable);
  frameMargin_ = frameMargin;
  frameFillReadOnly_ = colour(frameFillReadOnly);
  framePenReadOnly_ = colour(framePenReadOnly);
  markerFlag_ = markerFlag != 0;
  markerColour_ = colour(markerColour);
  markerOffset_ = markerOffset;
  // CSTRING(3): at most two characters (Windows-1252).
  markerText_ = QString::fromUtf8(cp1252ToUtf8(markerText.substr(0, std::min<std::size_t>(markerText.size(), 2))));
  excluded_.clear();
  for (short k : {1, 2, 3, 4, 5, 6, 7, 10, 13, 18, 25, 32, 35, 270, 128, 19, 20, 22, 24, 37, 38, 39, 9})
    excluded_.push_back(k);
}

void FocusHighlightClass::InitDefaults() {
  Init(1, 0x80FF80, 0, 0x80FFFF, 0, 0xFF0000, 0, 2, 0x0000FF, 0, 0, 0x808080, 8, "\xBB");
  SetTouch(0, 0);
}

void FocusHighlightClass::attach(QWidget* window) {
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (!window) return;
  window->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &FocusHighlightClass::focusMoved, Qt::UniqueConnection);
  for (QTabWidget* t : window->findChildren<QTabWidget*>())
    connect(t, &QTabWidget::currentChanged, this, [this] {
      Unhighlight();
      Highlight(controlOf(QApplication::focusWidget()));
    });
  QWidget* f = controlOf(QApplication::focusWidget());
  if (f && window->isAncestorOf(f)) {
    Unhighlight();
    Highlight(f);
  }
}

bool FocusHighlightClass::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) TakeEvent(watched, event);
  return false;
}

void FocusHighlightClass::TakeEvent(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Resize:
      if (current_) {
        QWidget* c = current_;
        Unhighlight();
        Highlight(c);
      }
      break;
    default:
      break;
  }
}

void FocusHighlightClass::focusMoved(QWidget*, QWidget* now) {
  now = controlOf(now);
  if (!now || !window_ || !(window_->isAncestorOf(now) || now == window_)) return;
  Unhighlight();
  Highlight(now);
}

short FocusHighlightClass::kindOf(const QWidget* w) {
  if (!w) return 0;
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable() ? KindCombo : KindDropList;
  if (qobject_cast<const QLineEdit*>(w)) return KindEntry;
  if (qobject_cast<const QAbstractSpinBox*>(w)) return KindSpin;
  if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)) return KindText;
  if (qobject_cast<const QAbstractItemView*>(w)) return KindList;
  if (qobject_cast<const QCheckBox*>(w)) return KindCheck;
  if (qobject_cast<const QRadioButton*>(w)) return KindRadio;
  if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) return KindButton;
  if (qobject_cast<const QLabel*>(w)) return KindString;
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabWidget*>(w))
    return KindGroup;
  if (qobject_cast<const QMenuBar*>(w)) return KindMenuBar;
  if (qobject_cast<const QMenu*>(w)) return KindMenu;
  return KindCustom;
}

bool FocusHighlightClass::isReadOnly(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->isReadOnly();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->lineEdit() && c->lineEdit()->isReadOnly();
  return w && w->property("readOnly").toBool();
}

bool FocusHighlightClass::CanHighlight(QWidget* control) const {
  if (!control || onToolbar(control) || !control->isVisible()) return false;
  if (excluded_.empty()) return true;
  const short kind = kindOf(control);
  return std::find(excluded_.begin(), excluded_.end(), kind) == excluded_.end();
}

bool FocusHighlightClass::WantsKeyboard(QWidget* control) const {
  const short k = kindOf(control);
  return k == KindEntry || k == KindCombo || k == KindSpin || k == KindText || k == 40;
}

bool FocusHighlightClass::SetControl(QWidget* control) {
  if (!CanHighlight(control)) {
    current_ = nullptr;
    return false;
  }
  current_ = control;
  savedFont_ = control->font();
  savedPalette_ = control->palette();
  savedAutoFill_ = control->autoFillBackground();
  position_ = control->geometry();
  return true;
}

void FocusHighlightClass::Highlight(QWidget* control) {
  if (!SetControl(control)) return;
  if (touch_ && WantsKeyboard(current_)) StartKeyboard();
  ColourControl(true);
  DrawFrame(true);
}

void FocusHighlightClass::Unhighlight() {
  ColourControl(false);
  DrawFrame(false);
}

void FocusHighlightClass::ColourControl(bool on) {
  if (!current_) return;
  const short kind = kindOf(current_);
  if (kind == KindList || kind == 33 || kind == 40) return;
  QWidget* target = current_;
  if (on) {
    if (!colourFlag_ || coloured_) return;
    auto* combo = qobject_cast<QComboBox*>(current_.data());
    QWidget* popup = combo ? combo->view() : nullptr;
    if (popup) {
      savedPopupPalette_ = popup->palette();
      savedPopupFont_ = popup->font();
    }
    colouredPart_ = target;
    savedPalette_ = target->palette();
    savedAutoFill_ = target->autoFillBackground();
    savedFont_ = target->font();
    target->setProperty("kvrOwnPalette", target->testAttribute(Qt::WA_SetPalette));
    target->setProperty("kvrOwnFont", target->testAttribute(Qt::WA_SetFont));
    if (boldFlag_) {
      QFont f = target->font();
      f.setWeight(QFont::Bold);
      target->setFont(f);
    }
    const QColor c = isReadOnly(current_) ? readOnly_ : editable_;
    QPalette p = target->palette();
    p.setColor(QPalette::Base, c);
    if (kind == KindCheck || kind == KindRadio || kind == KindDropList || kind == KindSpin) {
      p.setColor(QPalette::Window, c);
      p.setColor(QPalette::Button, c);
      target->setAutoFillBackground(true);
    }
    target->setPalette(p);
    if (popup) {
      // The drop-down part keeps its own colours and font (set role by
      // role, so that they do not follow the entry's).
      QPalette own = savedPopupPalette_;
      for (auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window, QPalette::Button, QPalette::Text,
                        QPalette::Highlight})
        own.setColor(role, savedPopupPalette_.color(role));
      popup->setPalette(own);
      popup->setFont(savedPopupFont_);
    }
    coloured_ = true;
  } else {
    if (!coloured_) return;
    coloured_ = false;
    QWidget* t = colouredPart_;
    if (!t) return;
    if (colourFlag_) {
      if (t->property("kvrOwnPalette").toBool())
        t->setPalette(savedPalette_);
      else
        t->setPalette(QPalette());
      t->setAutoFillBackground(savedAutoFill_);
    }
    if (boldFlag_) {
      if (t->property("kvrOwnFont").toBool())
        t->setFont(savedFont_);
      else
        t->setFont(QFont());
    }
  }
}

void FocusHighlightClass::DrawFrame(bool on) {
  if (!current_) return;
  if (!on) {
    clearOverlays();
    return;
  }
  QWidget* parent = current_->parentWidget();
  if (!parent) return;
  const bool ro = isReadOnly(current_);
  const int m = frameMargin_;
  const int o = markerOffset_;
  position_ = current_->geometry();
  if (frameFlag_) {
    clearOverlays();
    auto* box =
        new FrameBox(parent, ro ? frameFillReadOnly_ : frameFillEditable_, ro ? framePenReadOnly_ : framePenEditable_);
    box->setGeometry(position_.adjusted(-m, -m, m, m));
    box->stackUnder(current_);
    box->show();
    frameBox_ = box;
  }
  if (markerFlag_) {
    auto* label = new QLabel(markerText_, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, markerColour_);
    label->setPalette(p);
    label->setGeometry(position_.x() - o, position_.y(), o, position_.height());
    label->show();
    marker_ = label;
  }
}

void FocusHighlightClass::clearOverlays() {
  if (frameBox_) frameBox_->deleteLater();
  if (marker_) marker_->deleteLater();
  frameBox_ = nullptr;
  marker_ = nullptr;
}

void FocusHighlightClass::SetTouch(quint8 value, quint8 keep) {
  if (keep == 0) gTouchSetting = value != 0 ? 1 : 0;
  touch_ = static_cast<quint8>(gTouchSetting.load());
}

void FocusHighlightClass::StartKeyboard() {
  if (!touch_) return;
  const std::string line = keyboardCommand();
  const QStringList parts = QProcess::splitCommand(QString::fromStdString(line));
  if (parts.isEmpty()) {
    if (!gToldNoKeyboard.exchange(true))
      kvr::messageBox("On-screen Keyboard",
                      "No on-screen keyboard program is set, so no keyboard is shown.|"
                      "Name one in the program's settings to use it.",
                      Icon::Information);
    return;
  }
  const QString program = parts.front();
  const QStringList args = parts.mid(1);
  if (QProcess::startDetached(program, args)) {
    gKeyboardStarted = true;
    return;
  }
  touch_ = 0;
  kvr::messageBox("On-screen Keyboard", "The on-screen keyboard program could not be started:|" + program.toStdString(),
                  Icon::Exclamation);
}

void FocusHighlightClass::AddExcludedKind(short kind) {
  excluded_.push_back(kind);
}

void FocusHighlightClass::setKeyboardCommand(std::string commandLine) {
  std::lock_guard lock(gCommandMutex);
  gKeyboardCommand = std::move(commandLine);
}

std::string FocusHighlightClass::keyboardCommand() {
  std::lock_guard lock(gCommandMutex);
  return gKeyboardCommand;
}

bool FocusHighlightClass::touchSetting() {
  return gTouchSetting.load() != 0;
}
bool FocusHighlightClass::keyboardStarted() {
  return gKeyboardStarted.load();
}

void FocusHighlightClass::resetProcessState() {
  gTouchRead = false;
  gTouchSetting = 0;
  gKeyboardStarted = false;
  gToldNoKeyboard = false;
}

}  // namespace kvr::ui
