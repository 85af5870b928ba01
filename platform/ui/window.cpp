#include "ui/window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTimer>

#include "ui/access.h"
#include "ui/settings.h"

namespace kvr::ui {

namespace {
QPointer<QMdiArea> gMdiArea;
}

void setMdiArea(QMdiArea* area) {
  gMdiArea = area;
}
QMdiArea* mdiArea() {
  return gMdiArea;
}

TableNotifier& TableNotifier::instance() {
  static TableNotifier n;
  return n;
}

void tableChanged(const kvr::TableDef& table) {
  TableNotifier::instance().notify(table);
}

namespace {

// A window of the system standing on its own (a companion program's window,
// not one inside the frame) is a dialog to assistive technology, as a
// QDialog would be; a plain widget would be announced as a filler.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
  auto* window = qobject_cast<Window*>(object);
  if (!window || !window->isWindow()) return nullptr;
  (void)className;
  return new QAccessibleWidget(window, QAccessible::Dialog);
}

}  // namespace

Window::Window(kvr::Context& context, std::string procedure, QWidget* parent)
    : QWidget(parent, Qt::Window), ctx_(context), procedure_(std::move(procedure)) {
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(windowAccessible);
    return true;
  }();
  (void)accessibleInstalled;
  setObjectName(QString::fromStdString(procedure_));
  auto* rightsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
  rightsKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(rightsKey, &QShortcut::activated, this, [this] {
    accessRights()->editRights(procedure_, accessItems(), this);
    readRights();
    applyRights();
    rightsRead();
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { cancelRequested(); });
}

Window::~Window() {
  if (open_) {
    // Destroyed while open (the frame closed): leave the context as a
    // close would.
    ctx_.globalResponse = response_ ? response_ : RequestCancelled;
    ctx_.procedure = previousProcedure_;
  }
}

void Window::setAccessItems(std::vector<std::string> names) {
  items_ = std::move(names);
}

std::string Window::accessItems() const {
  return accessItemList(items_);
}

void Window::readRights() {
  if (rightsAsked_)
    rights_ = accessRights()->allowed(procedure_, accessItems());
  else
    rights_.assign(items_.size() + 1, '1');
}

bool Window::allowed(int item, bool refresh) {
  if (refresh) readRights();
  return item >= 1 && item <= static_cast<int>(rights_.size()) && rights_[item - 1] == '1';
}

void Window::guard(QAbstractButton* button, int item, std::function<void()> handler) {
  if (!button) return;
  guards_.push_back({button, item});
  if (handler)
    connect(button, &QAbstractButton::clicked, this, [this, item, handler] {
      if (allowed(item, true))
        handler();
      else
        applyRights();
    });
  if (open_) applyRights();
}

void Window::applyRights() {
  for (auto& g : guards_)
    if (g.button && !allowed(g.item)) {
      g.button->setProperty("kvrHiddenByRights", true);
      g.button->hide();
    }
}

bool Window::open() {
  if (open_) return true;
  request_ = ctx_.globalRequest;
  ctx_.globalRequest = 0;
  ctx_.globalResponse = 0;
  response_ = NoResponse;
  previousProcedure_ = ctx_.procedure;
  ctx_.procedure = procedure_;
  readRights();
  openingResponse_ = RequestCancelled;
  auto refuse = [this] {
    response_ = openingResponse_;
    ctx_.globalResponse = response_;
    ctx_.procedure = previousProcedure_;
    return false;
  };
  if (!allowed(1)) {
    showAccessRestricted();
    openingResponse_ = RequestCancelled;
    return refuse();
  }
  if (!opening()) return refuse();
  open_ = true;
  skipNextRightsRead_ = true;
  firstActivation_ = true;
  QWidget* shown = this;
  const bool inFrame = !modal_ && !ownWindow_ && gMdiArea;
  if (inFrame) {
    QMdiSubWindow* sub = gMdiArea->addSubWindow(this);
    shown = sub;
    connect(gMdiArea, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* w) {
      if (w == sub) {
        QEvent e(QEvent::WindowActivate);
        event(&e);
      }
    });
  }
  if (keepGeometry_) kvr::ui::restoreGeometry(this, procedure_);
  applyRights();
  shown->show();
  if (!inFrame) {
    raise();
    activateWindow();
  }
  highlight_.InitDefaults();
  highlight_.attach(this);
  opened();
  return true;
}

namespace {
// The window that a closing modal window gives the focus back to, until the
// next modal window opens: a window opened right after another closed finds
// its caller there while the caller's activation is still on its way.
QPointer<QWidget>& focusReturn() {
  static QPointer<QWidget> w;
  return w;
}
}  // namespace

int Window::run() {
  modal_ = true;
  caller_ = QApplication::activeWindow();
  if (!caller_ || caller_ == this)
    caller_ = focusReturn() && focusReturn()->isVisible() ? focusReturn().data() : nullptr;
  focusReturn() = nullptr;
  setWindowModality(Qt::ApplicationModal);
  if (!open()) return response_;
  if (open_) {
    QEventLoop loop;
    connect(this, &Window::finished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return response_;
}

void Window::finish(int response) {
  if (!open_) return;
  pendingResponse_ = response;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
  pendingResponse_ = 0;
}

void Window::closeEvent(QCloseEvent* event) {
  if (!open_) {
    event->accept();
    return;
  }
  const int r = pendingResponse_ ? pendingResponse_ : closeResponse();
  if (!closing(r)) {
    event->ignore();
    return;
  }
  if (keepGeometry_) kvr::ui::saveGeometry(this, procedure_);
  highlight_.Unhighlight();
  highlight_.attach(nullptr);
  open_ = false;
  response_ = r;
  ctx_.globalResponse = r;
  ctx_.procedure = previousProcedure_;
  event->accept();
  // The window that called a modal one gets the focus back (not every
  // window system gives it), once this one is hidden: hiding the active
  // window deactivates it, which would undo an activation asked for now.
  if (modal_ && caller_ && caller_->isVisible()) {
    focusReturn() = caller_;
    QTimer::singleShot(0, caller_, [caller = caller_] {
      if (caller && caller->isVisible()) {
        caller->activateWindow();
        caller->raise();
      }
    });
  }
  emit finished(r);
}

bool Window::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && open_) {
    if (skipNextRightsRead_)
      skipNextRightsRead_ = false;
    else {
      readRights();
      applyRights();
      rightsRead();
    }
    if (firstActivation_)
      firstActivation_ = false;
    else
      activated();
  }
  return QWidget::event(e);
}

}  // namespace kvr::ui
