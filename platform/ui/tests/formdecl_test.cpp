// The update form as a declaration: entries bound to the fields of its
// table, a look-up entry, the OK sequence, the one transaction that writes,
// entries read-only by request, and a browse that opens its declared form.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/declare.h"
#include "ui/formdecl.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

const SelectListDecl kGenders{
    .procedure = "SelGender",
    .table = &UCODE::def(),
    .title = "Select a Gender",
    .tabs = {{"Code", UCODE::CATEGORYSYSCODEK, Locator::Incremental, UCODE::F_SYSCODE}},
    .columns = {{"Code", UCODE::F_SYSCODE, "@s3"}, {"Description", UCODE::F_SCDESCRIP, "@s40"}},
    .rangeParts = 1,
    .range = [](FileManager& f, const Scope&) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); },
};

// What the tests let the form's hooks do.
struct Hooks {
  bool writeFails = false;
  std::vector<std::string> steps;
} hooks;

const FormDecl kAnimalForm{
    .procedure = "UpdAnimalDecl",
    .table = &UANIMAL::def(),
    .titles = {"Add a new Animal", "Edit the Animal", "Delete the Animal", "View the Animal"},
    .tabs = {"&General", "&Status"},
    .entries = {entry("Identity Number .:", UANIMAL::F_IDENNUMB, "@s14").need().named("iden").readOnlyWhen(
                    readOnlyIn({ChangeRecord})),
                entry("Name .:", UANIMAL::F_NAME, "@s20").named("name"),
                lookup("Gender Code .:",
                       {.table = &UCODE::def(),
                        .key = UCODE::CATEGORYSYSCODEK,
                        .codeField = UCODE::F_SYSCODE,
                        .scope = [](FileManager& f) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); },
                        .numberField = UANIMAL::F_GENDER,
                        .codeNumberField = UCODE::F_SCNUMBER,
                        .numberKey = UCODE::SCNUMBERK,
                        .descriptionField = UCODE::F_SCDESCRIP,
                        .list = &kGenders},
                       "@s3")
                    .named("gender"),
                option("Identity Format .:", UANIMAL::F_STRUCTIDNO, {{"Structured", "S"}, {"Free Format", "F"}}),
                entry("Lactation No .:", UANIMAL::F_LACTNUMB, "@n6").onTab(1).named("lact"),
                check("Active", UANIMAL::F_ACTSTATUS, "Active Breeding Sire .:").onTab(1).named("active")},
    .prime = [](DeclaredForm& f) { f.file().setFieldText(UANIMAL::F_STRUCTIDNO, "F"); },
    .ok = {[](DeclaredForm& f) {
             hooks.steps.push_back("gender");
             if (f.entry("gender")->isBlank()) return f.reject(f.entry("gender")->control(), "The Gender is Compulsory");
             return true;
           },
           [](DeclaredForm& f) {
             hooks.steps.push_back("name");
             return !f.entry("name")->isBlank() || f.ask("Leave the name blank?", f.entry("name")->control());
           }},
    .writeRelated = [](DeclaredForm&, int) { return !hooks.writeFails; },
};

// The stored record of that identity; the buffer of an open form in the same
// context keeps what it holds.
std::optional<UANIMAL::Record> stored(Context& c, const char* iden) {
  auto& a = c.access<UANIMAL>();
  a.open();
  const FileManager::Saved held = a.save();
  a.clearBuffer();
  a.rec.IDENNUMB = iden;
  const bool found = a.tryFetch(UANIMAL::IDENNUMBK) == Level::Benign;
  std::optional<UANIMAL::Record> r;
  if (found) r = a.rec;
  a.restore(held);
  a.close();
  return r;
}

}  // namespace

class FormDeclTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    hooks = {};
    c = context();
    female = addCode(*c, "GENC", "001", "Female");
    male = addCode(*c, "GENC", "002", "Male");
  }
  static void type(DeclaredForm& f, const char* name, const char* text) {
    Field* e = f.entry(name);
    ASSERT_NE(e, nullptr) << name;
    e->setText(text);
    ASSERT_TRUE(f.acceptField(*e)) << name;
  }
  std::unique_ptr<Context> c;
  int female = 0, male = 0;
};

TEST_F(FormDeclTest, EntriesAreBoundAndALookUpGivesTheNumberAndDescription) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  EXPECT_EQ(f.windowTitle(), "Add a new Animal");
  ASSERT_EQ(f.tabs()->count(), 2);
  EXPECT_EQ(f.tabs()->tabText(1), "&Status");
  type(f, "iden", "ZA000001");
  type(f, "name", "Bella");
  type(f, "gender", "002");
  EXPECT_EQ(f.entry("gender")->description()->text(), "Male");
  type(f, "lact", "3");
  ASSERT_TRUE(f.ok());
  auto r = stored(*c, "ZA000001");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->NAME.str(), "Bella");
  EXPECT_EQ(r->GENDER, male);
  EXPECT_EQ(r->LACTNUMB, 3);
  EXPECT_EQ(r->STRUCTIDNO.str(), "F");  // the declared first value
}

TEST_F(FormDeclTest, AnUnknownCodeOpensTheDeclaredSelectionList) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  QString title;
  whenOpen<SelectList>([&](SelectList& l) {
    title = l.windowTitle();
    l.setCurrentRow(0);
    l.select();
  });
  f.entry("gender")->setText("XYZ");
  f.acceptField(*f.entry("gender"));
  EXPECT_EQ(title, "Select a Gender");
  EXPECT_EQ(f.entry("gender")->text().trimmed(), "001");
  EXPECT_EQ(f.entry("gender")->description()->text(), "Female");
  f.cancel();
}

TEST_F(FormDeclTest, TheOkSequenceRunsInOrderAndEachCheckOrQuestionMayRefuse) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  type(f, "iden", "ZA000002");
  // The first check refuses: the second does not run, nothing is written.
  EXPECT_FALSE(f.ok());
  EXPECT_EQ(hooks.steps, (std::vector<std::string>{"gender"}));
  EXPECT_EQ(lastText(), "The Gender is Compulsory");
  EXPECT_FALSE(stored(*c, "ZA000002"));
  f.cancel();
  // The second asks; its No refuses.
  c->globalRequest = InsertRecord;
  DeclaredForm h(*c, kAnimalForm);
  ASSERT_TRUE(openActive(h));
  type(h, "iden", "ZA000002");
  type(h, "gender", "001");
  recorder->queueAnswer(2);
  hooks.steps.clear();
  EXPECT_FALSE(h.ok()) << shown();
  EXPECT_EQ(hooks.steps, (std::vector<std::string>{"gender", "name"}));
  EXPECT_FALSE(stored(*c, "ZA000002"));
}

// A refused OK leaves the form as it was: a look-up filled in afterwards
// (typed, or chosen from its list) lets a later OK of the same form pass
// every field rule, the option group's too, and write the record. (The
// stored record is read in between: stored() keeps the form's buffer.)
TEST_F(FormDeclTest, AFormRefusedByACheckAcceptsTheLookUpAndOkAgain) {
  struct Case {
    const char* iden;
    const char* gender;  // an unknown code opens the list (its second row)
    bool refuseQuestion;
  };
  for (const Case& k : {Case{"ZA000004", "002", false}, Case{"ZA000005", "XYZ", true}}) {
    SCOPED_TRACE(k.iden);
    c->globalRequest = InsertRecord;
    DeclaredForm f(*c, kAnimalForm);
    ASSERT_TRUE(openActive(f));
    type(f, "iden", k.iden);
    f.okButton()->click();
    EXPECT_EQ(lastText(), "The Gender is Compulsory");
    EXPECT_FALSE(stored(*c, k.iden));
    if (k.refuseQuestion)
      whenOpen<SelectList>([&](SelectList& l) {
        l.setCurrentRow(1);
        l.select();
      });
    f.entry("gender")->setText(k.gender);
    ASSERT_TRUE(f.acceptField(*f.entry("gender")));
    if (k.refuseQuestion) {
      recorder->queueAnswer(2);  // No: the name is to be typed
      EXPECT_FALSE(f.ok());
    }
    recorder->queueAnswer(1);  // Yes: the name stays blank
    EXPECT_TRUE(f.ok()) << shown();
    EXPECT_EQ(lastText(), "Leave the name blank?");
    auto r = stored(*c, k.iden);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GENDER, male);
    EXPECT_EQ(r->STRUCTIDNO.str(), "F");
  }
}

TEST_F(FormDeclTest, OkWritesInOneTransactionThatARefusalRollsBack) {
  c->globalRequest = InsertRecord;
  DeclaredForm f(*c, kAnimalForm);
  ASSERT_TRUE(openActive(f));
  type(f, "iden", "ZA000003");
  type(f, "name", "Clara");
  type(f, "gender", "001");
  hooks.writeFails = true;
  EXPECT_FALSE(f.ok());
  EXPECT_TRUE(f.isOpen());
  EXPECT_FALSE(stored(*c, "ZA000003"));
  hooks.writeFails = false;
  EXPECT_TRUE(f.ok());
  EXPECT_TRUE(stored(*c, "ZA000003"));
}

TEST_F(FormDeclTest, ViewIsReadOnlyAndChangeKeepsTheEntriesDeclaredReadOnly) {
  addAnimal(*c, "ZA000004", "Daisy");
  for (int request : {ViewRecord, ChangeRecord, InsertRecord}) {
    SCOPED_TRACE(request);
    auto& a = c->access<UANIMAL>();
    a.open();
    a.clearBuffer();
    if (request != InsertRecord) {
      a.rec.IDENNUMB = "ZA000004";
      ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
    }
    c->globalRequest = request;
    DeclaredForm f(*c, kAnimalForm);
    ASSERT_TRUE(openActive(f));
    EXPECT_EQ(f.entry("iden")->readOnly(), request != InsertRecord);
    EXPECT_EQ(f.entry("name")->readOnly(), request == ViewRecord);
    EXPECT_EQ(f.entry("lact")->readOnly(), request == ViewRecord);
    if (request != InsertRecord) EXPECT_EQ(f.entry("name")->text().trimmed(), "Daisy");
    f.cancel();
    a.close();
  }
}

TEST_F(FormDeclTest, ABrowseOpensItsDeclaredFormForInsertAndChange) {
  static const BrowseDecl kAnimals{
      .procedure = "BrwAnimalDecl",
      .table = &UANIMAL::def(),
      .title = "Browse the Animals",
      .tabs = {{"Identity", UANIMAL::IDENNUMBK, Locator::Incremental, UANIMAL::F_IDENNUMB}},
      .columns = {{"Identity", UANIMAL::F_IDENNUMB, "@s14"}, {"Name", UANIMAL::F_NAME, "@s20"}},
      .form = &kAnimalForm,
  };
  addAnimal(*c, "ZA000005", "Erna", 1, female);
  Browse b(*c, kAnimals.procedure, *kAnimals.table);
  declare(b, kAnimals);
  ASSERT_TRUE(openActive(b));
  QWidget* parent = nullptr;
  QString title;
  whenOpen<DeclaredForm>([&](DeclaredForm& f) {
    parent = f.parentWidget();
    title = f.windowTitle();
    f.entry("name")->setText("Erna Two");
    f.ok();
  });
  b.changeButton()->click();
  EXPECT_EQ(parent, &b);
  EXPECT_EQ(title, "Edit the Animal");
  EXPECT_EQ(stored(*c, "ZA000005")->NAME.str(), "Erna Two");
  b.finish(RequestCancelled);
}
