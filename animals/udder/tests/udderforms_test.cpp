// The quarter sample and teat canal forms on a small herd: the insert date
// rules with their messages, days in milk, the later-record rule, codes
// filled with leading zeros, the dead-quarter rule in quarter order, a blank
// teat canal code stored as "000", the evaluator's responsibility and the
// date read-only on a change.
#include <QLineEdit>

#include "animals/udder/quartersample.h"
#include "animals/udder/teatcanal.h"
#include "tables/ADGRW07A.h"
#include "tables/ADMED01G.h"
#include "udderfixture.h"

namespace kvr::animals::udder::testing {
namespace {

void type(ui::Field& f, const char* text) {
  f.setText(QString::fromLatin1(text));
}

class UdderFormTest : public UdderTest {
 protected:
  // Adds a quarter sample of the animal on the date (with the udder's
  // appearance code typed when given): whether it was written.
  bool sample(std::uint32_t animalNumber, const char* date, const char* appearance = nullptr) {
    ctx->globalRequest = ui::InsertRecord;
    QuarterSampleForm f(*ctx, animalNumber);
    if (!f.open()) return false;
    type(f.dateEntry(), date);
    if (appearance) type(f.codeEntry(0), appearance);
    const bool written = f.ok();
    if (!written) f.cancel();
    return written;
  }
  db::ADMED01G::Record storedSample(Date date) {
    auto& s = ctx->access<db::ADMED01G>();
    s.open();
    s.clearBuffer();
    s.rec.ANIMNUMB = 1;
    s.rec.MEASDATE = date;
    s.rec.CALFDATE = day(2024, 4, 5);
    EXPECT_EQ(s.tryFetch(db::ADMED01G::ANIMNUMBCALFMEASDATEK), Level::Benign);
    auto r = s.rec;
    s.close();
    return r;
  }
  // Adds a teat canal evaluation with the four codes (nullptr: left as
  // shown) and the operator: whether it was written; `refusedQuarter` gets
  // the quarter whose code entry has the focus afterwards (-1 none).
  bool evaluate(std::uint32_t animalNumber, const char* date, std::array<const char*, 4> codes,
                const char* op = nullptr, int* refusedQuarter = nullptr) {
    ctx->globalRequest = ui::InsertRecord;
    TeatCanalForm f(*ctx, animalNumber);
    if (!f.open()) return false;
    type(f.dateEntry(), date);
    for (int q = 0; q < 4; ++q)
      if (codes[static_cast<std::size_t>(q)]) type(f.codeEntry(q), codes[static_cast<std::size_t>(q)]);
    if (op) type(f.operatorEntry(), op);
    const bool written = f.ok();
    if (refusedQuarter) {
      *refusedQuarter = -1;
      for (int q = 0; q < 4; ++q)
        if (f.focusWidget() == f.codeEntry(q).control()) *refusedQuarter = q;
    }
    if (!written) f.cancel();
    return written;
  }
  db::ADGRW07A::Record storedEvaluation(std::uint32_t animalNumber, Date date) {
    auto& t = ctx->access<db::ADGRW07A>();
    t.open();
    t.clearBuffer();
    t.rec.ANIMNUMB = animalNumber;
    t.rec.EVALDATE = date;
    EXPECT_EQ(t.tryFetch(db::ADGRW07A::ANIMNUMBEVALDATEK), Level::Benign);
    auto r = t.rec;
    t.close();
    return r;
  }
};

TEST_F(UdderFormTest, QuarterSampleInsertDatesAreRefusedInOrderAndDaysInMilkAreStored) {
  struct Case {
    std::uint32_t animal;
    const char* date;
    const char* message;
  } cases[] = {
      {1, "21/05/2024", "The Quarter Sample Measuring Date cannot be a Date in the Future"},
      {1, "31/12/2019", "The Quarter Sample Measuring Date cannot be before the Animal is Born"},
      {1, "04/04/2024", "The Measuring Date cannot be before the Last Calf Date"},
      {3, "31/05/2023", "The Quarter Sample Measuring Date cannot be before the Animal is Born"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(sample(c.animal, c.date)) << c.date;
    EXPECT_EQ(lastText(), c.message) << c.date;
  }
  EXPECT_EQ(count<db::ADMED01G>(), 0);
  ASSERT_TRUE(sample(1, "05/04/2024")) << lastText();  // the calving day itself
  EXPECT_EQ(storedSample(day(2024, 4, 5)).DAYSINMILK, 0);
  ASSERT_TRUE(sample(1, "20/05/2024", "7")) << lastText();
  const auto r = storedSample(day(2024, 5, 20));
  EXPECT_EQ(r.DAYSINMILK, 45);
  EXPECT_EQ(r.LACTNUMB, 2);
  EXPECT_EQ(r.UDDMAT, kAppearance);
  EXPECT_EQ(r.USERDATE, now);
  ASSERT_TRUE(sample(3, "01/05/2024")) << lastText();  // a heifer: no days in milk
}

TEST_F(UdderFormTest, AQuarterSampleMustBeLaterThanTheLatestOneAndItsDateIsFixedOnAChange) {
  ASSERT_TRUE(sample(1, "10/05/2024")) << lastText();
  for (const char* d : {"10/05/2024", "09/05/2024"}) {
    EXPECT_FALSE(sample(1, d));
    EXPECT_NE(lastText().find("already has a Quarter Sample record on or after"), std::string::npos) << d;
  }
  EXPECT_TRUE(sample(1, "11/05/2024")) << lastText();
  auto& s = ctx->access<db::ADMED01G>();
  s.open();
  s.rec = storedSample(day(2024, 5, 10));
  ASSERT_EQ(s.tryFetch(db::ADMED01G::ANIMNUMBCALFMEASDATEK), Level::Benign);
  ctx->globalRequest = ui::ChangeRecord;
  QuarterSampleForm f(*ctx, 1);
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.dateEntry().readOnly());
  type(f.codeEntry(2), "7");
  EXPECT_TRUE(f.ok()) << lastText();
  s.close();
  EXPECT_EQ(storedSample(day(2024, 5, 10)).RFQMAT, kAppearance);
}

TEST_F(UdderFormTest, TheDeadQuarterRuleChecksTheQuartersInOrderOnInsertOnly) {
  struct Case {
    std::uint32_t animal;
    std::array<const char*, 4> codes;
    const char* message;  // "" accepted
    int quarter;          // the code entry that gets the focus
  } cases[] = {
      {1, {"1", "000", "1", "1"}, "The Rating of a Dead Quarter must be '999'", 1},
      {1, {"1", "999", "999", "1"}, "The Rating of '999' is only applicable to a Dead Quarter", 2},
      {1, {"999", "1", "1", "1"}, "The Rating of a Dead Quarter must be '999'", 1},
      {3, {"999", "1", "1", "999"}, "The Rating of '999' is only applicable to a Dead Quarter", 0},
  };
  for (const Case& c : cases) {
    int quarter = -2;
    EXPECT_FALSE(evaluate(c.animal, "01/05/2024", c.codes, nullptr, &quarter)) << c.message;
    EXPECT_EQ(lastText(), c.message);
    EXPECT_EQ(quarter, c.quarter) << c.message;
  }
  EXPECT_EQ(count<db::ADGRW07A>(), 0);
  ASSERT_TRUE(evaluate(1, "01/05/2024", {"1", "999", "", "1"})) << lastText();
  const auto r = storedEvaluation(1, day(2024, 5, 1));
  EXPECT_EQ(r.RFQTCS, kCanal1);
  EXPECT_EQ(r.RHQTCS, kCanalDead);
  EXPECT_EQ(r.LFQTCS, kCanal0);  // a blank code is "000"
  EXPECT_EQ(r.HOPRNUMB, 5);      // the herd's default evaluator
}

TEST_F(UdderFormTest, TeatCanalDatesAndTheEvaluatorsResponsibility) {
  struct Case {
    std::uint32_t animal;
    const char* date;
    const char* op;
    const char* message;
  } cases[] = {
      {1, "21/05/2024", nullptr, "The Teat Canal Evaluation Date cannot be a Date in the Future"},
      {3, "31/05/2023", nullptr, "The Teat Canal Evaluation Date cannot be before the Animal is Born"},
      {1, "04/04/2024", nullptr, "The Evaluation Date cannot be before the Last Calf Date"},
      {1, "05/04/2024", "PIET", "This Operator does not have the Teat Canal Evaluation Responsibility"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(evaluate(c.animal, c.date, {"", "999", "", ""}, c.op)) << c.date;
    EXPECT_EQ(lastText(), c.message) << c.date;
  }
  ASSERT_TRUE(evaluate(1, "05/04/2024", {"", "999", "", ""}, "JAN")) << lastText();
  EXPECT_FALSE(evaluate(1, "05/04/2024", {"", "999", "", ""}));
  EXPECT_NE(lastText().find("already has a Teat Canal record on or after"), std::string::npos);
  EXPECT_TRUE(evaluate(1, "06/04/2024", {"", "999", "", ""})) << lastText();
  // A change keeps what it has, even a live quarter's "999", and the date is fixed.
  auto& t = ctx->access<db::ADGRW07A>();
  t.open();
  t.rec = storedEvaluation(1, day(2024, 4, 6));
  ctx->globalRequest = ui::ChangeRecord;
  {
    TeatCanalForm f(*ctx, 1);
    ASSERT_TRUE(f.open());
    EXPECT_TRUE(f.dateEntry().readOnly());
    EXPECT_EQ(f.codeEntry(1).text().trimmed(), "999");
    type(f.codeEntry(0), "999");
    EXPECT_TRUE(f.ok()) << lastText();
  }
  t.close();
  EXPECT_EQ(storedEvaluation(1, day(2024, 4, 6)).RFQTCS, kCanalDead);
}

}  // namespace
}  // namespace kvr::animals::udder::testing
