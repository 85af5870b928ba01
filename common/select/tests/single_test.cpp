// The single-selection lists over fixture tables: each kind of list returns
// the record the user chose, in the scope it was called with.
#include <QPlainTextEdit>
#include <QTest>

#include "common/select/herdselect.h"
#include "common/select/singleselect.h"
#include "core/library.h"
#include "login/procedures.h"
#include "selecttest.h"
#include "tables/ADATA01C.h"
#include "tables/ADCSS01A.h"
#include "tables/ADCSS01B.h"
#include "tables/ADCSS02A.h"
#include "tables/ADREP01A.h"
#include "tables/ADREP02A.h"
#include "tables/GDSCDE02.h"
#include "tables/GDATA06A.h"
#include "tables/GDATA07A.h"
#include "tables/GUSER02A.h"
#include "tables/GUSER02B.h"
#include "tables/GUSER03A.h"
#include "tables/GUSER05A.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"
#include "tables/HDATA01B.h"
#include "ui/settings.h"

namespace kvr::common::testing {
namespace {

using kvr::db::GDATA01A;

class SingleSelectTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    seedReference();
    userCode(11, "WIA", "A01", "Camp one");
    userCode(12, "WIA", "B02", "Camp two");
    userCode(21, "BLK", "X01", "Kicks");
    productionGroup(1, "PG-A", "Milkers", 2);
    productionGroup(2, "PG-B", "Dry cows", 0);
    productionGroup(3, "PG-C", "Fresh", 3);
    // Health activities of two categories, one with a treatment group.
    systemCode(40, "AHAC", "000", "FER", "Fertility");
    systemCode(41, "AHAC", "000", "INO", "Inoculation");
    systemCode(50, "TRTG", "000", "T01", "Antibiotics");
    auto activity = [&](std::uint32_t n, std::uint16_t cat, const char* code, const char* desc, std::uint16_t treat,
                        const char* units, const char* remarks) {
      auto& fm = ctx->access<db::GUSER02A>();
      ASSERT_EQ(fm.open(), Level::Benign);
      fm.primeRecord();
      fm.rec.AHNUMBER = n;
      fm.rec.AHACODE = cat;
      fm.rec.ACTCODE = code;
      fm.rec.ACTDESC = desc;
      fm.rec.TREATGROUP = treat;
      fm.rec.REPUNITS = units;
      fm.rec.REPCATEG = "N";
      fm.rec.AGEUNIT = "N";
      fm.rec.SPECIES = 0;
      fm.setMemo(0, remarks);
      EXPECT_EQ(fm.tryInsert(), Level::Benign) << fm.errorText();
      fm.close();
    };
    activity(1, 40, "F01", "Flush", 50, "D", "Watch the cow");
    activity(2, 40, "F02", "Check", 0, "S", "");
    activity(3, 41, "I01", "Vaccine", 0, "Y", "");
    // Send definitions of two groups.
    put<db::GDATA07A>([](db::GDATA07A::Record& r) {
      r.DICTNUMB = 1;
      r.DICTCODE = "D";
    });
    auto send = [&](std::uint32_t n, const char* group, const char* name, const char* ver) {
      put<db::GDATA06A>([&](db::GDATA06A::Record& r) {
        r.SENDNUMB = n;
        r.SENDGROUP = group;
        r.SENDNAME = name;
        r.SENDVER = ver;
        r.DICTNUMB = 1;
      });
    };
    send(1, "MILK_MACHINE", "Parlour", "1.0");
    send(2, "REGIS_AUTH", "Registry", "2.0");
    send(3, "MILK_MACHINE", "Robot", "3.1");
    herdBreed(1, 1, "HST", [](auto& r) { r.REGSTATUS = "R"; });
    herdBreed(2, 1, "JSE", [](auto& r) { r.REGSTATUS = "G"; });
    herdBreed(3, 2, "HST", [](auto&) {});
    auto family = [&](std::uint32_t n, std::uint16_t herdNo, const char* name) {
      put<db::ADATA01C>([&](db::ADATA01C::Record& r) {
        r.CFAMNUMB = n;
        r.HRDNUMB = herdNo;
        r.FAMILY = name;
      });
    };
    family(1, 1, "Bella");
    family(2, 1, "Daisy");
    family(3, 2, "Other");
    animal(1, [](auto&) {});
    animal(2, [](auto& r) { r.GENDER = 2; });
    animal(3, [](auto& r) { r.GENDER = 2; });
    // Matings: three of lactation 2 of animal 1, one of another lactation and
    // one of another animal.
    auto mating = [&](std::uint32_t n, std::uint32_t animalNo, std::uint16_t lact, kvr::Date mat, int pd) {
      put<db::ADREP02A>([&](db::ADREP02A::Record& r) {
        r.OESNUMB = n;
        r.ANIMNUMB = animalNo;
        r.LACTNUMB = lact;
        r.MATDATE = mat;
        r.OESDATE = mat - 20;
        r.PDRESULT = static_cast<std::uint8_t>(pd);
        r.SIRENUMB = 2;
      });
    };
    mating(1, 1, 2, day(2024, 1, 10), 0);
    mating(2, 1, 2, day(2024, 2, 15), 1);
    mating(3, 1, 2, day(2023, 12, 1), 2);
    mating(4, 1, 1, day(2023, 3, 1), 1);
    mating(5, 3, 2, day(2024, 3, 1), 1);
    auto calving = [&](std::uint32_t n, std::uint32_t dam, std::uint16_t lact, kvr::Date when) {
      put<db::ADREP01A>([&](db::ADREP01A::Record& r) {
        r.BNOTNUMB = n;
        r.ANIMNUMB = dam;
        r.LACTNUMB = lact;
        r.CALFDATE = when;
        r.PROGIDEN = "CALF" + std::to_string(n);
        r.GENDER = 1;
        r.STRUCTIDNO = "F";
        r.BNOTTYPE = "N";
        r.BNOTFLAG = "U";
      });
    };
    calving(1, 1, 2, day(2024, 3, 5));
    calving(2, 1, 1, day(2023, 3, 1));
    calving(3, 3, 1, day(2022, 1, 1));
    // Semen of sires 2 and 3.
    put<db::GUSER03A>([](db::GUSER03A::Record& r) {
      r.AGTNUMB = 1;
      r.SEMAGENT = "AG1";
    });
    for (std::uint32_t sire : {2u, 3u}) {
      put<db::ADCSS01A>([&](db::ADCSS01A::Record& r) {
        r.ANIMNUMB = sire;
        r.STRAWIDEN = "S-" + std::to_string(sire);
        r.STRAWCOLOUR = "Red";
        r.SEMSTOCK.set(*Dec::parse("12.5"));
      });
      put<db::ADCSS02A>([&](db::ADCSS02A::Record& r) {
        r.ANIMNUMB = sire;
        r.AGTNUMB = 1;
        r.SEMAVAIL = 1;
      });
    }
    auto straws = [&](std::uint32_t n, std::uint32_t sire, const char* flask, const char* canister) {
      put<db::ADCSS01B>([&](db::ADCSS01B::Record& r) {
        r.STKNUMB = n;
        r.ANIMNUMB = sire;
        r.FLASK = flask;
        r.CANISTER = canister;
      });
    };
    straws(1, 2, "F1", "C1");
    straws(2, 2, "F2", "C9");
    straws(3, 3, "F7", "C1");
    // Operators and their responsibilities (entered out of code order).
    systemCode(60, "RESC", "000", "ZZZ", "Zeta duty");
    systemCode(61, "RESC", "000", "AAA", "Alpha duty");
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = 1;
      r.HOPRIDEN = "OP1";
      r.HOPRNAME = "Ann";
    });
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = 2;
      r.HOPRIDEN = "OP2";
      r.HOPRNAME = "Ben";
    });
    for (std::uint16_t resp : {60, 61})
      put<db::GUSER06B>([&](db::GUSER06B::Record& r) {
        r.HOPRNUMB = 1;
        r.RESPCODE = resp;
      });
  }
};

// One list of each kind: what it shows, and the record it hands back for the
// row the user moved to.
struct ListCase {
  const char* name;
  std::function<std::int64_t(Context&)> call;  // the chosen record's key, -1 when none
  QString title;
  int rows;
  int down;  // rows moved down before Enter
  std::int64_t expected;
  std::function<void(ui::SelectList&)> check = {};
};

TEST_F(SingleSelectTest, EachKindOfListReturnsTheChosenRecord) {
  auto key = [](auto r, auto f) -> std::int64_t { return r ? static_cast<std::int64_t>(f(*r)) : -1; };
  const std::vector<ListCase> cases = {
      {"breeds", [&](Context& c) { return key(SelBreedCode(c), [](auto& r) { return r.BRDCODE == "JSE"; }); },
       "Select a Breed Code record", 3, 2, 1},
      {"gender codes common to all breeds",
       [&](Context& c) { return key(SelSystemCode(c, "GENC", "000"), [](auto& r) { return r.SCNUMBER; }); },
       "Gender Codes", 3, 2, 3},
      {"where-is-animal codes",
       [&](Context& c) { return key(SelUserCode(c, "WIA "), [](auto& r) { return r.UCNUMBER; }); },
       "Select a Where-is-Animal Code", 2, 1, 12},
      {"production groups", [&](Context& c) { return key(SelProductionGroup(c), [](auto& r) { return r.GROUPNUMB; }); },
       "Select a Production Group record", 3, 2, 3},
      {"health activities of a category",
       [&](Context& c) { return key(SelHealthActivity(c, "FER"), [](auto& r) { return r.AHNUMBER; }); },
       "Select an Animal Health Activity", 2, 0, 1,
       [](ui::SelectList& s) {
         auto& w = static_cast<SelHealthActivityWindow&>(s);
         EXPECT_EQ(w.remarks()->toPlainText(), "Watch the cow");
         EXPECT_EQ(s.model().data(s.model().index(0, 3), Qt::DisplayRole).toString(), "Antibiotics");
         EXPECT_EQ(s.model().data(s.model().index(0, 0), Qt::DisplayRole).toString(), "FER");
       }},
      {"equipment of a send group",
       [&](Context& c) { return key(SelAccessaryEquipment(c, "MILK_MACHINE"), [](auto& r) { return r.SENDNUMB; }); },
       "Select External Accessary Equipment", 2, 1, 3},
      {"herds, with the highlighted herd's breeds",
       [&](Context& c) {
         auto h = SelHerd(c);
         // The second list's highlighted row is in its buffer too.
         EXPECT_EQ(c.access<db::HDATA01B>().rec.BRDNUMB, 3u);
         return key(h, [](auto& r) { return r.HRDNUMB; });
       },
       "Select Herd/Breed record", 2, 1, 2,
       [](ui::SelectList& s) {
         auto& w = static_cast<ui::LinkedSelectList&>(s);
         EXPECT_EQ(w.detail().rows(), 2);
         QTest::keyClick(&s.list(), Qt::Key_Down);
         EXPECT_EQ(w.detail().rows(), 1);
         EXPECT_EQ(w.detail().text(0, 1), "Breed HST");
         QTest::keyClick(&s.list(), Qt::Key_Up);
       }},
      {"a herd without breeds: an empty second list",
       [&](Context& c) {
         herdNamed(3, "East");
         return key(SelHerd(c), [](auto& r) { return r.HRDNUMB; });
       },
       "Select Herd/Breed record", 3, 2, 3,
       [](ui::SelectList& s) {
         auto& w = static_cast<ui::LinkedSelectList&>(s);
         QTest::keyClick(&s.list(), Qt::Key_End);
         EXPECT_EQ(w.detail().rows(), 0);
         QTest::keyClick(&s.list(), Qt::Key_Home);
       }},
      {"operators, with the responsibilities in code order",
       [&](Context& c) { return key(SelHerdOperator(c), [](auto& r) { return r.HOPRNUMB; }); },
       "Select a Herd Operator record", 2, 0, 1,
       [](ui::SelectList& s) {
         auto& w = static_cast<ui::LinkedSelectList&>(s);
         ASSERT_EQ(w.detail().rows(), 2);
         EXPECT_EQ(w.detail().text(0, 0), "AAA");
         EXPECT_EQ(w.detail().text(1, 0), "ZZZ");
       }},
      {"breeds of a herd", [&](Context& c) { return key(SelHerdBreed(c, 1), [](auto& r) { return r.BRDNUMB; }); },
       "Select Breed in the Herd", 2, 1, 2},
      {"cow families of a herd",
       [&](Context& c) { return key(SelCowFamily(c, 1), [](auto& r) { return r.CFAMNUMB; }); },
       "Browse the Cow Family records", 2, 1, 2},
      {"matings of a lactation, the latest first",
       [&](Context& c) { return key(SelMating(c, 1, 2), [](auto& r) { return r.OESNUMB; }); }, "Select a Mating Record",
       3, 0, 2,
       [](ui::SelectList& s) {
         const int pd = static_cast<SelMatingWindow&>(s).pdColumn();
         // Results 1, 0 and 2, the latest mating first.
         EXPECT_EQ(s.model().row(0).icons[pd], "~Ok2.Ico");
         EXPECT_EQ(s.model().row(1).icons[pd], "~CancButt.Ico");
         EXPECT_EQ(s.model().row(2).icons[pd], "");
         EXPECT_FALSE(s.model().data(s.model().index(0, pd), Qt::DecorationRole).isNull());
         // The mating date as day/month/year; a time of 0 is blank.
         EXPECT_EQ(s.model().data(s.model().index(0, 5), Qt::DisplayRole).toString(), "15/02/2024");
         EXPECT_EQ(s.model().data(s.model().index(0, 6), Qt::DisplayRole).toString(), "");
         // Typing the animal's number stays within the lactation's rows.
         QTest::keyClick(&s.list(), Qt::Key_1);
         EXPECT_EQ(s.model().rows(), 3);
         QTest::keyClick(&s.list(), Qt::Key_Home);
       }},
      {"calvings of an animal, the earliest first",
       [&](Context& c) { return key(SelCalving(c, 1), [](auto& r) { return r.BNOTNUMB; }); }, "Select a Calving Record",
       2, 0, 2},
      {"flasks and canisters of a sire",
       [&](Context& c) { return key(SelFlaskCanister(c, 2), [](auto& r) { return r.STKNUMB; }); },
       "Select a Flask & Canister Record", 2, 1, 2,
       [](ui::SelectList& s) {
         auto& w = static_cast<SelFlaskCanisterWindow&>(s);
         EXPECT_EQ(w.sireIdentity()->text(), "ID2");
         EXPECT_EQ(w.strawIdentity()->text(), "S-2");
         EXPECT_EQ(w.strawColour()->text(), "Red");
         EXPECT_EQ(w.totalStock()->text(), "12.5");
       }},
      {"semen supply of a sire",
       [&](Context& c) { return key(SelSemenSupplier(c, 3), [](auto& r) { return r.ANIMNUMB; }); },
       "Select a Semen Supplier", 1, 0, 3},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    whenOpen<ui::SelectList>([&](ui::SelectList& s) {
      EXPECT_EQ(s.windowTitle(), c.title);
      EXPECT_EQ(s.model().rows(), c.rows);
      EXPECT_EQ(s.currentRow(), 0);
      EXPECT_TRUE(s.selectButton()->isEnabled());
      if (c.check) c.check(s);
      for (int i = 0; i < c.down; ++i) QTest::keyClick(&s.list(), Qt::Key_Down);
      QTest::keyClick(&s.list(), Qt::Key_Return);
    });
    EXPECT_EQ(c.call(*ctx), c.expected);
    EXPECT_EQ(ctx->globalResponse, ui::RequestCompleted);
    EXPECT_EQ(ctx->globalRequest, 0);
  }
  EXPECT_TRUE(halts.empty());
}

TEST_F(SingleSelectTest, TheChosenRecordStaysInTheCallersBufferAndCancelLeavesNothing) {
  // A caller primes the buffer with the code it holds: the list still opens
  // at its first row.
  auto& codes = ctx->access<db::GDATA02A>();
  codes.rec.CATEGORY = "GENC";
  codes.rec.BRDCODE = "000";
  codes.rec.SYSCODE = "003";
  whenOpen<ui::SelectList>([](ui::SelectList& s) {
    EXPECT_EQ(s.currentRow(), 0);
    EXPECT_EQ(s.model().data(s.model().index(0, 0), Qt::DisplayRole).toString(), "001");
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  auto code = SelSystemCode(*ctx, "GENC", "000");
  ASSERT_TRUE(code);
  EXPECT_EQ(ctx->access<db::GDATA02A>().rec.SCNUMBER, 2);
  EXPECT_EQ(ctx->access<db::GDATA02A>().rec.SCDESCRIP, "Male");

  whenOpen<ui::SelectList>([](ui::SelectList& s) { QTest::keyClick(&s.list(), Qt::Key_Escape); });
  EXPECT_FALSE(SelSystemCode(*ctx, "GENC", "000"));
  EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
}

TEST_F(SingleSelectTest, AListStartedByNameOpensModallyInTheScopeOfItsArgumentsAndLeavesNoWindow) {
  ASSERT_TRUE(kvr::lib::kvr02().init(nullptr, nullptr));
  auto entry = kvr::procedures().find("SelSystemCode");
  ASSERT_TRUE(entry && entry->start);
  kvr::ProcedureCall call;
  call.args = {"GENC", "000"};
  bool modal = false;
  whenOpen<ui::SelectList>([&](ui::SelectList& s) {
    modal = s.isModal();
    EXPECT_EQ(s.model().rowCount(), 3);
    QTest::keyClick(&s.list(), Qt::Key_Down);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  EXPECT_EQ(entry->start(*ctx, call), nullptr);
  EXPECT_TRUE(modal);
  // The chosen record stays in the buffers of the context it was started in.
  EXPECT_EQ(ctx->globalResponse, ui::RequestCompleted);
  EXPECT_EQ(ctx->access<db::GDATA02A>().rec.SCNUMBER, 2);

  // A list whose scope is a number reads it from the text argument: herd 2
  // has one breed.
  call.args = {"2"};
  whenOpen<ui::SelectList>([](ui::SelectList& s) {
    EXPECT_EQ(s.model().rowCount(), 1);
    QTest::keyClick(&s.list(), Qt::Key_Return);
  });
  EXPECT_EQ(kvr::procedures().find("SelHerdBreed")->start(*ctx, call), nullptr);
  EXPECT_EQ(ctx->access<db::HDATA01B>().rec.BRDNUMB, 3u);

  whenOpen<ui::SelectList>([](ui::SelectList& s) { QTest::keyClick(&s.list(), Qt::Key_Escape); });
  EXPECT_EQ(kvr::procedures().find("SelHerdBreed")->start(*ctx, call), nullptr);
  EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
  kvr::lib::kvr02().kill();
  EXPECT_FALSE(kvr::procedures().has("SelSystemCode"));
}

TEST_F(SingleSelectTest, AnEmptyScopeShowsAnEmptyListThatCannotBeChosenFrom) {
  // Sire 4 has a stock header but no straws.
  animal(4, [](auto& r) { r.GENDER = 2; });
  put<db::ADCSS01A>([](db::ADCSS01A::Record& r) { r.ANIMNUMB = 4; });
  const std::vector<std::pair<const char*, std::function<bool(Context&)>>> cases = {
      {"a category nobody uses", [](Context& c) { return SelSystemCode(c, "ZZZZ", "000").has_value(); }},
      {"an unknown user-code category", [](Context& c) { return SelUserCode(c, "XY").has_value(); }},
      {"herd 0's families", [](Context& c) { return SelCowFamily(c, 0).has_value(); }},
      {"a sire without supplies", [](Context& c) { return SelSemenSupplier(c, 4).has_value(); }},
      {"a sire without straws", [](Context& c) { return SelFlaskCanister(c, 4).has_value(); }},
      {"a blank send group", [](Context& c) { return SelAccessaryEquipment(c, "").has_value(); }},
      {"herd 0", [](Context& c) { return SelHerdBreed(c, 0).has_value(); }},
      {"a lactation without matings", [](Context& c) { return SelMating(c, 1, 7).has_value(); }},
      {"an animal that never calved", [](Context& c) { return SelCalving(c, 2).has_value(); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    whenOpen<ui::SelectList>([](ui::SelectList& s) {
      EXPECT_EQ(s.model().rows(), 0);
      EXPECT_FALSE(s.selectButton()->isEnabled());
      QTest::keyClick(&s.list(), Qt::Key_Return);  // nothing happens
      EXPECT_TRUE(s.isOpen());
      s.cancelButton()->click();
    });
    EXPECT_FALSE(call(*ctx));
    EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
  }
}

TEST_F(SingleSelectTest, ListTitlesFollowTheCategory) {
  const std::vector<std::pair<const char*, const char*>> userTitles = {
      {"ATT", "Select a User Attention Code"},
      {"WIA ", "Select a Where-is-Animal Code"},
      {"OVA", "Select an Ovary Status Code"},
      {"XY", "Unknown User Code Category: XY"},
  };
  for (const auto& [category, title] : userTitles)
    EXPECT_EQ(ui::SelectList(*ctx, decl::SelUserCode, {category}).windowTitle(), title) << category;
  EXPECT_EQ(ui::SelectList(*ctx, decl::SelSystemCode, {"ATTC", "000"}).windowTitle(), "System Attention Codes");
  EXPECT_EQ(ui::SelectList(*ctx, decl::SelSystemCode, {"QQQQ", "000"}).windowTitle(), "Unrecognisable Catagory");
}

TEST_F(SingleSelectTest, AHealthCategoryThatDoesNotExistIsReportedAndOpensNoList) {
  // A blank category, one that is not a system code, and one of a single
  // breed (the categories are those common to all breeds).
  systemCode(42, "AHAC", "HST", "VAC", "Vaccines of one breed");
  for (const char* category : {"XXX", "", "VAC"}) {
    SCOPED_TRACE(category);
    halts.clear();
    EXPECT_FALSE(SelHealthActivity(*ctx, category));
    EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
    ASSERT_EQ(halts.size(), 1u);
    EXPECT_EQ(halts[0].procedure, "SelHealthActivity");
    EXPECT_EQ(halts[0].number, 1);
    EXPECT_TRUE(halts[0].operationOnly);
  }
  bool told = false;
  for (const auto& m : shown())
    told = told || m.text.find("Unable to Read Animal Health Category record") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(SingleSelectTest, AMissingReferenceRecordEndsOnlyTheListAndSaysSo) {
  // With the halt messages shown as the program shows them: the missing
  // category ends the list, the operator is told that the operation (not
  // the program) ended, and the next list opens as usual.
  kvr::common::setHaltHook([this](const HaltRequest& r) {
    halts.push_back(r);
    showHaltMessage(kvr::globalErrors(), r);
  });
  recorder->clear();
  EXPECT_FALSE(SelHealthActivity(*ctx, "XXX"));
  EXPECT_EQ(ctx->globalResponse, ui::RequestCancelled);
  const auto messages = shown();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, "Fatal Data Access Error...");
  EXPECT_NE(messages[0].text.find("Unable to Read Animal Health Category record"), std::string::npos);
  EXPECT_EQ(messages[1].title, "Operation Ended...");
  EXPECT_EQ(messages[1].text.rfind("The operation was Ended; the program goes on.", 0), 0u);
  for (const auto& m : messages) EXPECT_EQ(m.text.find("Terminated"), std::string::npos) << m.text;
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && dynamic_cast<SelHealthActivityWindow*>(w)) << "the list stays open";

  whenOpen<SelHealthActivityWindow>([](SelHealthActivityWindow& s) { s.cancelButton()->click(); });
  EXPECT_FALSE(SelHealthActivity(*ctx, "FER"));
  EXPECT_EQ(shown().size(), 2u);
}

TEST_F(SingleSelectTest, TheRemarksFollowTheHighlightedActivity) {
  SelHealthActivityWindow w(*ctx, "FER");
  ctx->globalRequest = ui::SelectRecord;
  ASSERT_TRUE(show(w));
  EXPECT_EQ(w.remarks()->toPlainText(), "Watch the cow");
  QTest::keyClick(&w.list(), Qt::Key_Down);
  EXPECT_EQ(w.remarks()->toPlainText(), "");
  // The list's buffers hold the highlighted row; the focus stays in the list.
  EXPECT_EQ(ctx->access<db::GUSER02A>().rec.ACTCODE, "F02");
  EXPECT_TRUE(w.list().hasFocus());
  QTest::keyClick(&w.list(), Qt::Key_Up);
  EXPECT_EQ(w.remarks()->toPlainText(), "Watch the cow");
  EXPECT_EQ(ctx->access<db::GDSCDE02>().rec.SCDESCRIP, "Antibiotics");
  w.finish(ui::RequestCancelled);
}

TEST_F(SingleSelectTest, ListsShowTheirScopeInTheOrderOfTheTabAndLocateAsItSays) {
  userCode(13, "WIA", "C03", "Alpha camp");
  put<db::GUSER05A>([](db::GUSER05A::Record& r) {
    r.SELNUMB = 1;
    r.SELLERCODE = "S1";
    r.SELLERNAME = "Abcdefghij Klmnopqrst Uvwxyzabcd Efghijkl";
  });
  // The user codes: both tabs in code order.
  {
    ui::SelectList w(*ctx, decl::SelUserCode, {"WIA"});
    ctx->globalRequest = ui::SelectRecord;
    ASSERT_TRUE(show(w));
    for (int tab : {0, 1}) {
      w.selectTab(tab);
      QStringList codes;
      for (int r = 0; r < w.model().rows(); ++r)
        codes << w.model().data(w.model().index(r, 0), Qt::DisplayRole).toString();
      EXPECT_EQ(codes, QStringList({"A01", "B02", "C03"})) << tab;
    }
    w.finish(ui::RequestCancelled);
  }
  // The system codes: typing searches the category, not the code.
  {
    ui::SelectList w(*ctx, decl::SelSystemCode, {"GENC", "000"});
    ctx->globalRequest = ui::SelectRecord;
    ASSERT_TRUE(show(w));
    QTest::keyClicks(&w.list(), "003");
    EXPECT_EQ(w.model().data(w.model().index(w.currentRow(), 0), Qt::DisplayRole).toString(), "001");
    w.finish(ui::RequestCancelled);
  }
  // The seller's name: its first 30 characters.
  {
    ui::SelectList w(*ctx, decl::SelSeller);
    ctx->globalRequest = ui::SelectRecord;
    ASSERT_TRUE(show(w));
    EXPECT_EQ(w.model().data(w.model().index(0, 1), Qt::DisplayRole).toString(), "Abcdefghij Klmnopqrst Uvwxyzab");
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(SingleSelectTest, AHeadingSortOnTheMatingsGivesTheTypedKeysToTheSortedColumn) {
  struct Case {
    const char* what;
    bool sorted;  // by the pregnancy result
    Qt::Key key;
    std::uint32_t mating;  // highlighted
  };
  const std::vector<Case> cases = {
      {"unsorted, digits step on the animal: the next row", false, Qt::Key_1, 1},
      {"unsorted, a digit no animal begins with stays", false, Qt::Key_2, 2},
      {"sorted by the result, a digit finds the result", true, Qt::Key_2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::writeSetting("SelMating", "SortHeader", "");
    SelMatingWindow w(*ctx, 1, 2);
    ctx->globalRequest = ui::SelectRecord;
    ASSERT_TRUE(show(w));
    if (c.sorted) w.setHeadingSort({{w.pdColumn(), false}});
    w.setCurrentRow(0);
    QTest::keyClick(&w.list(), c.key);
    ASSERT_TRUE(w.loadCurrent());
    EXPECT_EQ(ctx->access<db::ADREP02A>().rec.OESNUMB, c.mating);
    w.finish(ui::RequestCancelled);
  }
}

TEST_F(SingleSelectTest, AFlaskListOfASireWithoutStockHeaderIsReported) {
  animal(4, [](auto& r) { r.GENDER = 2; });
  EXPECT_FALSE(SelFlaskCanister(*ctx, 4));
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "SelFlaskCanister");
  EXPECT_EQ(halts[0].number, 2);
  halts.clear();
  EXPECT_FALSE(SelFlaskCanister(*ctx, 99));
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].number, 1);
}

}  // namespace
}  // namespace kvr::common::testing
