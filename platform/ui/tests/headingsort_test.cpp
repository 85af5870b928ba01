// The heading sort of a browse: a click on a column heading orders the rows
// by that column, Ctrl adds a column, Shift and a new tab give the key's
// order back; the locators search the sorted column; the sort is kept under
// the procedure.
#include <QHeaderView>
#include <QTest>

#include "core/datetime.h"
#include "core/inifile.h"
#include "table/fieldio.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

// Columns of BrwAnimals.
constexpr int kIden = 0, kName = 1, kHerd = 2, kBirth = 4;

std::string field(BrowseModel& m, int row, int f) {
  return fieldio::toText(UANIMAL::def().fields[f], m.row(row).record.buffer.data());
}

std::vector<std::string> column(BrowseModel& m, int f) {
  std::vector<std::string> v;
  for (int r = 0; r < m.rows(); ++r) v.push_back(field(m, r, f));
  return v;
}

class HeadingSortTest : public UiTest {
 protected:
  // name, herd, birth date
  void herd(Context& c) {
    struct A {
      const char* iden;
      const char* name;
      int herd;
      Date born;
    };
    const A animals[] = {
        {"ZA000100", "bella", 2, dateFromYmd(2021, 3, 1)},    {"ZA000200", "Daisy", 10, dateFromYmd(2019, 12, 31)},
        {"ZA000300", "ABBY", 2, dateFromYmd(2020, 1, 15)},    {"ZA000400", "Margot", 1, dateFromYmd(2022, 2, 2)},
        {"ZA000500", "Clover", 10, dateFromYmd(2018, 6, 30)}, {"ZA000600", "Maisie", 1, 0},
    };
    auto& a = c.access<UANIMAL>();
    ASSERT_EQ(a.open(), Level::Benign);
    for (const A& x : animals) {
      a.primeRecord();
      a.rec.IDENNUMB = x.iden;
      a.rec.NAME = x.name;
      a.rec.HRDNUMB = static_cast<std::uint16_t>(x.herd);
      a.rec.BRTDATE = x.born;
      a.rec.STRUCTIDNO = "F";
      ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
    }
    a.close();
  }
};

}  // namespace

TEST_F(HeadingSortTest, ClicksSortReverseAddAndClear) {
  auto c = context();
  herd(*c);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();
  using V = std::vector<std::string>;
  const V byIden = {"ZA000100", "ZA000200", "ZA000300", "ZA000400", "ZA000500", "ZA000600"};
  ASSERT_EQ(column(m, UANIMAL::F_IDENNUMB), byIden);

  struct Step {
    const char* what;
    int column;
    Qt::KeyboardModifiers modifiers;
    V idens;  // the order after the click
  };
  const Step steps[] = {
      // Names without regard to case.
      {"name", kName, Qt::NoModifier, {"ZA000300", "ZA000100", "ZA000500", "ZA000200", "ZA000600", "ZA000400"}},
      {"name again reverses",
       kName,
       Qt::NoModifier,
       {"ZA000400", "ZA000600", "ZA000200", "ZA000500", "ZA000100", "ZA000300"}},
      // Herd numbers as numbers (10 after 2); within a herd the key's order.
      {"herd", kHerd, Qt::NoModifier, {"ZA000400", "ZA000600", "ZA000100", "ZA000300", "ZA000200", "ZA000500"}},
      {"Ctrl adds the name",
       kName,
       Qt::ControlModifier,
       {"ZA000600", "ZA000400", "ZA000300", "ZA000100", "ZA000500", "ZA000200"}},
      {"Ctrl on a sorted column reverses it",
       kName,
       Qt::ControlModifier,
       {"ZA000400", "ZA000600", "ZA000100", "ZA000300", "ZA000200", "ZA000500"}},
      {"a plain click on one of several starts again",
       kHerd,
       Qt::NoModifier,
       {"ZA000400", "ZA000600", "ZA000100", "ZA000300", "ZA000200", "ZA000500"}},
      // Dates by the day, not by the text shown (dd/mm/yy); no date first.
      {"birth date", kBirth, Qt::NoModifier, {"ZA000600", "ZA000500", "ZA000200", "ZA000300", "ZA000100", "ZA000400"}},
      {"Shift gives the key's order back", kName, Qt::ShiftModifier, byIden},
  };
  for (const Step& s : steps) {
    b.headingClicked(s.column, s.modifiers);
    EXPECT_EQ(column(m, UANIMAL::F_IDENNUMB), s.idens) << s.what;
  }
  EXPECT_TRUE(b.headingSort().empty());
}

TEST_F(HeadingSortTest, AClickOnTheHeadingSortsAndMarksTheColumn) {
  auto c = context();
  herd(*c);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  QHeaderView* h = b.list().horizontalHeader();
  const QPoint at(h->sectionViewportPosition(kName) + 5, h->height() - 4);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(b.headingSort(), (std::vector<SortColumn>{{kName, false}}));
  EXPECT_EQ(field(b.model(), 0, UANIMAL::F_NAME), "ABBY");
  EXPECT_EQ(b.model().headerData(kName, Qt::Horizontal, BrowseModel::SortRole).toString(), "1^");
  EXPECT_TRUE(b.model().headerData(kIden, Qt::Horizontal, BrowseModel::SortRole).toString().isEmpty());
  EXPECT_EQ(b.model().data(b.model().index(0, kName), Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_FALSE(b.model().data(b.model().index(0, kIden), Qt::BackgroundRole).isValid());
  // On screen: the sorted column tinted, its highlighted cell in the
  // sort's highlight colour.
  b.setCurrentRow(1);
  QApplication::processEvents();
  const QImage shot = b.list().viewport()->grab().toImage();
  auto pixel = [&](int row) {
    const QRect cell = b.list().visualRect(b.model().index(row, kName));
    return shot.pixelColor(cell.right() - 3, cell.center().y());
  };
  EXPECT_EQ(pixel(0), QColor(0xC0, 0xFF, 0xC0));
  EXPECT_EQ(pixel(1), QColor(0xFF, 0xFF, 0xC0));
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(b.model().headerData(kName, Qt::Horizontal, BrowseModel::SortRole).toString(), "1v");
  EXPECT_EQ(field(b.model(), 0, UANIMAL::F_NAME), "Margot");

  // A list without heading sort ignores the click.
  b.headingClicked(kName, Qt::ShiftModifier);
  b.setHeadingSortEnabled(false);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(b.headingSort().empty());
  EXPECT_EQ(field(b.model(), 0, UANIMAL::F_IDENNUMB), "ZA000100");
}

TEST_F(HeadingSortTest, TheHighlightedRowStaysAndANewTabDropsTheSort) {
  auto c = context();
  herd(*c);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  b.setCurrentRow(3);  // ZA000400 Margot
  b.headingClicked(kName, Qt::NoModifier);
  ASSERT_GE(b.currentRow(), 0);
  EXPECT_EQ(field(b.model(), b.currentRow(), UANIMAL::F_IDENNUMB), "ZA000400");
  b.headingClicked(kName, Qt::ShiftModifier);
  EXPECT_EQ(field(b.model(), b.currentRow(), UANIMAL::F_IDENNUMB), "ZA000400");

  b.headingClicked(kBirth, Qt::NoModifier);
  b.selectTab(1);  // the name order of the second tab
  EXPECT_TRUE(b.headingSort().empty());
  EXPECT_EQ(field(b.model(), 0, UANIMAL::F_NAME), "ABBY");
}

TEST_F(HeadingSortTest, LocatorsSearchTheSortedColumn) {
  auto c = context();
  herd(*c);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();

  // The identity tab's incremental locator, on names.
  b.headingClicked(kName, Qt::NoModifier);
  QTest::keyClicks(&b.list(), "cm");  // no name at "CM": the first after it
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_NAME), "Daisy");
  QTest::keyClick(&b.list(), Qt::Key_Backspace);
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_NAME), "Clover");
  // Reversed: the first row at or before the text, as far as it is typed.
  b.headingClicked(kName, Qt::NoModifier);
  QTest::keyClicks(&b.list(), "c");
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_NAME), "Clover");
  QTest::keyClicks(&b.list(), "z");  // "CZ": Clover still comes at or before it
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_NAME), "Clover");
  QTest::keyClick(&b.list(), Qt::Key_Backspace);
  QTest::keyClick(&b.list(), Qt::Key_Backspace);
  QTest::keyClicks(&b.list(), "b");
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_NAME), "bella");
  // Numbers by their value.
  b.headingClicked(kHerd, Qt::NoModifier);
  QTest::keyClicks(&b.list(), "3");
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_HRDNUMB), "10");

  // The step locator of the herd tab, on names: each key to the next
  // name beginning with it, round to the top.
  b.selectTab(2);
  b.headingClicked(kName, Qt::NoModifier);
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(&b.list(), Qt::Key_M);
    got.push_back(field(m, b.currentRow(), UANIMAL::F_NAME));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Maisie", "Margot", "Maisie"}));

  // The entry locator of the name tab, on herds.
  b.selectTab(1);
  b.headingClicked(kHerd, Qt::NoModifier);
  b.locate("2");
  EXPECT_EQ(field(m, b.currentRow(), UANIMAL::F_HRDNUMB), "2");
}

TEST_F(HeadingSortTest, SortsTheWholeScopeBeyondOnePage) {
  auto c = context();
  auto& a = c->access<UANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(c->beginTransaction(5), errc::None);
  char iden[16];
  for (int i = 1; i <= 250; ++i) {
    a.primeRecord();
    std::snprintf(iden, sizeof iden, "ZA%06d", i);
    a.rec.IDENNUMB = iden;
    a.rec.NAME = i % 2 ? "ODD" : "EVEN";
    a.rec.HRDNUMB = static_cast<std::uint16_t>(i % 5);
    a.rec.STRUCTIDNO = "F";
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  ASSERT_EQ(c->commit(), errc::None);
  a.close();
  BrwAnimals b(*c);
  b.setPageSize(20);
  b.setFilter([](const RowView& v) { return v.rec<UANIMAL>().HRDNUMB != 0; });  // the scope stays
  ASSERT_TRUE(openActive(b));
  b.headingClicked(kHerd, Qt::NoModifier);
  b.headingClicked(kIden, Qt::ControlModifier);
  b.headingClicked(kIden, Qt::ControlModifier);  // identity descending within the herd
  BrowseModel& m = b.model();
  ASSERT_EQ(m.rows(), 200);
  EXPECT_EQ(field(m, 0, UANIMAL::F_IDENNUMB), "ZA000246");
  EXPECT_EQ(field(m, 49, UANIMAL::F_IDENNUMB), "ZA000001");
  EXPECT_EQ(field(m, 50, UANIMAL::F_IDENNUMB), "ZA000247");
  EXPECT_EQ(field(m, 199, UANIMAL::F_IDENNUMB), "ZA000004");
  EXPECT_FALSE(m.fetchAfter());
  b.goLast();
  EXPECT_EQ(m.rows(), 200);
}

TEST_F(HeadingSortTest, TheSortIsKeptUnderTheProcedure) {
  auto c = context();
  herd(*c);
  {
    BrwAnimals b(*c);
    ASSERT_TRUE(openActive(b));
    b.headingClicked(kHerd, Qt::NoModifier);
    b.headingClicked(kName, Qt::ControlModifier);
    b.headingClicked(kName, Qt::ControlModifier);
    b.finish(RequestCompleted);
  }
  EXPECT_EQ(IniFile(root / "ZNB_KVR_001.INI").getString("BrwAnimals", "SortHeader"), "2A,1D");
  {
    BrwAnimals b(*c);
    ASSERT_TRUE(openActive(b));
    EXPECT_EQ(b.headingSort(), (std::vector<SortColumn>{{kHerd, false}, {kName, true}}));
    EXPECT_EQ(field(b.model(), 0, UANIMAL::F_NAME), "Margot");
    b.headingClicked(kHerd, Qt::ShiftModifier);
    b.finish(RequestCompleted);
  }
  EXPECT_EQ(IniFile(root / "ZNB_KVR_001.INI").getString("BrwAnimals", "SortHeader"), "");

  // A setting that does not fit the list is passed over.
  for (const char* bad : {"9A", "1X", "A", "1A,x"}) {
    ini.set("BrwAnimals", "SortHeader", bad);
    BrwAnimals b(*c);
    ASSERT_TRUE(openActive(b));
    EXPECT_TRUE(b.headingSort().empty()) << bad;
    EXPECT_EQ(field(b.model(), 0, UANIMAL::F_IDENNUMB), "ZA000100") << bad;
    b.finish(RequestCancelled);
  }
}
