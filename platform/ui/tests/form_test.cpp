// The update form over a real table: field rules with the table's messages,
// pictures, look-up entries with their selection list, the OK sequence,
// completion in one transaction, the insert loop, delete and view.
#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "uitest.h"

namespace {
// Lets a window that a closed one gave back the focus to take it.
// Whether the control holds its window's focus (whether or not the window
// is active again yet after a modal window closed).
bool focusOn(QWidget* w) {
  return QTest::qWaitFor([w] { return w->window()->focusWidget() == w; }, 2000);
}
}  // namespace

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

bool exists(Context& c, const char* iden, UANIMAL::Record* out = nullptr) {
  auto& a = c.access<UANIMAL>();
  a.open();
  a.rec.IDENNUMB = iden;
  const bool found = a.tryFetch(UANIMAL::IDENNUMBK) == Level::Benign;
  if (found && out) *out = a.rec;
  a.close();
  return found;
}

}  // namespace

class FormTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    c = context();
    female = addCode(*c, "GENC", "001", "Female");
    male = addCode(*c, "GENC", "002", "Male");
    lookups = context();  // a second station reads what the form wrote
  }
  std::unique_ptr<Context> c, lookups;
  int female = 0, male = 0;
};

TEST_F(FormTest, RefusesAFieldThatBreaksItsRuleWithTheTablesMessageUntilCorrected) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  ASSERT_TRUE(openActive(f));
  EXPECT_EQ(f.windowTitle(), "Add a new Animal record");
  f.idenField->setText("ZA000001");
  f.genderField->setText("001");
  ASSERT_TRUE(f.acceptField(*f.genderField));

  // Leaving the entry with a value the rule refuses: the table's message,
  // the focus back on the entry.
  f.select(*f.lactField);
  QTest::keyClicks(f.lactField->control(), "25");
  QTest::keyClick(f.lactField->control(), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_GE(recorder->count(), 1u);
  EXPECT_EQ(recorder->last().number, 20);
  EXPECT_EQ(recorder->last().text, "The value of Lactation number must be in range 0 .. 20.");
  EXPECT_EQ(QApplication::focusWidget(), f.lactField->control());

  // OK refuses too, and writes nothing.
  recorder->clear();
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(recorder->last().text, "The value of Lactation number must be in range 0 .. 20.");
  EXPECT_EQ(f.tabs()->currentIndex(), 1);
  EXPECT_FALSE(exists(*lookups, "ZA000001"));

  // Corrected, it is accepted and the record written.
  f.lactField->setText("5");
  EXPECT_TRUE(f.acceptField(*f.lactField));
  EXPECT_TRUE(f.ok());
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  UANIMAL::Record r;
  ASSERT_TRUE(exists(*lookups, "ZA000001", &r));
  EXPECT_EQ(r.LACTNUMB, 5);
  EXPECT_EQ(r.GENDER, female);
  EXPECT_EQ(f.completions, 1);
}

TEST_F(FormTest, TextsThePictureCannotReadAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    Field* UpdAnimal::*field;
    const char* typed;
    const char* says;
  };
  const Case cases[] = {
      {"impossible date", &UpdAnimal::birthField, "31/02/2021", "Birth Date: \"31/02/2021\" is not a date"},
      {"letters in a number", &UpdAnimal::lactField, "two", "Lactation No: \"two\" is not a number"},
      {"identity too long", &UpdAnimal::idenField, "ZA0000000000001", "Identity Number: The text is longer than 14"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    c->globalRequest = InsertRecord;
    UpdAnimal f(*c);
    ASSERT_TRUE(openActive(f));
    f.idenField->setText("ZA7");
    f.genderField->setText("001");
    (f.*k.field)->edit()->setMaxLength(32767);
    (f.*k.field)->setText(k.typed);
    recorder->clear();
    EXPECT_FALSE(f.ok());
    ASSERT_GE(recorder->count(), 1u);
    EXPECT_EQ(recorder->last().title, "Invalid Entry");
    EXPECT_NE(recorder->last().text.find(k.says), std::string::npos) << recorder->last().text;
    EXPECT_TRUE(f.isOpen());
    f.cancel();
  }
  EXPECT_FALSE(exists(*lookups, "ZA7"));
}

TEST_F(FormTest, LookupEntryBindsTheCodeToItsNumberAndOpensTheListWhenNotFound) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  ASSERT_TRUE(openActive(f));
  Field& g = *f.genderField;

  // Found: the number and the description.
  g.setText("002");
  EXPECT_TRUE(f.acceptField(g));
  EXPECT_EQ(g.description()->text(), "Male");
  EXPECT_EQ(f.file().fieldText(UANIMAL::F_GENDER), std::to_string(male));

  // Not found: the list opens on the codes of the category; the chosen
  // code replaces the typed one.
  whenOpen<SelCode>([](SelCode& s) {
    EXPECT_EQ(s.request(), SelectRecord);
    EXPECT_EQ(s.model().rows(), 2);
    s.setCurrentRow(0);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  g.setText("009");
  EXPECT_TRUE(f.acceptField(g));
  EXPECT_EQ(g.text(), "001");
  EXPECT_EQ(g.description()->text(), "Female");
  EXPECT_EQ(f.file().fieldText(UANIMAL::F_GENDER), std::to_string(female));

  // Not found and the list cancelled: number 0, no description, the
  // typed code stays and the focus goes back.
  whenOpen<SelCode>([](SelCode& s) { s.cancelButton()->click(); });
  g.setText("009");
  EXPECT_FALSE(f.acceptField(g));
  EXPECT_EQ(g.text(), "009");
  EXPECT_TRUE(g.description()->text().isEmpty());
  EXPECT_EQ(f.file().fieldText(UANIMAL::F_GENDER), "0");
  EXPECT_TRUE(focusOn(g.control()));

  // F4 opens the list at once.
  whenOpen<SelCode>([](SelCode& s) {
    s.setCurrentRow(1);
    s.select();
  });
  // The form has the focus back from the list, as the user sees it: F4
  // reaches only the field that has the application's focus.
  f.select(g);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  ASSERT_TRUE(focusOn(g.control()));
  ASSERT_EQ(QApplication::focusWidget(), g.control());
  QTest::keyClick(g.control(), Qt::Key_F4);
  EXPECT_EQ(g.text(), "002");
  EXPECT_EQ(g.description()->text(), "Male");
  EXPECT_EQ(f.file().fieldText(UANIMAL::F_GENDER), std::to_string(male));
}

TEST_F(FormTest, OkRunsItsChecksInOrderAndAQuestionAnsweredNoKeepsTheFormOpen) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  int asked = 0;
  f.addOkStep([&] {
    ++asked;
    return f.ask("There is NOT Calving Records for this Animal...\rMust the Entered Lactation Number be Accepted",
                 f.lactField->control());
  });
  ASSERT_TRUE(openActive(f));
  f.idenField->setText("ZA000009");
  f.lactField->setText("2");

  // The first check refuses: its warning, and the question is not asked.
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(recorder->last().title, "Warning");
  EXPECT_EQ(recorder->last().text, "The Animal's Gender Code is Compulsory");
  EXPECT_EQ(recorder->last().icon, Icon::Information);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(QApplication::focusWidget(), f.genderField->control());

  // The question answered No: the form stays open, the focus on the entry.
  f.genderField->setText("001");
  recorder->queueAnswer(2);
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(recorder->last().buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(recorder->last().icon, Icon::Exclamation);
  EXPECT_EQ(QApplication::focusWidget(), f.lactField->control());
  EXPECT_FALSE(exists(*lookups, "ZA000009"));

  // Yes: completed.
  recorder->queueAnswer(1);
  EXPECT_TRUE(f.ok());
  EXPECT_TRUE(exists(*lookups, "ZA000009"));
}

TEST_F(FormTest, CompletesInOneTransaction) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  bool allow = false;
  f.related = [&](int request) {
    EXPECT_EQ(request, InsertRecord);
    EXPECT_TRUE(c->inTransaction());
    // A record that goes with the animal.
    auto& k = c->access<UCODE>();
    k.open();
    k.primeRecord();
    k.rec.CATEGORY = "LOG";
    k.rec.SYSCODE = "A1";
    const bool added = k.insert() == Level::Benign;
    k.close();
    return added && allow;
  };
  ASSERT_TRUE(openActive(f));
  f.idenField->setText("ZA000011");
  f.genderField->setText("001");
  // What goes with it fails: nothing of either is written.
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(f.isOpen());
  EXPECT_FALSE(c->inTransaction());
  EXPECT_FALSE(exists(*lookups, "ZA000011"));
  auto& k = lookups->access<UCODE>();
  k.open();
  k.rec.CATEGORY = "LOG";
  k.rec.SYSCODE = "A1";
  EXPECT_NE(k.tryFetch(UCODE::CATEGORYSYSCODEK), Level::Benign);
  EXPECT_EQ(f.file().currentRid(), 0);
  // Both together.
  allow = true;
  EXPECT_TRUE(f.ok());
  EXPECT_TRUE(exists(*lookups, "ZA000011"));
  EXPECT_EQ(k.tryFetch(UCODE::CATEGORYSYSCODEK), Level::Benign);
}

TEST_F(FormTest, InsertLoopAddsRecordsUntilCancelled) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  f.setInsertLoop(true);
  ASSERT_TRUE(openActive(f));
  for (const char* iden : {"ZA000021", "ZA000022"}) {
    f.idenField->setText(iden);
    f.genderField->setText("002");
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(f.idenField->text().isEmpty());  // a new record
  }
  EXPECT_EQ(f.inserted(), 2);
  f.cancel();
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  EXPECT_TRUE(exists(*lookups, "ZA000021"));
  EXPECT_TRUE(exists(*lookups, "ZA000022"));
  EXPECT_EQ(c->access<UANIMAL>().rec.IDENNUMB, "ZA000022");
}

TEST_F(FormTest, ChecksBoxesOptionsAndMemosGoIntoTheRecord) {
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  ASSERT_TRUE(openActive(f));
  f.idenField->setText("ZA000031");
  f.genderField->setText("001");
  ASSERT_TRUE(f.acceptField(*f.genderField));
  Field* option = nullptr;
  Field* check = nullptr;
  Field* memo = nullptr;
  Field* value = nullptr;
  for (auto& fld : f.fields()) {
    if (fld->kind() == Field::Kind::Option) option = fld.get();
    if (fld->kind() == Field::Kind::Check) check = fld.get();
    if (fld->kind() == Field::Kind::Text) memo = fld.get();
    if (fld->prompt() == "Rand Value .:") value = fld.get();
  }
  ASSERT_TRUE(option && check && memo && value);
  option->radios()[0]->click();
  check->check()->click();
  static_cast<QPlainTextEdit*>(memo->control())->setPlainText("First line\nSecond line");
  value->setText("1,234.5");
  ASSERT_TRUE(f.ok());
  auto& a = lookups->access<UANIMAL>();
  a.open();
  a.rec.IDENNUMB = "ZA000031";
  ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
  EXPECT_EQ(a.rec.STRUCTIDNO, "S");
  EXPECT_EQ(a.rec.ACTSTATUS, 1);
  EXPECT_EQ(a.memo(0), "First line\r\nSecond line");
  EXPECT_EQ(a.rec.VALUE.toString(), "1234.50");

  // Shown again for a change, as stored.
  c->globalRequest = ChangeRecord;
  c->access<UANIMAL>().rec = a.rec;
  c->access<UANIMAL>().restore(a.save());
  UpdAnimal g(*c);
  ASSERT_TRUE(openActive(g));
  EXPECT_EQ(g.windowTitle(), "Edit the Animal record");
  EXPECT_EQ(g.genderField->text(), "001");
  EXPECT_EQ(g.genderField->description()->text(), "Female");
  for (auto& fld : g.fields()) {
    if (fld->kind() == Field::Kind::Option) {
      EXPECT_TRUE(fld->radios()[0]->isChecked());
    } else if (fld->kind() == Field::Kind::Check) {
      EXPECT_TRUE(fld->check()->isChecked());
    } else if (fld->prompt() == "Rand Value .:") {
      EXPECT_EQ(fld->text(), "1,234.50");
    }
  }
  g.cancel();
}

TEST_F(FormTest, DeletesWithConfirmationAndViewsReadOnly) {
  addAnimal(*c, "ZA000041", "BELLA", 1, female);
  auto& a = c->access<UANIMAL>();
  a.open();
  a.rec.IDENNUMB = "ZA000041";
  ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);

  // View: every field read-only; OK closes and writes nothing.
  c->globalRequest = ViewRecord;
  {
    UpdAnimal v(*c);
    ASSERT_TRUE(openActive(v));
    EXPECT_EQ(v.windowTitle(), "View Record");
    EXPECT_TRUE(v.nameField->readOnly());
    EXPECT_TRUE(v.nameField->edit()->isReadOnly());
    // Every control in the read-only look, check boxes and radio
    // buttons (disabled as well) included.
    const QColor aqua(0, 255, 255);
    EXPECT_EQ(v.nameField->edit()->palette().color(QPalette::Base), aqua);
    const auto boxes = v.findChildren<QAbstractButton*>();
    int looked = 0;
    for (QAbstractButton* b : boxes) {
      if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) continue;
      ++looked;
      EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
      EXPECT_TRUE(b->autoFillBackground()) << b->text().toStdString();
      EXPECT_EQ(b->palette().color(QPalette::Disabled, QPalette::Window), aqua) << b->text().toStdString();
    }
    EXPECT_GE(looked, 3);  // the check box and the two choices
    EXPECT_TRUE(v.ok());
  }

  // Delete, answered No: nothing happens; Yes: deleted without a window.
  c->globalRequest = DeleteRecord;
  recorder->queueAnswer(2);
  {
    UpdAnimal d(*c);
    EXPECT_FALSE(d.open());
    EXPECT_EQ(c->globalResponse, RequestCancelled);
  }
  EXPECT_TRUE(exists(*lookups, "ZA000041"));
  c->globalRequest = DeleteRecord;
  recorder->queueAnswer(1);
  {
    UpdAnimal d(*c);
    EXPECT_FALSE(d.open());
    EXPECT_EQ(c->globalResponse, RequestCompleted);
    EXPECT_EQ(recorder->last().text, "Are you sure you want to delete the highlighted record?");
  }
  EXPECT_FALSE(exists(*lookups, "ZA000041"));

  // A change with no record in the buffer does not open.
  a.primeRecord();
  c->globalRequest = ChangeRecord;
  UpdAnimal none(*c);
  EXPECT_FALSE(none.open());
  EXPECT_EQ(c->globalResponse, RequestCancelled);
}

TEST_F(FormTest, DoesNotOpenWithoutTheAccessRight) {
  rights->answer = "01";
  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  EXPECT_FALSE(f.open());
  EXPECT_EQ(c->globalResponse, RequestCancelled);
  EXPECT_EQ(recorder->last().title, std::string(kAccessRestrictedTitle));
  EXPECT_EQ(rights->asked.back(), "UpdAnimal:Access|InHrdSts");
  EXPECT_EQ(c->procedure, "");
}
