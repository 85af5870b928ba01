// Message boxes shown as real boxes: title, icon, default button and up to
// four buttons of the caller's.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "ui/messagebox.h"
#include "ui/progress.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

class MessageBoxTest : public UiTest {
 protected:
  void TearDown() override {
    MessageBoxPresenter::setShowHook({});
    UiTest::TearDown();
  }
};

TEST_F(MessageBoxTest, BuildsTheBoxAsTheMessageSays) {
  ShownMessage m;
  m.title = "Question";
  m.text = "Line one\nLine two\rLine three";
  m.icon = Icon::Exclamation;
  m.buttons = {"Save", "Discard", "Print", "Cancel"};
  m.defaultButton = 3;
  std::unique_ptr<QMessageBox> box(MessageBoxPresenter::build(m, nullptr));
  EXPECT_EQ(box->windowTitle(), "Question");
  EXPECT_EQ(box->text(), "Line one\nLine two\nLine three");
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  const auto buttons = box->buttons();
  ASSERT_EQ(buttons.size(), 4);
  QStringList captions;
  for (QAbstractButton* b : buttons) captions << b->text();
  captions.sort();
  EXPECT_EQ(captions, QStringList({"Cancel", "Discard", "Print", "Save"}));
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton()->text(), "Print");
  ASSERT_NE(box->escapeButton(), nullptr);
  EXPECT_EQ(box->escapeButton()->text(), "Cancel");
}

TEST_F(MessageBoxTest, AnswersWithTheButtonPressed) {
  auto presenter = installMessageBoxPresenter();
  struct Case {
    std::vector<std::string> buttons;
    QString press;  // empty: Escape
    int answer;
  };
  const Case cases[] = {
      {{"Yes", "No"}, "Yes", 1},
      {{"Yes", "No"}, "No", 2},
      {{"Yes", "No"}, "", 2},
      {{"OK"}, "", 1},
      {{"Retry", "Ignore", "Abort", "Help"}, "Help", 4},
      {{"Retry", "Ignore", "Abort", "Cancel"}, "", 4},
  };
  for (const auto& k : cases) {
    MessageBoxPresenter::setShowHook([&](QMessageBox& box) {
      if (k.press.isEmpty()) {
        box.escapeButton()->click();
        return;
      }
      for (QAbstractButton* b : box.buttons())
        if (b->text() == k.press) b->click();
    });
    EXPECT_EQ(kvr::messageBox("Title", "Text", Icon::Question, k.buttons, 1), k.answer);
  }
  // The numbered messages of the tables go the same way.
  MessageBoxPresenter::setShowHook([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "Confirm Delete");
    EXPECT_EQ(box.defaultButton()->text(), "No");
    box.defaultButton()->click();
  });
  EXPECT_EQ(globalErrors().throwMessage(11, {}), Level::Cancel);
}

TEST_F(MessageBoxTest, ProgressWindowStopsOnCancel) {
  ProgressWindow p("Clearing Work Table 9...");
  p.setTotal(200);
  int done = 0;
  for (; done < 200 && !p.cancelled(); ++done) {
    p.step();
    if (done == 49) p.cancelButton()->click();
  }
  EXPECT_EQ(done, 50);
  EXPECT_EQ(p.percent(), 25);
  EXPECT_TRUE(p.cancelled());
  p.done();
  ProgressWindow q("Another");
  q.close();  // the close box cancels too
  EXPECT_TRUE(q.cancelled());
}
