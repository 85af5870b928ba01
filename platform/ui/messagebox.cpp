#include "ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <mutex>

#include "core/text.h"

namespace kvr::ui {

namespace {

std::mutex gHookMutex;
std::function<void(QMessageBox&)> gHook;

QString display(const std::string& utf8) {
  QString s = QString::fromUtf8(utf8);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QMessageBox::Icon qtIcon(kvr::Icon i) {
  switch (i) {
    case kvr::Icon::Information:
      return QMessageBox::Information;
    case kvr::Icon::Question:
      return QMessageBox::Question;
    case kvr::Icon::Exclamation:
      return QMessageBox::Warning;
    case kvr::Icon::Error:
      return QMessageBox::Critical;
    case kvr::Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The answer of Escape and the close box.
int escapeAnswer(const kvr::ShownMessage& m) {
  const int n = static_cast<int>(m.buttons.size());
  for (std::string_view name : {kvr::button::Cancel, kvr::button::No})
    for (int i = 0; i < n; ++i)
      if (m.buttons[i] == name) return i + 1;
  if (n == 1) return 1;
  return m.defaultButton >= 1 && m.defaultButton <= n ? m.defaultButton : 1;
}

QMessageBox::ButtonRole roleOf(const std::string& caption) {
  if (caption == kvr::button::Ok || caption == kvr::button::Yes) return QMessageBox::AcceptRole;
  if (caption == kvr::button::Cancel || caption == kvr::button::No || caption == kvr::button::Abort)
    return QMessageBox::RejectRole;
  return QMessageBox::ActionRole;
}

int showOnThisThread(const kvr::ShownMessage& m) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  std::unique_ptr<QMessageBox> box(MessageBoxPresenter::build(m, parent));
  std::function<void(QMessageBox&)> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gHook;
  }
  if (hook) hook(*box);
  if (!box->clickedButton()) box->exec();
  const int answer = MessageBoxPresenter::answerOf(*box, m);
  return answer > 0 ? answer : escapeAnswer(m);
}

}  // namespace

QMessageBox* MessageBoxPresenter::build(const kvr::ShownMessage& m, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setWindowTitle(display(m.title));
  box->setText(display(m.text));
  box->setIcon(qtIcon(m.icon));
  box->setTextFormat(Qt::PlainText);
  std::vector<std::string> buttons = m.buttons;
  if (buttons.empty()) buttons.emplace_back(kvr::button::Ok);
  const int n = static_cast<int>(buttons.size());
  for (int i = 0; i < n; ++i) {
    QString caption = display(buttons[i]);
    QPushButton* b = box->addButton(caption, roleOf(buttons[i]));
    b->setProperty("kvrAnswer", i + 1);
    if (i + 1 == m.defaultButton) box->setDefaultButton(b);
  }
  const int esc = escapeAnswer(m);
  for (QAbstractButton* b : box->buttons())
    if (b->property("kvrAnswer").toInt() == esc) box->setEscapeButton(b);
  return box;
}

int MessageBoxPresenter::answerOf(const QMessageBox& box, const kvr::ShownMessage&) {
  QAbstractButton* b = box.clickedButton();
  return b ? b->property("kvrAnswer").toInt() : 0;
}

void MessageBoxPresenter::setShowHook(std::function<void(QMessageBox&)> hook) {
  std::lock_guard lock(gHookMutex);
  gHook = std::move(hook);
}

int MessageBoxPresenter::present(const kvr::ShownMessage& m) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) return kvr::StderrPresenter().present(m);
  if (QThread::currentThread() == app->thread()) return showOnThisThread(m);
  int answer = 0;
  QMetaObject::invokeMethod(
      app, [&] { answer = showOnThisThread(m); }, Qt::BlockingQueuedConnection);
  return answer;
}

std::shared_ptr<MessageBoxPresenter> installMessageBoxPresenter() {
  auto p = std::make_shared<MessageBoxPresenter>();
  kvr::globalErrors().setPresenter(p);
  return p;
}

}  // namespace kvr::ui
