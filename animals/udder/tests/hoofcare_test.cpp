// The hoof care form, its detail form and the hoof care browse, driven
// through their widgets (offscreen): the trim date rules, the technician's
// responsibility, rows only for ticked claws with zone "0" in element 13,
// unticking deleting on a change, the duplicate foot and claw, the claw row
// and the trimming's stamp written together, and the claw buttons refused
// in code without their right.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "animals/udder/hoofcare.h"
#include "table/range.h"
#include "tables/ADMED11A.h"
#include "tables/ADMED11B.h"
#include "ui/access.h"
#include "udderfixture.h"

namespace kvr::animals::udder::testing {
namespace {

void type(ui::Field& f, const char* text) {
  f.setText(QString::fromLatin1(text));
}

class HoofCareTest : public UdderTest {
 protected:
  // Ticks the claw's box through its check box, as the operator does.
  static void tick(HoofCareForm& f, const char* foot, const char* claw, bool on) {
    ClawPanel& p = f.panel(foot, claw);
    static_cast<QCheckBox*>(p.box->control())->setChecked(on);
    f.acceptField(*p.box);
  }
  // A new trimming of the animal: the date, the technician, and for the
  // claw LF-I a diagnosis code and the zone "0"; whether it was written.
  bool trim(std::uint32_t animalNumber, const char* date, const char* technician = "JAN",
            std::vector<std::pair<const char*, const char*>> claws = {{"LF", "I"}}) {
    ctx->globalRequest = ui::InsertRecord;
    HoofCareForm f(*ctx, animalNumber, 0);
    if (!f.open()) return false;
    type(f.dateEntry(), date);
    type(f.technicianEntry(), technician);
    for (auto [foot, claw] : claws) tick(f, foot, claw, true);
    if (!claws.empty()) {
      ClawPanel& p = f.panel(claws[0].first, claws[0].second);
      type(*p.codeFields[0], "12");
      static_cast<QCheckBox*>(p.zoneFields[12]->control())->setChecked(true);
    }
    const bool written = f.ok();
    if (!written) f.cancel();
    return written;
  }
  // The claw rows of a trimming: foot, claw, diagnosis 1, zone "0".
  std::vector<std::string> rowsOf(std::uint32_t trimming) {
    auto& rows = ctx->access<db::ADMED11B>();
    rows.open();
    rows.clearBuffer();
    std::vector<std::string> out;
    for (auto& r : range(rows, db::ADMED11B::HHNUMBFOODCLAWIDK, trimming))
      out.push_back(r.FOODID.str() + r.CLAWID.str() + std::to_string(r.DIAGNOSIS1) + "/" +
                    std::to_string(r.CLAWZONE[12]));
    rows.close();
    return out;
  }
  db::ADMED11A::Record header(std::uint32_t number) {
    auto& h = ctx->access<db::ADMED11A>();
    h.open();
    h.clearBuffer();
    h.rec.HHNUMB = number;
    EXPECT_EQ(h.tryFetch(db::ADMED11A::HHNUMBK), Level::Benign);
    auto r = h.rec;
    h.close();
    return r;
  }
};

TEST_F(HoofCareTest, TrimDatesAndTheTechnicianAreCheckedOnInsert) {
  ASSERT_TRUE(trim(1, "01/05/2024")) << lastText();
  struct Case {
    std::uint32_t animal;
    const char* date;
    const char* technician;
    const char* message;
  } cases[] = {
      {1, "21/05/2024", "JAN", "The Hoof Trimming Date Cannot be a Date in the Future"},
      {1, "01/05/2024", "JAN", "There is Already a Hoof Trimming Record\nfor this Animal on the Supplied Trim Date"},
      {1, "01/01/2020", "JAN", "The Hoof Trimming Date Cannot be Before the Animal was Born"},
      {1, "02/05/2024", "PIET", "This Operator does not have the Hoof Trim Responsibility"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(trim(c.animal, c.date, c.technician)) << c.date;
    EXPECT_EQ(lastText(), c.message) << c.date;
  }
  EXPECT_EQ(count<db::ADMED11A>(), 1);
  EXPECT_TRUE(trim(1, "02/01/2020")) << lastText();  // the day after birth
  EXPECT_TRUE(trim(3, "01/05/2024")) << lastText();  // another animal, the same day
}

TEST_F(HoofCareTest, OnlyTickedClawsAreSavedAndUntickingDeletesOnAChange) {
  ASSERT_TRUE(trim(3, "01/05/2024", "JAN", {{"LF", "I"}, {"RR", "O"}, {"LR", "O"}})) << lastText();
  EXPECT_EQ(rowsOf(1), (std::vector<std::string>{"LFI400/1", "LRO0/0", "RRO0/0"}));
  EXPECT_EQ(header(1).ANIMNUMB, 3u);
  EXPECT_EQ(header(1).USERDATE, now);
  auto& h = ctx->access<db::ADMED11A>();
  h.open();
  h.rec = header(1);
  ctx->globalRequest = ui::ChangeRecord;
  {
    HoofCareForm f(*ctx, 3, 1);
    ASSERT_TRUE(f.open());
    EXPECT_EQ(f.panel("LF", "I").present, "1");
    EXPECT_EQ(f.panel("LF", "I").codes[0], "012");
    EXPECT_EQ(f.panel("RF", "I").present, "0");
    EXPECT_FALSE(f.panel("RF", "I").codeFields[0]->control()->isEnabled() &&
                 !f.panel("RF", "I").codeFields[0]->readOnly());
    tick(f, "RR", "O", false);
    EXPECT_TRUE(f.ok()) << lastText();
  }
  h.close();
  EXPECT_EQ(rowsOf(1), (std::vector<std::string>{"LFI400/1", "LRO0/0"}));
}

TEST_F(HoofCareTest, AnUnnamedAnimalsInsertTitleHasTwoBlanks) {
  ctx->globalRequest = ui::InsertRecord;
  HoofCareForm f(*ctx, 3, 0);
  ASSERT_TRUE(f.open());
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Add  Hoof Trim Record(s) for: ID3"));
  f.cancel();
}

TEST_F(HoofCareTest, TheDetailFormRefusesATakenClawAndStampsTheTrimmingWithItsRow) {
  ASSERT_TRUE(trim(1, "01/05/2024")) << lastText();
  auto& h = ctx->access<db::ADMED11A>();
  h.open();
  auto stale = header(1);
  stale.USERNAME = "OLD";
  stale.USERDATE = day(2024, 5, 1);
  h.rec = stale;
  ASSERT_EQ(h.tryUpdate(), Level::Benign);
  h.close();
  ctx->globalRequest = ui::InsertRecord;
  HoofDetailForm f(*ctx, 1, 1);
  ASSERT_TRUE(f.open());
  auto choose = [](ui::Field& field, const char* text) {
    for (QRadioButton* r : field.radios())
      if (r->text().trimmed() == QLatin1String(text)) r->setChecked(true);
  };
  choose(f.footEntry(), "Left Front");
  f.acceptField(f.footEntry());
  choose(f.clawEntry(), "Inner Claw");
  f.acceptField(f.clawEntry());
  EXPECT_EQ(lastText(), "There is Already a Record for the Foot & Claw");
  EXPECT_EQ(count<db::ADMED11B>(), 1);
  choose(f.footEntry(), "Right Front");
  choose(f.clawEntry(), "Outer Claw");
  type(f.codeEntry(1), "1");
  EXPECT_TRUE(f.ok()) << lastText();
  f.cancel();
  EXPECT_EQ(rowsOf(1), (std::vector<std::string>{"LFI400/1", "RFO0/0"}));
  EXPECT_EQ(header(1).USERDATE, now);
}

TEST_F(HoofCareTest, TheClawButtonsFollowTheTrimmingAndTheirRights) {
  ASSERT_TRUE(trim(1, "01/05/2024")) << lastText();
  ASSERT_TRUE(trim(1, "02/05/2024", "JAN", {})) << lastText();
  ui::setAccessRights(std::make_shared<FixedRights>("1111110"));
  ProcedureCall call;
  call.animal = 1;
  call.herd = 1;
  BrwHoofCareStats b(*ctx, call);
  ASSERT_TRUE(show(b));
  b.setCurrentRow(0);  // the newest: no claws
  QApplication::processEvents();
  EXPECT_EQ(b.trimming(), 2u);
  EXPECT_EQ(b.claws().rows(), 0);
  EXPECT_FALSE(b.clawButton(ui::ChangeRecord)->isEnabled());
  b.setCurrentRow(1);
  QApplication::processEvents();
  EXPECT_EQ(b.trimming(), 1u);
  EXPECT_EQ(b.claws().rows(), 1);
  EXPECT_TRUE(b.clawButton(ui::ChangeRecord)->isEnabled());
  EXPECT_TRUE(b.clawButton(ui::DeleteRecord)->isHidden());
  EXPECT_FALSE(b.clawButton(ui::DeleteRecord)->isEnabled());
  b.claw(ui::DeleteRecord);  // refused in code, not only by the hidden button
  EXPECT_EQ(count<db::ADMED11B>(), 1);
  ui::setAccessRights(std::make_shared<FixedRights>("1111111"));
  recorder->queueAnswer(1);  // Yes, delete it
  b.claw(ui::DeleteRecord);  // the detail form's delete, its confirmation answered Yes
  EXPECT_EQ(count<db::ADMED11B>(), 0);
  b.finish(ui::RequestCancelled);
}

}  // namespace
}  // namespace kvr::animals::udder::testing
