// The browse over real tables: tabs and locators, reading in pages, joins,
// ranges and filters, the form protocol, refreshing, rights and settings.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <set>

#include "core/inifile.h"
#include "table/fieldio.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

std::string idenOf(BrowseModel& m, int row) {
  const auto& r = m.row(row).record;
  return fieldio::toText(UANIMAL::def().fields[UANIMAL::F_IDENNUMB], r.buffer.data());
}
std::string nameOf(BrowseModel& m, int row) {
  return fieldio::toText(UANIMAL::def().fields[UANIMAL::F_NAME], m.row(row).record.buffer.data());
}

// Many animals in one transaction.
void addMany(Context& c, int n, int herdOf) {
  auto& a = c.access<UANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  ASSERT_EQ(c.beginTransaction(5), errc::None);
  char iden[16];
  for (int i = 1; i <= n; ++i) {
    a.primeRecord();
    std::snprintf(iden, sizeof iden, "ZA%06d", i);
    a.rec.IDENNUMB = iden;
    a.rec.NAME = "COW";
    a.rec.STRUCTIDNO = "F";
    a.rec.HRDNUMB = static_cast<std::uint16_t>(herdOf ? herdOf : 1 + i % 3);
    ASSERT_EQ(a.insert(), Level::Benign);
  }
  ASSERT_EQ(c.commit(), errc::None);
  a.close();
}

}  // namespace

class BrowseTest : public UiTest {};

TEST_F(BrowseTest, ChangesTabAndLocatesByTypedValue) {
  auto c = context();
  addAnimal(*c, "ZA000300", "DAISY", 2);
  addAnimal(*c, "ZA000100", "BELLA", 1);
  addAnimal(*c, "ZB000050", "MARGARET", 1);
  addAnimal(*c, "ZA000200", "ABBY", 3);
  addAnimal(*c, "ZC000010", "MARGOT", 2);

  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();
  ASSERT_EQ(m.rows(), 5);
  EXPECT_EQ(idenOf(m, 0), "ZA000100");
  EXPECT_EQ(b.currentRow(), 0);

  // Incremental locator: typed keys collect; the list follows each key.
  QTest::keyClicks(&b.list(), "zb");
  EXPECT_EQ(b.searchText(), "zb");
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZB000050");
  QTest::keyClick(&b.list(), Qt::Key_Backspace);
  QTest::keyClicks(&b.list(), "C");
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZC000010");

  // Another tab: another order, and its entry locator.
  b.selectTab(1);
  EXPECT_EQ(b.currentTab(), 1);
  EXPECT_TRUE(b.searchText().isEmpty());
  ASSERT_EQ(m.rows(), 5);
  EXPECT_EQ(nameOf(m, 0), "ABBY");
  EXPECT_EQ(nameOf(m, 4), "MARGOT");
  QLineEdit* entry = b.tab(1).entry;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(b.tab(1).promptLabel->text(), "Find by Animal's Name .:");
  QTest::keyClicks(&b.list(), "marg");  // typing in the list goes to the entry
  EXPECT_EQ(entry->text(), "marg");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(nameOf(m, b.currentRow()), "MARGARET");
  entry->setText("Mc");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(nameOf(m, b.currentRow()), "MARGOT");  // the first name at or after "MC"... none: the last row
  entry->setText("C");
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(nameOf(m, b.currentRow()), "DAISY");  // the first at or after "C"

  // The step locator: each key moves to the next row beginning with it.
  b.selectTab(2);
  QTest::keyClick(&b.list(), '2');
  const auto herdOf = [&](int r) {
    return fieldio::toInteger(UANIMAL::def().fields[UANIMAL::F_HRDNUMB], m.row(r).record.buffer.data());
  };
  EXPECT_EQ(herdOf(b.currentRow()), 2);
  const std::string first2 = idenOf(m, b.currentRow());
  QTest::keyClick(&b.list(), '2');
  EXPECT_EQ(herdOf(b.currentRow()), 2);
  EXPECT_NE(idenOf(m, b.currentRow()), first2);

  // Back to the first tab: its own order again, from the first row.
  b.selectTab(0);
  EXPECT_EQ(idenOf(m, 0), "ZA000100");
  EXPECT_EQ(b.currentRow(), 0);
}

TEST_F(BrowseTest, ReadsTenThousandRowsInPagesOnly) {
  auto c = context();
  addMany(*c, 10000, 0);
  BrwAnimals b(*c);
  b.resize(700, 420);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();
  const int page = m.pageSize();

  // Opening read one page (a second one at most, for the rows under the
  // visible ones), not the table.
  EXPECT_LE(m.stats().recordsRead, 2 * page + 2);
  EXPECT_LE(m.rows(), 2 * page);
  EXPECT_EQ(idenOf(m, 0), "ZA000001");

  // The last row: read from the end, one page.
  m.resetStats();
  QTest::keyClick(&b.list(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZA010000");
  EXPECT_LE(m.stats().recordsRead, 2 * page + 2);

  // A located value: a page after it, and one before it (stepping back
  // over the first on a key with duplicates).
  m.resetStats();
  b.locate("ZA005000");
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZA005000");
  EXPECT_LE(m.stats().recordsRead, 3 * page + 4);

  // Paging down with the keyboard reads a page at a time and the window
  // of rows stays bounded.
  m.resetStats();
  for (int i = 0; i < 40; ++i) QTest::keyClick(&b.list(), Qt::Key_PageDown);
  EXPECT_GT(idenOf(m, b.currentRow()), "ZA005000");
  EXPECT_LE(m.rows(), m.maxRows());
  EXPECT_LE(m.stats().recordsRead, 40 * (b.list().height() / 10) + 4 * page);

  // Scrolling with the scroll bar reads the rows under the view.
  m.resetStats();
  b.goFirst();
  for (int i = 0; i < 30; ++i) b.list().verticalScrollBar()->setValue(b.list().verticalScrollBar()->maximum());
  EXPECT_GT(m.stats().pagesRead, 1);
  EXPECT_LE(m.rows(), m.maxRows());
}

TEST_F(BrowseTest, PagesFollowEachOtherExactlyForwardAndBackward) {
  // Every key order, including one where all 10,000 rows share the same
  // key value: walking page by page sees each row once, in order.
  auto c = context();
  addMany(*c, 10000, 7);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();
  for (int tab : {0, 2}) {
    SCOPED_TRACE(tab);
    b.selectTab(tab);
    m.first();
    std::set<std::int64_t> seen;
    std::string last;
    for (int r = 0; r < m.rows(); ++r) seen.insert(m.row(r).record.rid);
    while (m.fetchAfter()) {
      ASSERT_LE(m.rows(), m.maxRows());
      for (int r = 0; r < m.rows(); ++r) seen.insert(m.row(r).record.rid);
    }
    EXPECT_EQ(seen.size(), 10000u);
    EXPECT_TRUE(m.atEnd());
    for (int r = 1; r < m.rows(); ++r) EXPECT_LT(idenOf(m, r - 1), idenOf(m, r));
    // And back up to the first row.
    std::set<std::int64_t> back;
    m.last();
    for (int r = 0; r < m.rows(); ++r) back.insert(m.row(r).record.rid);
    while (m.fetchBefore())
      for (int r = 0; r < m.rows(); ++r) back.insert(m.row(r).record.rid);
    EXPECT_EQ(back.size(), 10000u);
    EXPECT_EQ(idenOf(m, 0), "ZA000001");
  }
}

TEST_F(BrowseTest, JoinKeepsRowsWithoutMatchAndShowsIcons) {
  auto c = context();
  const int female = addCode(*c, "GENC", "001", "Female");
  addAnimal(*c, "ZA1", "ONE", 1, female, 1);
  addAnimal(*c, "ZA2", "TWO", 1, 999, 0);  // no such code
  addAnimal(*c, "ZA3", "THREE", 1, 0, 0);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();
  ASSERT_EQ(m.rows(), 3);
  const int gen = 3, bs = 5;
  EXPECT_EQ(m.data(m.index(0, gen), Qt::DisplayRole).toString(), "001");
  EXPECT_EQ(m.data(m.index(1, gen), Qt::DisplayRole).toString(), "");
  EXPECT_EQ(m.data(m.index(2, gen), Qt::DisplayRole).toString(), "");
  EXPECT_FALSE(m.data(m.index(0, bs), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_TRUE(m.data(m.index(1, bs), Qt::DecorationRole).isNull());
  EXPECT_EQ(m.data(m.index(0, bs), Qt::DisplayRole).toString(), "");  // icon only
  EXPECT_EQ(m.headerData(bs, Qt::Horizontal, BrowseModel::GroupRole).toString(), "A");
  EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Identity Number");
  // The joined record comes into the context with the row.
  b.setCurrentRow(0);
  ASSERT_TRUE(b.loadCurrent());
  EXPECT_EQ(c->access<UCODE>().rec.SYSCODE, "001");
  EXPECT_EQ(c->access<UANIMAL>().rec.IDENNUMB, "ZA1");
  b.setCurrentRow(1);
  ASSERT_TRUE(b.loadCurrent());
  EXPECT_TRUE(c->access<UCODE>().rec.SYSCODE.blank());
}

TEST_F(BrowseTest, RangeAndFilterLimitTheRows) {
  auto c = context();
  addMany(*c, 300, 0);  // herds 1, 2, 3 in turn
  BrwAnimals b(*c);
  b.setRange(1, [](FileManager& f) { f.setFieldText(UANIMAL::F_HRDNUMB, "2"); });
  b.setPageSize(20);
  ASSERT_TRUE(openActive(b));
  b.selectTab(2);  // herd + identity: the range fixes the herd
  BrowseModel& m = b.model();
  int n = m.rows();
  while (m.fetchAfter()) n = std::max(n, m.rows());
  m.first();
  std::set<std::int64_t> seen;
  auto collect = [&] {
    for (int r = 0; r < m.rows(); ++r) {
      EXPECT_EQ(fieldio::toInteger(UANIMAL::def().fields[UANIMAL::F_HRDNUMB], m.row(r).record.buffer.data()), 2);
      seen.insert(m.row(r).record.rid);
    }
  };
  collect();
  while (m.fetchAfter()) collect();
  EXPECT_EQ(seen.size(), 100u);
  m.last();
  EXPECT_EQ(fieldio::toInteger(UANIMAL::def().fields[UANIMAL::F_HRDNUMB], m.row(m.rows() - 1).record.buffer.data()), 2);

  // A filter on top of the range, and a condition of one tab.
  b.setFilter([](const RowView& v) { return v.rec<UANIMAL>().IDENNUMB.view().back() == '5'; });
  seen.clear();
  m.first();
  collect();
  while (m.fetchAfter()) collect();
  EXPECT_EQ(seen.size(), 10u);
  b.setCondition(2, 1, [](const RowView& v) { return v.rec<UANIMAL>().IDENNUMB.view() < "ZA000150"; });
  b.refresh();
  m.first();
  seen.clear();
  collect();
  while (m.fetchAfter()) collect();
  EXPECT_EQ(seen.size(), 5u);
  b.removeCondition(2, 1);
  b.refresh();
  m.first();
  seen.clear();
  collect();
  while (m.fetchAfter()) collect();
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(BrowseTest, InsertsChangesAndDeletesThroughTheForm) {
  auto c = context();
  const int female = addCode(*c, "GENC", "001", "Female");
  addAnimal(*c, "ZA000100", "BELLA", 1, female);
  addAnimal(*c, "ZA000300", "DAISY", 1, female);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  BrowseModel& m = b.model();

  // Insert: the form gets the insert request, adds the record, and the
  // list shows it highlighted.
  whenOpen<UpdAnimal>([](UpdAnimal& f) {
    EXPECT_EQ(f.request(), InsertRecord);
    EXPECT_EQ(f.windowTitle(), "Add a new Animal record");
    f.idenField->setText("ZA000200");
    f.nameField->setText("CLARA");
    f.genderField->setText("001");
    EXPECT_TRUE(f.acceptField(*f.genderField));  // as leaving the entry does
    f.ok();
  });
  EXPECT_TRUE(b.ask(InsertRecord)) << shown();
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  ASSERT_EQ(m.rows(), 3);
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZA000200");
  EXPECT_EQ(nameOf(m, b.currentRow()), "CLARA");

  // Change: the highlighted record goes to the form.
  whenOpen<UpdAnimal>([](UpdAnimal& f) {
    EXPECT_EQ(f.request(), ChangeRecord);
    EXPECT_EQ(f.nameField->text(), "CLARA");
    EXPECT_EQ(f.genderField->text(), "001");
    EXPECT_EQ(f.genderField->description()->text(), "Female");
    f.nameField->setText("CLARISSA");
    f.ok();
  });
  EXPECT_TRUE(b.ask(ChangeRecord));
  EXPECT_EQ(nameOf(m, b.currentRow()), "CLARISSA");
  auto other = context();
  auto& a = other->access<UANIMAL>();
  ASSERT_EQ(a.open(), Level::Benign);
  a.rec.IDENNUMB = "ZA000200";
  ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.NAME, "CLARISSA");

  // A cancelled change leaves the list and the record as they were.
  whenOpen<UpdAnimal>([](UpdAnimal& f) {
    f.nameField->setText("NOBODY");
    f.cancel();
  });
  EXPECT_FALSE(b.ask(ChangeRecord));
  EXPECT_EQ(c->globalResponse, RequestCancelled);
  EXPECT_EQ(nameOf(m, b.currentRow()), "CLARISSA");

  // Delete: confirmed with Yes; the list moves to the next row.
  recorder->queueAnswer(1);
  EXPECT_TRUE(b.ask(DeleteRecord));
  EXPECT_EQ(recorder->last().title, "Confirm Delete");
  ASSERT_EQ(m.rows(), 2);
  EXPECT_EQ(idenOf(m, b.currentRow()), "ZA000300");
  a.rec.IDENNUMB = "ZA000200";
  EXPECT_NE(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);

  // Answering No keeps the record.
  recorder->queueAnswer(2);
  EXPECT_FALSE(b.ask(DeleteRecord));
  EXPECT_EQ(m.rows(), 2);
  EXPECT_EQ(b.formCalls, 5);
}

TEST_F(BrowseTest, RefreshesWhenAnotherWindowChangedTheTable) {
  auto c1 = context();
  auto c2 = context();
  addAnimal(*c1, "ZA000100", "BELLA");
  BrwAnimals first(*c1);
  BrwAnimals second(*c2);
  ASSERT_TRUE(openActive(first));
  ASSERT_TRUE(openActive(second));
  ASSERT_EQ(second.model().rows(), 1);
  whenOpen<UpdAnimal>([](UpdAnimal& f) {
    f.idenField->setText("ZA000050");
    f.nameField->setText("ABBY");
    f.genderField->setText("X");  // the form's own check passes
    f.ok();
  });
  ASSERT_TRUE(first.ask(InsertRecord));
  QApplication::processEvents();
  ASSERT_EQ(second.model().rows(), 2);
  EXPECT_EQ(idenOf(second.model(), 0), "ZA000050");
}

TEST_F(BrowseTest, OpensOnlyWithTheAccessRightAndHidesRefusedButtons) {
  auto c = context();
  addAnimal(*c, "ZA000100", "BELLA");
  rights->answer = "0111";
  c->globalRequest = 0;
  BrwAnimals refused(*c);
  EXPECT_FALSE(refused.open());
  EXPECT_FALSE(refused.isVisible());
  EXPECT_EQ(c->globalResponse, RequestCancelled);
  EXPECT_EQ(recorder->last().title, std::string(kAccessRestrictedTitle));
  EXPECT_EQ(rights->asked.back(), "BrwAnimals:Access|InsertBtn|EditBtn|DeleteBtn");

  // Insert allowed, change and delete not: those buttons are hidden, and
  // a request for them runs no form.
  rights->answer = "1100";
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  EXPECT_FALSE(b.insertButton()->isHidden());
  EXPECT_TRUE(b.changeButton()->isHidden());
  EXPECT_TRUE(b.deleteButton()->isHidden());
  EXPECT_FALSE(b.ask(ChangeRecord));
  EXPECT_FALSE(b.ask(DeleteRecord));
  EXPECT_EQ(b.formCalls, 0);

  // Rights withdrawn while the window is open: checked again on the button.
  rights->answer = "1000";
  EXPECT_FALSE(b.ask(InsertRecord));
  EXPECT_EQ(b.formCalls, 0);
  EXPECT_TRUE(b.insertButton()->isHidden());

  // Ctrl+F8 hands the window's items to the rights editor.
  QTest::keyClick(&b.list(), Qt::Key_F8, Qt::ControlModifier);
  ASSERT_EQ(rights->edited.size(), 1u);
  EXPECT_EQ(rights->edited[0], "BrwAnimals:Access|InsertBtn|EditBtn|DeleteBtn");

  // A replacement text of the login module.
  setAccessRestrictedMessage("Access Denied", "Not for you.");
  rights->answer = "0";
  BrwAnimals again(*c);
  EXPECT_FALSE(again.open());
  EXPECT_EQ(recorder->last().text, "Not for you.");
  setAccessRestrictedMessage(std::string(kAccessRestrictedTitle), std::string(kAccessRestrictedText));
}

TEST_F(BrowseTest, KeepsGeometryAndListFormatUnderTheProcedureName) {
  auto c = context();
  addAnimal(*c, "ZA000100", "BELLA");
  {
    BrwAnimals b(*c);
    ASSERT_TRUE(openActive(b));
    b.resize(810, 470);
    b.list().setColumnWidth(1, 222);
    b.finish(RequestCompleted);
    EXPECT_EQ(c->globalResponse, RequestCompleted);
  }
  kvr::IniFile onDisk(root / "ZNB_KVR_001.INI");
  EXPECT_EQ(onDisk.getInt("BrwAnimals", "Width"), 810);
  EXPECT_EQ(onDisk.getInt("BrwAnimals", "Height"), 470);
  EXPECT_EQ(onDisk.getString("BrwAnimals", "Maximize"), "No");
  EXPECT_NE(onDisk.getString("BrwAnimals", "ListFormat").find(",222,"), std::string::npos);
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));
  EXPECT_EQ(b.width(), 810);
  EXPECT_EQ(b.height(), 470);
  EXPECT_EQ(b.list().columnWidth(1), 222);
}

TEST_F(BrowseTest, PopupMenuMirrorsTheButtons) {
  auto c = context();
  BrwAnimals b(*c);
  ASSERT_TRUE(openActive(b));  // an empty list
  QStringList names;
  for (QAction* a : b.popupMenu()->actions()) names << a->objectName();
  EXPECT_EQ(names, QStringList({"Insert", "Change", "Delete"}));
  EXPECT_FALSE(b.changeButton()->isEnabled());
  int started = 0;
  b.addToolButton("Progeny", "Browse Progeny Information for the Highlighted Animal", [&] { ++started; });
  ASSERT_NE(b.toolBar(), nullptr);
  b.toolBar()->actions().front()->trigger();
  EXPECT_EQ(started, 1);
}

TEST_F(BrowseTest, OpensAsASubWindowOfTheFrame) {
  auto c = context();
  addAnimal(*c, "ZA000100", "BELLA");
  QMdiArea frame;
  frame.resize(1000, 700);
  frame.show();
  setMdiArea(&frame);
  auto* b = new BrwAnimals(*c);  // the frame deletes it when it closes
  ASSERT_TRUE(b->open());
  auto* sub = qobject_cast<QMdiSubWindow*>(b->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(frame.subWindowList().size(), 1);
  sub->resize(640, 380);
  sub->move(20, 30);
  QPointer<BrwAnimals> alive(b);
  b->closeButton()->click();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  EXPECT_TRUE(frame.subWindowList().isEmpty());
  EXPECT_EQ(ini.getInt("BrwAnimals", "Width"), 640);
  EXPECT_EQ(ini.getInt("BrwAnimals", "XPos"), 20);
  setMdiArea(nullptr);
}
