// Pictures of the windows, for looking at them: written when
// KVR_UI_GRAB_DIR names a folder, skipped otherwise.
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include "ui/progress.h"
#include "uitest.h"

using namespace kvr;
using namespace kvr::ui;
using namespace kvr::uitest;

class GalleryTest : public UiTest {};

TEST_F(GalleryTest, GrabsTheWindows) {
  const QString dir = qEnvironmentVariable("KVR_UI_GRAB_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "KVR_UI_GRAB_DIR is not set";
  QDir().mkpath(dir);
  auto save = [&](QWidget& w, const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
  };
  auto c = context();
  const int female = addCode(*c, "GENC", "001", "Female");
  addCode(*c, "GENC", "002", "Male");
  addCode(*c, "ATTC", "INO", "Inoculation");
  addCode(*c, "ATTC", "PPE", "Post Partum Examination");
  addCode(*c, "ATTC", "IRC", "Irregular Cycle");
  const char* names[] = {"BELLA", "DAISY", "MARGARET", "CLARA", "ABBY", "ROSIE", "TILLY", "MOLLY"};
  for (int i = 0; i < 8; ++i)
    addAnimal(*c, "ZA00010" + std::to_string(i), names[i], 1 + i % 2, i % 3 ? female : 0, i % 4 == 0);

  BrwAnimals b(*c);
  b.resize(760, 420);
  ASSERT_TRUE(b.open());
  b.setCurrentRow(2);
  save(b, "browse");
  b.selectTab(1);
  save(b, "browse-name-tab");

  c->globalRequest = InsertRecord;
  UpdAnimal f(*c);
  ASSERT_TRUE(f.open());
  f.idenField->setText("ZA000999");
  f.genderField->setText("001");
  f.acceptField(*f.genderField);
  save(f, "form-general");
  f.tabs()->setCurrentIndex(1);
  save(f, "form-status");
  f.cancel();

  SelTicks s(*c, true);
  s.resize(560, 360);
  ASSERT_TRUE(s.open());
  s.setCurrentRow(1);
  s.toggleCurrent();
  save(s, "multiselect");

  c->globalRequest = SelectRecord;
  SelCode sel(*c, "GENC");
  ASSERT_TRUE(sel.open());
  save(sel, "selectlist");

  ProgressWindow p("Clearing Work Table 9...");
  p.setTotal(100);
  p.setText("Records deleted .: 40");
  p.setValue(40);
  save(p, "progress");
  p.done();
}
