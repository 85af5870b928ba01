// The small choice windows and the financial group selections.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "common/select/choicewindows.h"
#include "common/select/financialgroups.h"
#include "selecttest.h"
#include "tables/HDATA06A.h"
#include "tables/HDATA06D.h"
#include "tables/HDATA07D.h"
#include "tables/WRKTAB05.h"
#include "tables/WRKTAB06.h"
#include "table/connection.h"

namespace kvr::common::testing {
namespace {

std::vector<QString> radioTexts(ui::Field& options) {
  std::vector<QString> t;
  for (QRadioButton* r : options.radios()) t.push_back(r->text());
  return t;
}

// A real click on a column heading, with the keys held.
void clickHeading(QHeaderView* header, int section, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, QPoint(x, header->height() - 4));
}

// The texts of a column as a list shows them.
std::vector<QString> texts(QTableView& list, int column) {
  std::vector<QString> t;
  for (int r = 0; r < list.model()->rowCount(); ++r) t.push_back(list.model()->index(r, column).data().toString());
  return t;
}

class ChoiceTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
  }
};

// ---- the agency and the milking system --------------------------------------------------

TEST_F(ChoiceTest, OptionWindowsAnswerTheValueChosenHoweverTheyClose) {
  enum Close { Next, CloseBox, Cancel };
  struct Case {
    const char* name;
    std::uint8_t (*call)(Context&);
    QString title, group;
    std::vector<QString> radios;
    int choose;  // the radio clicked (-1 none)
    Close close;
    std::uint8_t value;
  };
  const std::vector<QString> agents = {" ABS", " Semex", " World Wide Sires"};
  const std::vector<QString> machines = {" DeLaval", " AfiFarm", " Packo/Tracker", " Dairymaster", " CSV File"};
  const QString agentTitle = "Select Sire Recommendation Agent...", agentGroup = " Sire Recommendation Agent ";
  const QString machineTitle = "Select an Electronic Milk Machine...", machineGroup = " Electronic Milk Machine ";
  const std::vector<Case> cases = {
      {"agent, unchanged, Next", SelSireRecommendationAgent, agentTitle, agentGroup, agents, -1, Next, 1},
      {"agent, Semex, close box", SelSireRecommendationAgent, agentTitle, agentGroup, agents, 1, CloseBox, 2},
      {"agent, World Wide Sires, Escape", SelSireRecommendationAgent, agentTitle, agentGroup, agents, 2, Cancel, 3},
      {"machine, unchanged, close box", SelElectronicMilkMachine, machineTitle, machineGroup, machines, -1, CloseBox,
       1},
      {"machine, Dairymaster, Next", SelElectronicMilkMachine, machineTitle, machineGroup, machines, 3, Next, 4},
      {"machine, CSV file, Next", SelElectronicMilkMachine, machineTitle, machineGroup, machines, 4, Next, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<OptionChoiceWindow>([&](OptionChoiceWindow& w) {
      EXPECT_EQ(w.windowTitle(), c.title);
      EXPECT_EQ(w.tabs()->count(), 1);
      EXPECT_EQ(w.tabs()->tabText(0), "Tab 1");
      ASSERT_NE(w.findChild<QGroupBox*>(), nullptr);
      EXPECT_EQ(w.findChild<QGroupBox*>()->title(), c.group);
      EXPECT_EQ(radioTexts(w.options()), c.radios);
      EXPECT_TRUE(w.options().radios()[0]->isChecked());
      EXPECT_EQ(w.okButton()->text(), "  Ne&xt");
      EXPECT_EQ(w.okButton()->toolTip(), "Close the Sire Recommendation Type Selection Window");
      EXPECT_FALSE(w.cancelButton()->isVisible());
      if (c.choose >= 0) w.options().radios()[c.choose]->click();
      switch (c.close) {
        case Next:
          w.okButton()->click();
          break;
        case CloseBox:
          w.close();
          break;
        case Cancel:
          w.cancel();
          break;  // what Escape does
      }
    });
    EXPECT_EQ(c.call(*ctx), c.value);
  }
}

// ---- the post-partum recheck ---------------------------------------------------------------

TEST_F(ChoiceTest, RecheckDaysOfferTheHerdBreedsIntervals) {
  herdBreed(1, 1, "HST", [](auto& r) { r.PPRDAYS3 = 21; });
  herdBreed(2, 1, "JSE", [](auto&) {});
  herdBreed(3, 2, "HST", [](auto& r) {
    r.PPRDAYS1 = 7;
    r.PPRDAYS2 = 14;
    r.PPRDAYS4 = 35;
  });
  const std::vector<QString> only21 = {" Recheck (Next Visit)", "", "", " Recheck in (21) Days", ""};
  const std::vector<QString> three = {" Recheck (Next Visit)", " Recheck in (7) Days", " Recheck in (14) Days", "",
                                      " Recheck in (35) Days"};
  struct Case {
    const char* name;
    std::uint16_t herdNo;
    const char* breedCode;
    std::vector<QString> shown;  // the radios shown ("" hidden); none: no window opens
    int choose;                  // the option chosen, -1 Cancel
    std::int16_t days;
  };
  const std::vector<Case> cases = {
      {"the only interval", 1, "HST", only21, 3, 21},
      {"the next visit", 1, "HST", only21, 0, 0},
      {"cancelled after choosing", 1, "HST", only21, -1, 0},
      {"the second of three", 2, "HST", three, 2, 14},
      {"the fourth of three", 2, "HST", three, 4, 35},
      {"no intervals: no window", 1, "JSE", {}, 0, 0},
      {"no herd/breed parameters: a warning", 1, "ABC ", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.shown.empty())
      whenOpen<SelPPERecheckDaysWindow>([&](SelPPERecheckDaysWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Select the Post Partum Recheck Option...");
        EXPECT_EQ(w.findChild<QGroupBox*>()->title(), " Post Partum Recheck Options");
        EXPECT_EQ(w.okButton()->text(), "&Ok");
        EXPECT_EQ(w.cancelButton()->text(), "Cancel");
        EXPECT_EQ(w.executeButton()->text(), "Execute");
        auto radios = w.options().radios();
        ASSERT_EQ(radios.size(), 5u);
        EXPECT_TRUE(radios[0]->isChecked());
        for (std::size_t k = 0; k < 5; ++k) {
          const bool shown = !c.shown[k].isEmpty();
          EXPECT_EQ(radios[k]->isVisibleTo(&w), shown) << k;
          EXPECT_EQ(radios[k]->isEnabled(), shown) << k;
          if (shown) EXPECT_EQ(radios[k]->text(), c.shown[k]) << k;
        }
        if (c.choose < 0) {
          radios[3]->click();
          w.cancelButton()->click();
          return;
        }
        radios[c.choose]->click();
        w.okButton()->click();
      });
    recorder->clear();
    EXPECT_EQ(SelPPERecheckDays(*ctx, c.herdNo, c.breedCode), c.days);
  }
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].title, "Warning...");
  EXPECT_EQ(shown()[0].icon, Icon::Exclamation);
  EXPECT_EQ(shown()[0].buttons.size(), 1u);
  EXPECT_EQ(shown()[0].text.rfind("Unable to Read Herd/Breed Parameters Record (1/ABC)\n", 0), 0u) << shown()[0].text;
}

// ---- the mortality category and reason -------------------------------------------------------

class MortalityTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    systemCode(200, "MOCC", "000", "CIR", "Circulatory");
    systemCode(201, "MOCC", "000", "UNK", "Unknown");
    systemCode(202, "MOCC", "000", "ZZZ", "Accident");
    systemCode(203, "MOCX", "000", "CIR", "Not a mortality category");
    userCode(301, "CIR", "C01", "Vessel");
    userCode(302, "CIR", "C02", "Heart");
    userCode(303, "UNK", "U01", "Not known");
  }
  // The rows of the category list: their codes.
  static std::vector<QString> categories(SelMortalityReasonWindow& w) {
    std::vector<QString> codes;
    for (int r = 0; r < w.model().rows(); ++r)
      codes.push_back(w.model().data(w.model().index(r, 0), Qt::DisplayRole).toString());
    return codes;
  }
  static std::vector<QString> reasons(SelMortalityReasonWindow& w) {
    std::vector<QString> codes;
    for (int r = 0; r < w.detail().rows(); ++r) codes.push_back(w.detail().text(r, 0));
    return codes;
  }
  static int rowOf(SelMortalityReasonWindow& w, const QString& code) {
    const auto c = categories(w);
    return static_cast<int>(std::find(c.begin(), c.end(), code) - c.begin());
  }
  std::int64_t workRows(const TableDef& t) {
    FileManager& fm = ctx->file(t);
    EXPECT_EQ(fm.open(), Level::Benign);
    const std::int64_t n = fm.records();
    fm.close();
    return n;
  }
};

TEST_F(MortalityTest, GivesTheCategoryAndTheReasonOfIt) {
  struct Case {
    const char* name;
    const char* category;  // code of the row chosen in the first list; null: Cancel
    int reason;            // row of the second list
    int response;
    std::uint16_t cat, why;
  };
  const std::vector<Case> cases = {
      {"a category and its reason", "CIR", 1, ui::RequestCompleted, 200, 302},
      {"the unknown category has no reason", "UNK", 0, ui::RequestCompleted, 201, 0},
      {"a category without reasons", "ZZZ", 0, ui::RequestCompleted, 202, 0},
      {"cancelled", nullptr, 0, ui::RequestCancelled, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
      EXPECT_EQ(categories(w), (std::vector<QString>{"CIR", "UNK", "ZZZ"}));
      if (!c.category) {
        w.cancelButton()->click();
        return;
      }
      w.setCurrentRow(rowOf(w, c.category));
      w.detail().setCurrentRow(c.reason);
      w.selectButton()->click();
    });
    std::uint16_t cat = 9, why = 9;
    EXPECT_EQ(SelMortalityReason(*ctx, cat, why), c.response);
    EXPECT_EQ(ctx->globalResponse, c.response);
    EXPECT_EQ(cat, c.cat);
    EXPECT_EQ(why, c.why);
    // The work tables are emptied when the window closes.
    EXPECT_EQ(workRows(db::WRKTAB05::def()), 0);
    EXPECT_EQ(workRows(db::WRKTAB06::def()), 0);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(MortalityTest, TheListsShowTheCategoriesAndTheReasonsOfTheHighlightedOne) {
  whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Select Mortality Reason record");
    EXPECT_EQ(w.tabs().tabText(0), "Tab 1");
    // The columns: code and description under the group heading, and the
    // number, hidden.
    struct Heading {
      QAbstractItemModel* model;
      QTableView* view;
      QString code, group, tip;
    };
    for (const Heading& h :
         {Heading{&w.model(), &w.list(), "Cat", "Mortality Category", "Browsing Mortality Category Records"},
          Heading{&w.detail().browseModel(), &w.detail(), "Code", "Mortality Reason",
                  "Browsing Mortality Reason Records"}}) {
      SCOPED_TRACE(h.code.toStdString());
      ASSERT_EQ(h.model->columnCount(), 3);
      EXPECT_FALSE(h.view->isColumnHidden(0));
      EXPECT_FALSE(h.view->isColumnHidden(1));
      EXPECT_TRUE(h.view->isColumnHidden(2));
      EXPECT_EQ(h.model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), h.code);
      EXPECT_EQ(h.model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Description");
      for (int col : {0, 1})
        EXPECT_EQ(h.model->headerData(col, Qt::Horizontal, ui::BrowseModel::GroupRole).toString(), h.group);
      EXPECT_EQ(h.view->toolTip(), h.tip);
    }
    EXPECT_EQ(w.selectButton()->text(), "&Select");
    EXPECT_EQ(w.selectButton()->toolTip(), "Select the Highlighted Mortality Category/Reason record");
    EXPECT_EQ(w.cancelButton()->text(), "Cancel");
    EXPECT_EQ(w.cancelButton()->toolTip(), "Cancel the Lookup Procedure and close the browse");

    // The second list follows the highlighted category, from its top.
    struct Follow {
      const char* category;
      std::vector<QString> reasons;
    };
    for (const Follow& f : {Follow{"CIR", {"C01", "C02"}}, Follow{"ZZZ", {}}, Follow{"UNK", {"U01"}}}) {
      w.setCurrentRow(rowOf(w, f.category));
      EXPECT_EQ(reasons(w), f.reasons) << f.category;
      EXPECT_EQ(w.detail().currentRow(), f.reasons.empty() ? -1 : 0) << f.category;
    }
    // Typing moves to the first code that begins with the typed characters.
    w.shownList().setFocus();
    QTest::keyClicks(&w.shownList(), "z");
    EXPECT_EQ(w.currentRow(), rowOf(w, "ZZZ"));
    w.setCurrentRow(rowOf(w, "CIR"));
    QTest::keyClicks(&w.detail(), "C02");
    EXPECT_EQ(w.detail().currentRow(), 1);
    w.selectButton()->click();
  });
  std::uint16_t cat = 0, why = 0;
  EXPECT_EQ(SelMortalityReason(*ctx, cat, why), ui::RequestCompleted);
  EXPECT_EQ(cat, 200);
  EXPECT_EQ(why, 302);
}

TEST_F(MortalityTest, HeadingsSortBothListsAndEachSortIsKept) {
  using V = std::vector<QString>;
  // Descriptions: Accident (ZZZ), Circulatory (CIR), Unknown (UNK); Heart
  // (C02), Vessel (C01).
  whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
    clickHeading(w.shownList().horizontalHeader(), 1);
    EXPECT_EQ(texts(w.shownList(), 0), (V{"ZZZ", "CIR", "UNK"}));
    clickHeading(w.shownList().horizontalHeader(), 1);
    EXPECT_EQ(texts(w.shownList(), 0), (V{"UNK", "CIR", "ZZZ"}));
    // The second row as shown is the category whose reasons show.
    QTest::keyClick(&w.shownList(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&w.shownList(), Qt::Key_Down);
    EXPECT_EQ(texts(w.detail(), 0), (V{"C01", "C02"}));
    clickHeading(w.detail().horizontalHeader(), 1);
    EXPECT_EQ(texts(w.detail(), 0), (V{"C02", "C01"}));
    w.detail().setCurrentRow(1);
    QTest::keyClick(&w.shownList(), Qt::Key_Return);
  });
  std::uint16_t cat = 0, why = 0;
  EXPECT_EQ(SelMortalityReason(*ctx, cat, why), ui::RequestCompleted);
  EXPECT_EQ(cat, 200);
  EXPECT_EQ(why, 301);

  // Opened again: the kept sorts are in force; Shift+click undoes one.
  whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
    EXPECT_EQ(texts(w.shownList(), 0), (V{"UNK", "CIR", "ZZZ"}));
    QTest::keyClick(&w.shownList(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&w.shownList(), Qt::Key_Down);
    EXPECT_EQ(texts(w.detail(), 0), (V{"C02", "C01"}));
    clickHeading(w.shownList().horizontalHeader(), 1, Qt::ShiftModifier);
    EXPECT_EQ(texts(w.shownList(), 0), (V{"CIR", "UNK", "ZZZ"}));
    w.cancelButton()->click();
  });
  EXPECT_EQ(SelMortalityReason(*ctx, cat, why), ui::RequestCancelled);

  // Opened once more: the first list in its own order, the second still by
  // description.
  whenOpen<SelMortalityReasonWindow>([&](SelMortalityReasonWindow& w) {
    EXPECT_EQ(texts(w.shownList(), 0), (V{"CIR", "UNK", "ZZZ"}));
    EXPECT_EQ(texts(w.detail(), 0), (V{"C02", "C01"}));
    w.cancelButton()->click();
  });
  EXPECT_EQ(SelMortalityReason(*ctx, cat, why), ui::RequestCancelled);
  EXPECT_TRUE(halts.empty());
}

// ---- the financial group selections ----------------------------------------------------------

class FinancialTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    productionGroup(1, "PG-Z", "Steam-up late", 0);
    productionGroup(2, "PG-B", "Steam-up early", 0);
    productionGroup(3, "PG-Y", "Young heifers", 0);
    productionGroup(9, "PG-GONE", "Deleted later", 0);
    feedingGroup(5, "FG-A", "Calves");
  }
  template <class T>
  void store(std::uint32_t group, const char* marker) {
    put<T>([&](typename T::Record& r) {
      r.GROUPNUMB = group;
      r.MODGRPCAT = marker;
    });
  }
  // Another station deletes a production group and leaves its stored
  // selections behind.
  void dropGroup(std::uint32_t group) {
    Connection& c = ctx->connection();
    ASSERT_EQ(
        c.exec("DELETE FROM " + c.qualified(db::HDATA06A::def()) + " WHERE \"GROUPNUMB\"=" + std::to_string(group)), 0)
        << c.lastError();
  }
  static std::vector<QString> codes(QTableWidget* t) {
    std::vector<QString> c;
    for (int r = 0; r < t->rowCount(); ++r) c.push_back(t->item(r, 1)->text());
    return c;
  }
};

TEST_F(FinancialTest, NothingStoredAnswersReselectWithoutAWindow) {
  FinancialGroupSelections none = ViewSelectedFinancialGroups(*ctx);
  EXPECT_EQ(none.answer, 'R');
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(shown().empty());
}

TEST_F(FinancialTest, OnlySteamUpGroupsStoredShowFiveEmptyLists) {
  store<db::HDATA06D>(1, "$SH");
  store<db::HDATA06D>(2, "$SH");
  store<db::HDATA06D>(9, "$YH");
  dropGroup(9);
  whenOpen<ViewSelectedFinancialGroupsWindow>([&](ViewSelectedFinancialGroupsWindow& w) {
    EXPECT_EQ(w.windowTitle(), "View Pre-Selected Production/Feeding Groups...");
    struct Kind {
      const char* count;
      const char* heading;
      std::vector<QString> codes;
    };
    const std::vector<Kind> kinds = {
        {"Calf Rearing Feeding Groups = 0", "Calf Rearing Feeding Groups", {}},
        {"Heifer Calf Production Groups = 0", "Heifer Calf Production Groups", {}},
        {"Young Heifer Production Groups = 0", "Young Heifer Production Groups", {}},
        {"Open Heifer Production Groups = 0", "Open Heifer Production Groups", {}},
        {"Pregnant Heifer Production Groups = 0", "Pregnant Heifer Production Groups", {}},
        {"Heifer Steam-Up Production Groups = 2", "Heifer Steam-Up Production Groups", {"PG-B", "PG-Z"}},
    };
    ASSERT_EQ(w.tabs()->count(), 6);
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(w.tabs()->tabText(k), "Tab " + QString::number(k + 1));
      EXPECT_EQ(w.countText(k), kinds[k].count);
      QTableWidget* t = w.list(k);
      EXPECT_EQ(codes(t), kinds[k].codes);
      EXPECT_TRUE(t->isColumnHidden(0));
      EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Code");
      EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Description");
      EXPECT_EQ(t->horizontalHeaderItem(1)->data(ui::BrowseModel::GroupRole).toString(), kinds[k].heading);
      EXPECT_EQ(t->currentRow(), kinds[k].codes.empty() ? -1 : 0);
      // The count text stands on the list's tab.
      bool labelled = false;
      for (QLabel* l : w.tabs()->widget(k)->findChildren<QLabel*>()) labelled = labelled || l->text() == kinds[k].count;
      EXPECT_TRUE(labelled);
    }
    EXPECT_EQ(w.list(HeiferSteamUpProduction)->item(0, 0)->text(), "2");
    EXPECT_EQ(w.list(HeiferSteamUpProduction)->item(0, 2)->text(), "Steam-up early");
    EXPECT_EQ(radioTexts(w.options()),
              (std::vector<QString>{" Accept the Pre-Selected Groups", " Re-Select the Production/Feeding Groups"}));
    EXPECT_TRUE(w.options().radios()[0]->isChecked());
    EXPECT_EQ(w.okButton()->text(), "&Next");
    EXPECT_FALSE(w.cancelButton()->isVisible());
    w.okButton()->click();
  });
  FinancialGroupSelections s = ViewSelectedFinancialGroups(*ctx);
  EXPECT_EQ(s.answer, 'A');
  ASSERT_EQ(s.groups[HeiferSteamUpProduction].size(), 2u);
  EXPECT_EQ(s.groups[HeiferSteamUpProduction][0].number, 2u);
  EXPECT_EQ(s.groups[HeiferSteamUpProduction][0].code, "PG-B");
  EXPECT_EQ(s.groups[HeiferSteamUpProduction][1].description, "Steam-up late");
  // The group that no longer exists is left out.
  EXPECT_TRUE(s.groups[YoungHeiferProduction].empty());
  for (int k = CalfRearingFeeding; k < HeiferSteamUpProduction; ++k) EXPECT_TRUE(s.groups[k].empty()) << k;
  EXPECT_TRUE(halts.empty());
}

TEST_F(FinancialTest, TheAnswerIsTheOneChosenWhenTheWindowCloses) {
  store<db::HDATA07D>(5, "$CR");
  store<db::HDATA06D>(3, "$YH");
  store<db::HDATA06D>(1, "$YH");
  enum Close { Next, CloseBox, Cancel };
  struct Case {
    const char* name;
    int choose;  // the radio clicked (-1 none)
    Close close;
    char answer;
  };
  const std::vector<Case> cases = {
      {"accepted with Next", -1, Next, 'A'},           {"re-select with Next", 1, Next, 'R'},
      {"re-select, close box", 1, CloseBox, 'R'},      {"unchanged, Escape", -1, Cancel, 'A'},
      {"back to accept, close box", 0, CloseBox, 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<ViewSelectedFinancialGroupsWindow>([&](ViewSelectedFinancialGroupsWindow& w) {
      EXPECT_EQ(w.countText(CalfRearingFeeding), "Calf Rearing Feeding Groups = 1");
      EXPECT_EQ(w.countText(YoungHeiferProduction), "Young Heifer Production Groups = 2");
      if (c.choose >= 0) w.options().radios()[c.choose]->click();
      switch (c.close) {
        case Next:
          w.okButton()->click();
          break;
        case CloseBox:
          w.close();
          break;
        case Cancel:
          w.cancel();
          break;
      }
    });
    FinancialGroupSelections s = ViewSelectedFinancialGroups(*ctx);
    EXPECT_EQ(s.answer, c.answer);
    ASSERT_EQ(s.groups[CalfRearingFeeding].size(), 1u);
    EXPECT_EQ(s.groups[CalfRearingFeeding][0].code, "FG-A");
    ASSERT_EQ(s.groups[YoungHeiferProduction].size(), 2u);
    EXPECT_EQ(s.groups[YoungHeiferProduction][0].code, "PG-Y");
    EXPECT_EQ(s.groups[YoungHeiferProduction][1].code, "PG-Z");
  }
}

}  // namespace
}  // namespace kvr::common::testing
