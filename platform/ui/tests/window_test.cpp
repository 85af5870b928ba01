// The window options of the login's windows: a window of its own outside
// the frame's window area, and a window that asks no access rights.
#include <QAccessible>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

// The frame's window area for one test.
struct Frame {
  QMdiArea area;
  Frame() {
    area.resize(900, 600);
    area.show();
    setMdiArea(&area);
  }
  ~Frame() { setMdiArea(nullptr); }
};

}  // namespace

class WindowTest : public UiTest {};

// An own window stays out of the frame's area even with the frame as its
// parent: a top-level window with its own title; an ordinary one becomes a
// sub-window of the frame.
TEST_F(WindowTest, AnOwnWindowIsATopLevelWindowWithItsTitle) {
  auto c = context();
  Frame frame;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own);
    auto* w = new Window(*c, own ? "OwnWindow" : "FrameWindow", &frame.area);
    QPointer<Window> alive(w);
    w->setWindowTitle(own ? "Log on to the Herd" : "In the Frame");
    w->setOwnWindow(own);
    ASSERT_TRUE(w->open());
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_EQ(sub != nullptr, !own);
    EXPECT_EQ(frame.area.subWindowList().size(), own ? 0 : 1);
    EXPECT_EQ(QApplication::topLevelWidgets().contains(w), own);
    EXPECT_EQ(w->isWindow(), own);
    EXPECT_EQ(w->windowTitle(), own ? "Log on to the Herd" : "In the Frame");
    // Assistive technology (and the screen-reading test tools) finds a window
    // of its own as a dialog under its title.
    if (own) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->role(), QAccessible::Dialog);
      EXPECT_EQ(a->text(QAccessible::Name), "Log on to the Herd");
    }
    w->finish(RequestCompleted);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(c->globalResponse, RequestCompleted);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete alive.data();  // the frame deleted its sub-window already
  }
  EXPECT_TRUE(frame.area.subWindowList().isEmpty());
}

// With no operator logged on every right is refused: an ordinary window
// does not open, a window that asks no rights opens, never asks, and every
// one of its items is allowed (its guarded buttons shown and working), also
// when the rights are read again.
TEST_F(WindowTest, AWindowThatAsksNoRightsOpensForNoOperator) {
  auto c = context();
  rights->answer = "000";
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    Window w(*c, asked ? "Ordinary" : "LogOn");
    w.setAccessItems({"SaveBtn", "HelpBtn"});
    w.setRightsAsked(asked);
    auto* save = new QPushButton("Save", &w);
    int saved = 0;
    w.guard(save, 2, [&] { ++saved; });
    const std::size_t askedBefore = rights->asked.size();
    const std::size_t shownBefore = recorder->messages().size();
    c->globalRequest = 0;
    if (asked) {
      EXPECT_FALSE(w.open());
      EXPECT_FALSE(w.isVisible());
      EXPECT_EQ(c->globalResponse, RequestCancelled);
      EXPECT_EQ(recorder->last().title, std::string(kAccessRestrictedTitle));
      EXPECT_EQ(rights->asked.size(), askedBefore + 1);
      continue;
    }
    ASSERT_TRUE(openActive(w));
    EXPECT_EQ(rights->asked.size(), askedBefore);
    EXPECT_EQ(recorder->messages().size(), shownBefore) << shown();
    EXPECT_TRUE(w.allowed(2, true));
    EXPECT_TRUE(w.allowed(3));
    EXPECT_EQ(w.rights(), "111");
    EXPECT_FALSE(save->isHidden());
    save->click();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(rights->asked.size(), askedBefore);
    w.finish(RequestCompleted);
  }
}
