// The focus highlight and the touch keyboard.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "ui/focushighlight.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

struct Sheet {
  QWidget window;
  QLineEdit* editable;
  QLineEdit* readOnly;
  QPushButton* button;
  QListWidget* list;
  QComboBox* combo;
  Sheet() {
    auto* l = new QVBoxLayout(&window);
    editable = new QLineEdit(&window);
    readOnly = new QLineEdit(&window);
    readOnly->setReadOnly(true);
    button = new QPushButton("OK", &window);
    list = new QListWidget(&window);
    list->addItem("one");
    combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItem("first");
    for (QWidget* w : std::initializer_list<QWidget*>{editable, readOnly, button, list, combo}) l->addWidget(w);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
  }
};

QColor base(QWidget* w) {
  return w->palette().color(QPalette::Base);
}

}  // namespace

class FocusTest : public UiTest {};

TEST_F(FocusTest, InitKeepsTheSettingsAndExcludedKindsInOrder) {
  FocusHighlightClass h;
  h.InitDefaults();
  EXPECT_EQ(h.editableColour(), QColor(0x80, 0xFF, 0x80));  // light green
  EXPECT_EQ(h.readOnlyColour(), QColor(0xFF, 0xFF, 0x80));  // light yellow
  const std::deque<short> kinds{1, 2, 3, 4, 5, 6, 7, 10, 13, 18, 25, 32, 35, 270, 128, 19, 20, 22, 24, 37, 38, 39, 9};
  EXPECT_EQ(h.excludedKinds(), kinds);
  h.AddExcludedKind(14);
  EXPECT_EQ(h.excludedKinds().back(), 14);
  EXPECT_EQ(FocusHighlightClass::colour(0x0000FF), QColor(255, 0, 0));
}

TEST_F(FocusTest, ColoursTheFocusedControlAndGivesItsColourBack) {
  Sheet s;
  const QColor plain = base(s.editable);
  FocusHighlightClass h;
  h.InitDefaults();
  h.attach(&s.window);

  s.editable->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(h.currentControl(), s.editable);
  EXPECT_EQ(base(s.editable), h.editableColour());

  // Tabbing to a read-only entry: the first gets its colour back, the
  // second turns light yellow.
  s.readOnly->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(base(s.editable), plain);
  EXPECT_EQ(base(s.readOnly), h.readOnlyColour());

  // A button: excluded; a list: highlighted but not coloured.
  s.button->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(h.currentControl(), nullptr);
  EXPECT_NE(base(s.button), h.editableColour());
  EXPECT_NE(base(s.readOnly), h.readOnlyColour());
  s.list->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(h.currentControl(), s.list);
  EXPECT_NE(base(s.list), h.editableColour());

  // A combo: its entry part coloured, its drop-down part not.
  s.combo->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(h.currentControl(), s.combo);
  EXPECT_EQ(base(s.combo), h.editableColour());
  EXPECT_NE(base(s.combo->view()), h.editableColour());
}

TEST_F(FocusTest, DrawsAFrameAndAMarkerWhenAsked) {
  Sheet s;
  FocusHighlightClass h;
  h.Init(1, 0x80FF80, 1, 0x80FFFF, 1, 0xFF0000, 0, 2, 0x0000FF, 0, 1, 0x808080, 8, "\xBB");
  h.attach(&s.window);
  s.editable->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(s.editable->font().bold());
  const auto overlays = s.window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  int extra = 0;
  for (QWidget* w : overlays)
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) ++extra;
  EXPECT_EQ(extra, 2);  // the frame and the marker
  s.readOnly->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(s.editable->font().bold());
}

TEST_F(FocusTest, TouchKeyboardStartsOnlyWhenTouchIsOnAndToldWhenNoneIsSet) {
  Sheet s;
  FocusHighlightClass h;
  h.InitDefaults();  // every window switches the keyboard off
  EXPECT_FALSE(h.touch());
  EXPECT_FALSE(FocusHighlightClass::touchSetting());
  h.attach(&s.window);
  s.editable->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(FocusHighlightClass::keyboardStarted());
  EXPECT_EQ(recorder->count(), 0u);

  // Touch on, no keyboard program set: said once, and work goes on.
  h.SetTouch(1, 0);
  EXPECT_TRUE(h.touch());
  FocusHighlightClass::setKeyboardCommand("");
  s.readOnly->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  s.editable->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->last().title, "On-screen Keyboard");
  EXPECT_EQ(base(s.editable), h.editableColour());
  // A button does not want the keyboard.
  EXPECT_FALSE(h.WantsKeyboard(s.button));
  EXPECT_TRUE(h.WantsKeyboard(s.combo));

  // A program that starts (with its arguments, without a shell).
  FocusHighlightClass::setKeyboardCommand("/bin/sh -c \"exit 0\"");
  h.StartKeyboard();
  EXPECT_TRUE(FocusHighlightClass::keyboardStarted());
  // One that cannot start switches the object's touch off.
  FocusHighlightClass::setKeyboardCommand("/nonexistent/keyboard --show");
  h.StartKeyboard();
  EXPECT_FALSE(h.touch());
  EXPECT_NE(recorder->last().text.find("/nonexistent/keyboard"), std::string::npos);
  FocusHighlightClass::setKeyboardCommand("");

  // SetTouch with keep set changes only the object.
  h.SetTouch(0, 1);
  EXPECT_TRUE(FocusHighlightClass::touchSetting());
  h.SetTouch(0, 0);
  EXPECT_FALSE(FocusHighlightClass::touchSetting());
}

TEST_F(FocusTest, EveryFrameworkWindowHighlightsItsFocusedField) {
  auto c = context();
  addCode(*c, "GENC", "001", "Female");
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  ASSERT_TRUE(openActive(f));
  QApplication::processEvents();
  EXPECT_EQ(f.focusHighlight().currentControl(), f.idenField->control());
  EXPECT_EQ(base(f.idenField->control()), QColor(0x80, 0xFF, 0x80));
  f.cancel();
}
