// The calf-date option dialog answers the option chosen, however it closes.
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "animals/calving/ReqCalfDateOption.h"
#include "common/select/tests/selecttest.h"

namespace kvr::animals::calving::testing {
namespace {

using CalfDateOption = kvr::common::testing::SelectTest;

TEST_F(CalfDateOption, AnswersTheOptionChosenHoweverItCloses) {
  enum Close { Next, CloseBox };
  struct Case {
    int choose;  // the radio clicked (-1 none)
    Close close;
    std::uint8_t result;
  };
  const Case cases[] = {{-1, CloseBox, 2}, {-1, Next, 2}, {1, Next, 4}, {2, CloseBox, 16}, {0, Next, 2}};
  const std::string longText(300, 'x');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    whenOpen<CalfDateOptionWindow>([&](CalfDateOptionWindow& w) {
      EXPECT_EQ(w.windowTitle(), "Select a Calf Date Option...");
      EXPECT_EQ(w.tabs()->tabText(0), "Tab 1");
      ASSERT_NE(w.findChild<QGroupBox*>(), nullptr);
      EXPECT_EQ(w.findChild<QGroupBox*>()->title(), " Select a Calf Date Option ");
      ASSERT_EQ(w.options().radios().size(), 3u);
      EXPECT_EQ(w.options().radios()[2]->text(), " Accept the Entered Calf Date but Select another Mating record.");
      EXPECT_TRUE(w.options().radios()[0]->isChecked());
      EXPECT_EQ(w.okButton()->text(), "  Ne&xt");
      EXPECT_EQ(w.findChild<QPlainTextEdit*>()->toPlainText().size(), 255);
      if (c.choose >= 0) w.options().radios()[static_cast<std::size_t>(c.choose)]->click();
      if (c.close == Next)
        w.okButton()->click();
      else
        w.close();
    });
    EXPECT_EQ(ReqCalfDateOption(*ctx, longText), c.result);
  }
}

}  // namespace
}  // namespace kvr::animals::calving::testing
