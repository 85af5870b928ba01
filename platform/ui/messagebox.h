// Message boxes: the presenter that shows every message of the error manager
// as a real message box, with its title, icon, default button and up to four
// buttons of its own. The program installs it once:
//
//   kvr::ui::installMessageBoxPresenter();
//
// A message raised on a worker thread is shown by the window thread, and the
// worker waits for the answer.
#pragma once

#include <functional>
#include <memory>

#include "core/errors.h"

class QMessageBox;
class QWidget;

namespace kvr::ui {

class MessageBoxPresenter : public kvr::Presenter {
 public:
  // Answers with the chosen button, 1-based. Escape or the close box
  // answer with the button named "Cancel", else "No", else the only
  // button, else the default button.
  int present(const kvr::ShownMessage& message) override;

  // Builds the box without showing it (for tests and for callers that
  // want to place it): the buttons in the order given, the default set.
  static QMessageBox* build(const kvr::ShownMessage& message, QWidget* parent);
  // The answer a box gives for its clicked button (0 when none).
  static int answerOf(const QMessageBox& box, const kvr::ShownMessage& message);

  // Called with every box just before it is shown (tests use it to press
  // a button).
  static void setShowHook(std::function<void(QMessageBox&)> hook);
};

// Installs a MessageBoxPresenter on kvr::globalErrors().
std::shared_ptr<MessageBoxPresenter> installMessageBoxPresenter();

}  // namespace kvr::ui
