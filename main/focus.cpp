#include "main/focus.h"

#include "ui/focushighlight.h"
#include "ui/window.h"

namespace kvr::app {

void installFocusHighlight(QWidget* window) {
  if (!window) return;
  // The framework's windows follow their focus themselves.
  if (qobject_cast<kvr::ui::Window*>(window)) return;
  if (window->findChild<kvr::ui::FocusHighlightClass*>("focusHighlight", Qt::FindDirectChildrenOnly)) return;
  auto* h = new kvr::ui::FocusHighlightClass(window);
  h->setObjectName("focusHighlight");
  h->InitDefaults();
  h->attach(window);
}

}  // namespace kvr::app
