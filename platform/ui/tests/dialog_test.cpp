// Filter and option dialogs over the caller's values, and read-only views.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

namespace {

// The caller's filter values.
struct Filter {
  std::uint8_t herdOn = 0;
  std::uint16_t herd = 0;
  std::uint8_t genderOn = 0;
  std::uint16_t gender = 0;
};

class SelFilters : public Dialog {
 public:
  SelFilters(Context& c, Filter& caller) : Dialog(c, "SelAnimalFilters"), caller_(caller), work_(caller) {
    setWindowTitle("Select Master Animal Record Filters");
    okButton()->setText("&Filter");
    setRequiredMessage(false);
    herdOn = &addCheck(" Herd Number", Binding::var(work_.herdOn));
    herd = &addEntry("Herd .:", Binding::var(work_.herd), "@n6");
    genderOn = &addCheck(" Gender", Binding::var(work_.genderOn));
    LookupSpec g;
    g.table = &UCODE::def();
    g.key = UCODE::CATEGORYSYSCODEK;
    g.codeField = UCODE::F_SYSCODE;
    g.scope = [](FileManager& f) { f.setFieldText(UCODE::F_CATEGORY, "GENC"); };
    g.number = Binding::var(work_.gender);
    g.numberField = UCODE::F_SCNUMBER;
    g.numberKey = UCODE::SCNUMBERK;
    g.descriptionField = UCODE::F_SCDESCRIP;
    gender = &addLookup("Gender .:", Binding::var(code_), g, "@s3");
    erase = addButton("Erase Filter Settings", "Clear the all the Filter settings", [this] {
      work_ = Filter{};
      code_ = "";
      displayAll(true);
    });
    herdOn->onAccept([this] {
      herd->setRequired(work_.herdOn != 0);
      return true;
    });
    // A ticked category needs its value.
    addOkStep([this] {
      if (work_.genderOn && work_.gender == 0) {
        select(*gender);
        return false;
      }
      return true;
    });
  }
  Field* herdOn = nullptr;
  Field* herd = nullptr;
  Field* genderOn = nullptr;
  Field* gender = nullptr;
  QPushButton* erase = nullptr;

 protected:
  void apply() override { caller_ = work_; }

 private:
  Filter& caller_;
  Filter work_;
  String<3> code_;
};

class ViewAnimal : public View {
 public:
  explicit ViewAnimal(Context& c) : View(c, "ViewMasterRecords") {
    setWindowTitle("View Master Animal Record");
    auto& a = c.access<UANIMAL>();
    addEntry("Identity Number .:", Binding::field(a, UANIMAL::F_IDENNUMB), "@s14");
    addEntry("Name .:", Binding::field(a, UANIMAL::F_NAME), "@s20");
    addDisplay("Birth Date .:", Binding::field(a, UANIMAL::F_BRTDATE), "@d06B");
  }
};

}  // namespace

class DialogTest : public UiTest {};

TEST_F(DialogTest, FilterDialogWritesBackOnlyWhenAccepted) {
  auto c = context();
  const int female = addCode(*c, "GENC", "001", "Female");
  Filter caller;
  caller.genderOn = 1;
  caller.gender = static_cast<std::uint16_t>(female);
  {
    SelFilters d(*c, caller);
    ASSERT_TRUE(openActive(d));
    EXPECT_EQ(d.okButton()->text(), "&Filter");
    // The stored number shows its code and description.
    EXPECT_EQ(d.gender->text(), "001");
    EXPECT_EQ(d.gender->description()->text(), "Female");
    d.herdOn->check()->click();
    EXPECT_TRUE(d.herd->required());
    // A required entry left empty gets the focus, without a message.
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(recorder->count(), 0u);
    EXPECT_EQ(QApplication::focusWidget(), d.herd->control());
    d.herd->setText("12");
    EXPECT_TRUE(d.ok());
    EXPECT_TRUE(d.accepted());
  }
  EXPECT_EQ(caller.herdOn, 1);
  EXPECT_EQ(caller.herd, 12);
  EXPECT_EQ(caller.gender, female);

  // Erase, then Cancel: the caller's values are untouched.
  {
    SelFilters d(*c, caller);
    ASSERT_TRUE(openActive(d));
    d.erase->click();
    EXPECT_FALSE(d.herdOn->check()->isChecked());
    EXPECT_TRUE(d.gender->text().isEmpty());
    d.cancel();
    EXPECT_EQ(c->globalResponse, RequestCancelled);
  }
  EXPECT_EQ(caller.herd, 12);

  // A ticked category without its value: OK moves the focus there.
  {
    SelFilters d(*c, caller);
    ASSERT_TRUE(openActive(d));
    d.gender->setText("");
    EXPECT_TRUE(d.acceptField(*d.gender));  // blank and not required: no value
    EXPECT_FALSE(d.ok());
    EXPECT_EQ(QApplication::focusWidget(), d.gender->control());
    d.cancel();
  }
}

TEST_F(DialogTest, ViewShowsTheRecordReadOnly) {
  auto c = context();
  addAnimal(*c, "ZA000501", "BELLA");
  auto& a = c->access<UANIMAL>();
  a.open();
  a.rec.IDENNUMB = "ZA000501";
  ASSERT_EQ(a.tryFetch(UANIMAL::IDENNUMBK), Level::Benign);
  a.rec.BRTDATE = dateFromYmd(2019, 3, 1);
  ViewAnimal v(*c);
  ASSERT_TRUE(openActive(v));
  for (auto& f : v.fields()) {
    EXPECT_TRUE(f->readOnly());
    EXPECT_EQ(f->edit()->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(v.fields()[1]->text(), "BELLA");
  EXPECT_EQ(v.fields()[2]->text(), "01/03/2019");
  v.closeButton()->click();
  EXPECT_EQ(c->globalResponse, RequestCompleted);
  a.close();
}
