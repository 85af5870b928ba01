// The focus highlight of the program's windows: the input control that holds
// the focus is coloured so that it is easy to see. Every window of the main
// program gets it when it opens (the touch keyboard stays off).
#pragma once

class QWidget;

namespace kvr::app {

// Installs the highlight on the window and its controls (the framework's own
// windows follow their focus themselves).
void installFocusHighlight(QWidget* window);

}  // namespace kvr::app
