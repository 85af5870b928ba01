// The six measurement forms on one small herd: the insert date rules with
// their messages, the date read-only on a change, each form's responsibility,
// the score ranges at their edges, and the daily gains the mass form stores.
#include <QApplication>
#include <QLineEdit>

#include "../../../common/tests/fixture.h"
#include "animals/growth/measurementform.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADGRW04A.h"
#include "table/range.h"
#include "tables/GUSER06A.h"
#include "tables/GUSER06B.h"

using namespace kvr;
using namespace kvr::animals;
using kvr::common::testing::CommonTest;

namespace {

constexpr std::uint32_t kCow = 1, kBull = 2;
constexpr std::uint16_t kHolder = 5, kOther = 6;  // an operator with every responsibility, one with none

const MeasurementMember* const kMembers[] = {&kMassMember,
                                             &kHeightMember,
                                             &kConditionMember,
                                             &kRumenFillMember,
                                             &kFaecalConsistencyMember,
                                             &kFaecalDigestibilityMember};

class MeasurementFormTest : public CommonTest {
 protected:
  void SetUp() override {
    CommonTest::SetUp();
    kvr::testing::ensureQtApp();
    breed("000");
    breed("HST");
    systemCode(1, "GENC", "000", "001", "Female");
    systemCode(2, "GENC", "000", "002", "Male");
    const char* codes[] = {"012", "013", "014", "016"};
    for (int i = 0; i < 4; ++i) systemCode(static_cast<std::uint16_t>(12 + i), "RSPC", "000", codes[i], "Resp");
    herd(1);
    herdBreed(1, 1, "HST", [](db::HDATA01B::Record& r) {
      r.GRWHOPRNUMB = kHolder;
      r.HGTHOPRNUMB = kHolder;
      r.CONHOPRNUMB = kHolder;
      r.AVGBMASSFEMALES = 40;
      r.AVGBMASSMALES = 45;
    });
    animal(kCow, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "HST";
      r.GENDER = 1;
      r.NAME = "Bella";
      r.BRTDATE = day(2023, 1, 1);
    });
    animal(kBull, [&](db::ADATA01A::Record& r) {
      r.BRDCODE = "HST";
      r.GENDER = 2;
      r.BRTDATE = day(2021, 1, 1);
    });
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = kHolder;
      r.HOPRIDEN = "JAN";
      r.HOPRNAME = "Jan Holder";
    });
    put<db::GUSER06A>([](db::GUSER06A::Record& r) {
      r.HOPRNUMB = kOther;
      r.HOPRIDEN = "PIET";
      r.HOPRNAME = "Piet Other";
    });
    for (std::uint16_t code : {12, 13, 14, 15})
      put<db::GUSER06B>([&](db::GUSER06B::Record& r) {
        r.HOPRNUMB = kHolder;
        r.RESPCODE = code;
      });
  }

  static void type(ui::Field& f, const char* text) { f.setText(QString::fromLatin1(text)); }

  // Opens the member's insert form, types the date, the value and (when
  // given) the operator code, and presses OK: whether it wrote.
  bool insert(const MeasurementMember& m, std::uint32_t animalNumber, const char* date, const char* value,
              const char* op = nullptr) {
    ctx->globalRequest = ui::InsertRecord;
    MeasurementForm f(*ctx, m, animalNumber);
    if (!f.open()) return false;
    type(f.dateEntry(), date);
    type(f.valueEntry(), value);
    if (op) {
      type(f.operatorEntry(), op);
      f.acceptField(f.operatorEntry());
    }
    const bool written = f.ok();
    if (!written) f.cancel();
    return written;
  }
  std::string lastText() const { return shown().empty() ? std::string() : shown().back().text; }
  std::int64_t count(const MeasurementMember& m) {
    auto& t = ctx->file(*m.table);
    t.open();
    const auto n = t.records();
    t.close();
    return n;
  }
  db::ADGRW01A::Record weighing(Date date) {
    auto& w = ctx->access<db::ADGRW01A>();
    w.open();
    w.clearBuffer();
    w.rec.ANIMNUMB = kCow;
    w.rec.MEASDATE = date;
    EXPECT_EQ(w.tryFetch(db::ADGRW01A::ANIMNUMBMEASDATEK), Level::Benign);
    auto r = w.rec;
    w.close();
    return r;
  }
};

TEST_F(MeasurementFormTest, EveryFormRefusesEachBadInsertDateWithItsMessageAndWritesTheNextDay) {
  for (const MeasurementMember* m : kMembers) {
    SCOPED_TRACE(m->procedure);
    ASSERT_TRUE(insert(*m, kCow, "01/05/2024", "3"));
    EXPECT_EQ(count(*m), 1);
    struct Case {
      const char* date;
      std::string message;
    };
    const std::string dateName = m->datePrompt.chopped(3).trimmed().toStdString();
    for (const Case& k :
         {Case{"21/05/2024", m->futureMessage.toStdString()}, Case{"31/12/2022", m->birthMessage.toStdString()},
          Case{"01/05/2024", m->laterMessage.toStdString()}, Case{"30/04/2024", m->laterMessage.toStdString()},
          Case{"", dateName + " must be entered."}}) {
      SCOPED_TRACE(k.date);
      EXPECT_FALSE(insert(*m, kCow, k.date, "3"));
      EXPECT_EQ(lastText(), k.message);
      EXPECT_EQ(count(*m), 1);
    }
    // Today and the day after the latest are allowed.
    EXPECT_TRUE(insert(*m, kCow, "02/05/2024", "3")) << lastText();
    EXPECT_TRUE(insert(*m, kCow, "20/05/2024", "3")) << lastText();
    EXPECT_EQ(count(*m), 3);
  }
}

TEST_F(MeasurementFormTest, AChangeKeepsTheDateReadOnlyAndStampsTheRecord) {
  ASSERT_TRUE(insert(kHeightMember, kCow, "01/05/2024", "90"));
  auto& h = ctx->file(*kHeightMember.table);
  h.open();
  h.set(0);
  ASSERT_EQ(h.next(), Level::Benign);
  ctx->globalRequest = ui::ChangeRecord;
  MeasurementForm f(*ctx, kHeightMember, kCow);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.dateEntry().readOnly());
  EXPECT_EQ(f.windowTitle(), "Edit Height Record for: ID1 - Bella");
  type(f.valueEntry(), "95");
  ASSERT_TRUE(f.ok());
  h.set(0);
  ASSERT_EQ(h.next(), Level::Benign);
  EXPECT_EQ(h.fieldText(2), "95");
  EXPECT_EQ(rtrim(h.fieldText(kHeightMember.userNameField)), "TESTER");
  EXPECT_EQ(h.fieldText(kHeightMember.userDateField), std::to_string(now));
  h.close();
}

TEST_F(MeasurementFormTest, EachFormWantsItsOwnResponsibilityAndAMissingCodeEndsOnlyTheSave) {
  for (const MeasurementMember* m : kMembers) {
    SCOPED_TRACE(m->procedure);
    // The default operator holds the responsibility.
    EXPECT_TRUE(insert(*m, kCow, "01/05/2024", "2")) << lastText();
    EXPECT_FALSE(insert(*m, kCow, "02/05/2024", "2", "PIET"));
    EXPECT_EQ(lastText(), m->noResponsibilityMessage.toStdString());
    EXPECT_EQ(count(*m), 1);
  }
  // Without the condition score code the save ends, nothing is written and
  // the program goes on.
  static const MeasurementMember lacking = [] {
    MeasurementMember m = kConditionMember;
    m.responsibility = "099";  // no such code
    return m;
  }();
  EXPECT_FALSE(insert(lacking, kCow, "03/05/2024", "2"));
  ASSERT_FALSE(halts.empty());
  EXPECT_TRUE(halts.back().operationOnly);
  EXPECT_EQ(count(kConditionMember), 1);
}

TEST_F(MeasurementFormTest, ScoresAreTakenUpToTheirRangeEdges) {
  struct Case {
    const MeasurementMember* m;
    const char* value;
    bool written;
  };
  int day = 1;
  for (const Case& k :
       {Case{&kConditionMember, "0.0", true}, Case{&kConditionMember, "5.0", true},
        Case{&kConditionMember, "5.5", false}, Case{&kRumenFillMember, "0", true}, Case{&kRumenFillMember, "5", true},
        Case{&kRumenFillMember, "6", false}, Case{&kFaecalDigestibilityMember, "6", false}}) {
    SCOPED_TRACE(k.m->procedure + " " + k.value);
    const std::string date = QStringLiteral("%1/05/2024").arg(day++, 2, 10, QLatin1Char('0')).toStdString();
    const auto before = count(*k.m);
    EXPECT_EQ(insert(*k.m, kCow, date.c_str(), k.value), k.written) << lastText();
    EXPECT_EQ(count(*k.m), before + (k.written ? 1 : 0));
  }
}

TEST_F(MeasurementFormTest, TheMassFormStoresTheGainsSinceThePreviousWeighingAndSinceBirth) {
  // First weighing at 300 days: no ADG; no weighing at birth, so the
  // herd/breed birth mass of a female (40 kg): (100 - 40) * 1000 / 300.
  ASSERT_TRUE(insert(kMassMember, kCow, "28/10/2023", "100"));
  EXPECT_EQ(weighing(day(2023, 10, 28)).ADG, 0);
  EXPECT_EQ(weighing(day(2023, 10, 28)).ADA, 200);
  // A loss over ten days.
  ASSERT_TRUE(insert(kMassMember, kCow, "07/11/2023", "95"));
  EXPECT_EQ(weighing(day(2023, 11, 7)).ADG, -500);
  // A bull past the growing age (852 days) gets no ADA; at 852 days he does.
  ASSERT_TRUE(insert(kMassMember, kBull, "02/05/2023", "500"));  // day 851
  ASSERT_TRUE(insert(kMassMember, kBull, "03/05/2023", "501"));  // day 852
  ASSERT_TRUE(insert(kMassMember, kBull, "04/05/2023", "502"));  // day 853
  auto& w = ctx->access<db::ADGRW01A>();
  w.open();
  w.clearBuffer();
  std::vector<std::int16_t> ada;
  for (auto& r : range(w, db::ADGRW01A::ANIMNUMBMEASDATEK, kBull)) ada.push_back(r.ADA);
  w.close();
  ASSERT_EQ(ada.size(), 3u);
  EXPECT_NE(ada[1], 0);
  EXPECT_EQ(ada[2], 0);
}

TEST_F(MeasurementFormTest, NoAnimalOrAnUnreadableAnimalOpensNoForm) {
  ctx->globalRequest = ui::InsertRecord;
  MeasurementForm none(*ctx, kMassMember, 0);
  EXPECT_FALSE(none.open());
  EXPECT_TRUE(shown().empty());
  ctx->globalRequest = ui::InsertRecord;
  MeasurementForm missing(*ctx, kMassMember, 99);
  EXPECT_FALSE(missing.open());
  EXPECT_EQ(lastText().rfind("Unable to read Animal record:\n", 0), 0u) << lastText();
}

}  // namespace
