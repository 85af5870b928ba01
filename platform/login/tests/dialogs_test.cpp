// The login's windows and the login sequence, with a scripted prompter.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>

#include "core/errors.h"
#include "login/dialogs.h"
#include "login/login.h"

namespace fs = std::filesystem;
using namespace kvr::login;

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "kvrlogin_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Answers the login's questions from a script; an empty script cancels.
class Script : public Prompter {
 public:
  std::deque<NewSupervisor> supervisors;
  std::deque<std::pair<std::string, std::string>> logins;
  std::deque<std::pair<std::string, std::string>> changes;
  std::vector<std::string> problems;
  bool firstSupervisor(NewSupervisor& out, const std::string& problem) override {
    problems.push_back(problem);
    if (supervisors.empty()) return false;
    out = supervisors.front();
    supervisors.pop_front();
    return true;
  }
  bool credentials(const std::string&, std::string& login, std::string& password, const std::string& problem) override {
    problems.push_back(problem);
    if (logins.empty()) return false;
    std::tie(login, password) = logins.front();
    logins.pop_front();
    return true;
  }
  bool passwordChange(std::string& o, std::string& n, const std::string& problem) override {
    problems.push_back(problem);
    if (changes.empty()) return false;
    std::tie(o, n) = changes.front();
    changes.pop_front();
    return true;
  }
};

// Runs `action` on the window of that title once it shows (a modal window
// that the test's own call opened).
void whenShown(const QString& title, std::function<void(QWidget&)> action, int tries = 200) {
  QTimer::singleShot(10, [=] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == title) return action(*w);
    if (tries > 0) whenShown(title, action, tries - 1);
  });
}

// Types the text into the named entry of the window.
void typeInto(QWidget& w, const char* name, const char* text) {
  auto* e = w.findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->setText(text);
}

// Return in the named entry (the operator form takes it as OK).
void pressReturn(QWidget& w, const char* name) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w.findChild<QLineEdit*>(name), &press);
}

class LoginWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    char tmpl[] = "/tmp/kvrlogin-XXXXXX";
    dir_ = mkdtemp(tmpl);
    kvr::login::Setup s;
    s.folder = dir_;
    s.appName = "VELDRA KVR";
    ASSERT_TRUE(open(s));
    script_ = std::make_shared<Script>();
    setPrompter(script_);
    presenter_ = std::make_shared<kvr::RecordingPresenter>();
    kvr::globalErrors().setPresenter(presenter_);
  }
  void TearDown() override {
    kvr::globalErrors().setPresenter(nullptr);
    setPrompter(nullptr);
    closeTables();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::shared_ptr<Script> script_;
  std::shared_ptr<kvr::RecordingPresenter> presenter_;
};

TEST_F(LoginWindows, FirstStartCreatesTheFirstSupervisor) {
  script_->supervisors.push_back({"ANNA", "Anna Smit", "short"});  // refused: too short
  script_->supervisors.push_back({"ANNA", "Anna Smit", "long enough"});
  long a = loginText();
  ASSERT_GT(a, 0);
  ASSERT_EQ(script_->problems.size(), 2u);
  EXPECT_TRUE(script_->problems[0].empty());
  EXPECT_NE(script_->problems[1].find("at least 8"), std::string::npos);
  auto op = findOperator("ANNA");
  ASSERT_TRUE(op);
  EXPECT_EQ(op->level, kSupervisorLevel);
  EXPECT_TRUE(op->privileged);
  EXPECT_EQ(currentLogin(a), "ANNA");
}

TEST_F(LoginWindows, CancelledFirstStartCreatesNobody) {
  EXPECT_EQ(loginText(), 0);
  EXPECT_FALSE(hasOperators());
}

TEST_F(LoginWindows, WrongPasswordsEndTheLogin) {
  Operator o{"BEN", "Ben", 1, false, true};
  ASSERT_TRUE(addOperator(o, "password2"));
  for (int i = 0; i < 3; ++i) script_->logins.push_back({"BEN", "nope-nope"});
  EXPECT_EQ(loginText(3), 0);
  ASSERT_EQ(presenter_->count(), 1u);
  EXPECT_NE(presenter_->last().text.find("refused"), std::string::npos);
  script_->logins.push_back({"BEN", "password2"});
  EXPECT_GT(loginText(3), 0);
}

TEST_F(LoginWindows, ChangePasswordChecksThePresentOne) {
  Operator o{"BEN", "Ben", 1, false, true};
  ASSERT_TRUE(addOperator(o, "password2"));
  long a = login("BEN", "password2");
  script_->changes.push_back({"wrong-one", "password9"});
  script_->changes.push_back({"password2", "password9"});
  EXPECT_TRUE(changePassword(a));
  EXPECT_NE(script_->problems[1].find("not right"), std::string::npos);
  EXPECT_TRUE(verifyPassword("BEN", "password9"));
  EXPECT_FALSE(verifyPassword("BEN", "password2"));
}

TEST_F(LoginWindows, OperatorsBrowseAndRightsEditorAreForSupervisors) {
  ASSERT_TRUE(addOperator({"ANNA", "Anna", 3, true, true}, "password1"));
  ASSERT_TRUE(addOperator({"BEN", "Ben", 1, false, true}, "password2"));
  long ben = login("BEN", "password2");
  long anna = login("ANNA", "password1");
  EXPECT_EQ(operatorBrowse(ben), nullptr);
  EXPECT_EQ(setAccess(ben, "Main", "Access|BrowseOpr"), nullptr);
  ASSERT_EQ(presenter_->count(), 2u);
  EXPECT_EQ(presenter_->last().title, "Access Restricted");

  QWidget* browse = operatorBrowse(anna);
  ASSERT_NE(browse, nullptr);
  auto* table = browse->findChild<QAbstractItemView*>("operators");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->rowCount(), 2);
  EXPECT_EQ(table->model()->index(1, 0).data().toString().trimmed(), "BEN");
  browse->close();

  QWidget* editor = setAccess(anna, "Main", "Access|BrowseOpr" + std::string(248, '|'));
  ASSERT_NE(editor, nullptr);
  auto* who = editor->findChild<QComboBox*>("operator");
  who->setCurrentIndex(who->findData("BEN"));
  auto* browseOpr = editor->findChild<QCheckBox*>("item:BrowseOpr");
  ASSERT_NE(browseOpr, nullptr);
  EXPECT_TRUE(browseOpr->isChecked());
  browseOpr->setChecked(false);
  editor->findChild<QPushButton*>("save")->click();
  EXPECT_TRUE(allowed(ben, "Main", 1));
  EXPECT_FALSE(allowed(ben, "Main", 2));
  editor->close();
}

TEST_F(LoginWindows, TheOperatorFormAddsAndChangesOperatorsThroughTheLogin) {
  ASSERT_TRUE(addOperator({"ANNA", "Anna", 3, true, true}, "password1"));
  long anna = login("ANNA", "password1");
  QWidget* browse = operatorBrowse(anna);
  ASSERT_NE(browse, nullptr);
  auto* list = browse->findChild<QAbstractItemView*>("operators");
  // Insert: the two passwords must match; then Return in the last entry is OK.
  bool closed = false;
  whenShown("Add a new Operator", [&](QWidget& f) {
    typeInto(f, "login", "piet");
    typeInto(f, "name", "Piet Boer");
    typeInto(f, "password", "boer12345");
    typeInto(f, "repeat", "boer12346");
    pressReturn(f, "repeat");
    EXPECT_EQ(presenter_->last().text, "The two passwords differ.");
    EXPECT_TRUE(f.isVisible());
    typeInto(f, "repeat", "boer12345");
    pressReturn(f, "repeat");
    closed = !f.isVisible();
  });
  browse->findChild<QPushButton*>("insert")->click();
  EXPECT_TRUE(closed);
  auto piet = findOperator("piet");
  ASSERT_TRUE(piet);
  EXPECT_EQ(piet->name, "Piet Boer");
  EXPECT_EQ(piet->level, kLowestLevel);
  EXPECT_TRUE(piet->active);
  EXPECT_FALSE(piet->privileged);
  EXPECT_TRUE(verifyPassword("piet", "boer12345"));
  EXPECT_NE(storedHash("piet"), "boer12345");
  EXPECT_EQ(list->model()->rowCount(), 2);
  EXPECT_EQ(list->model()->index(1, 0).data().toString().trimmed(), "piet");

  // Change: the login stays; a blank password keeps the old one; the login's
  // own checks refuse what they refuse (level 4) and keep the form open.
  list->setCurrentIndex(list->model()->index(1, 0));
  whenShown("Change the Operator", [&](QWidget& f) {
    EXPECT_TRUE(f.findChild<QLineEdit*>("login")->isReadOnly());
    typeInto(f, "level", "4");
    pressReturn(f, "repeat");
    EXPECT_EQ(presenter_->last().text, "The level must lie between 1 and 3.");
    typeInto(f, "level", "2");
    typeInto(f, "name", "Piet de Boer");
    pressReturn(f, "repeat");
    closed = !f.isVisible();
  });
  closed = false;
  browse->findChild<QPushButton*>("change")->click();
  EXPECT_TRUE(closed);
  piet = findOperator("piet");
  ASSERT_TRUE(piet);
  EXPECT_EQ(piet->name, "Piet de Boer");
  EXPECT_EQ(piet->level, 2);
  EXPECT_TRUE(verifyPassword("piet", "boer12345"));
  browse->close();
}

TEST_F(LoginWindows, RightsEditorShowsTheRightsAsTheOperatorHoldsThem) {
  ASSERT_TRUE(addOperator({"ANNA", "Anna", 3, true, true}, "password1"));  // the administrator flag
  ASSERT_TRUE(addOperator({"BEN", "Ben", 1, false, true}, "password2"));
  ASSERT_TRUE(addOperator({"CARL", "Carl", 3, false, true}, "password3"));
  // Position 3 is left empty: the items keep their places in the rights.
  const std::string items = "Access|BrowseOpr||Delete" + std::string(246, '|');
  setItemLevel("RightsTest", "BrowseOpr", kSupervisorLevel);
  registerAccessItems("RightsTest", items);
  ASSERT_TRUE(setRights("BEN", "RightsTest", "1101"));
  ASSERT_TRUE(setRights("CARL", "RightsTest", "1010"));
  long anna = login("ANNA", "password1");
  long ben = login("BEN", "password2");
  QWidget* editor = setAccess(anna, "RightsTest", items);
  ASSERT_NE(editor, nullptr);
  auto* who = editor->findChild<QComboBox*>("operator");
  auto* note = editor->findChild<QLabel*>("adminNote");
  auto box = [&](const char* item) { return editor->findChild<QCheckBox*>(QString("item:") + item); };
  ASSERT_TRUE(note && box("Access") && box("BrowseOpr") && box("Delete"));

  struct Case {
    const char* login;
    bool note;
    // ticked and enabled, for Access, BrowseOpr and Delete
    std::array<bool, 3> ticked, enabled;
  };
  const std::vector<Case> cases = {
      // The flag holds every right: all ticked, none to change.
      {"ANNA", true, {true, true, true}, {false, false, false}},
      // Level 1 withholds BrowseOpr although it is stored as allowed.
      {"BEN", false, {true, false, true}, {true, false, true}},
      // Level 3 without the flag: the stored rights, all to change.
      {"CARL", false, {true, false, false}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    who->setCurrentIndex(who->findData(c.login));
    EXPECT_EQ(note->isVisibleTo(editor), c.note);
    const char* names[] = {"Access", "BrowseOpr", "Delete"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(box(names[i])->isChecked(), c.ticked[i]) << names[i];
      EXPECT_EQ(box(names[i])->isEnabled(), c.enabled[i]) << names[i];
    }
  }
  // The reason is shown with the withheld item.
  who->setCurrentIndex(who->findData("BEN"));
  EXPECT_EQ(box("BrowseOpr")->text(), "BrowseOpr (withheld: needs level 3)");
  EXPECT_FALSE(allowed(ben, "RightsTest", 2));
  EXPECT_TRUE(allowed(ben, "RightsTest", 4));

  // Saving changes only what can be changed: the stored BrowseOpr stays.
  box("Delete")->setChecked(false);
  editor->findChild<QPushButton*>("save")->click();
  EXPECT_EQ(rightsOf("BEN", "RightsTest").substr(0, 4), "1100");
  EXPECT_FALSE(allowed(ben, "RightsTest", 4));
  editor->close();
}

TEST_F(LoginWindows, WhoIsOnNetworkListsTheSessions) {
  ASSERT_TRUE(addOperator({"ANNA", "Anna", 3, true, true}, "password1"));
  long anna = login("ANNA", "password1");
  setRunNumber(anna, 12);
  QWidget* w = currentlyLoggedIn();
  auto* table = w->findChild<QTableWidget*>("loggedOn");
  ASSERT_EQ(table->rowCount(), 1);
  EXPECT_EQ(table->item(0, 0)->text(), "ANNA");
  EXPECT_EQ(table->item(0, 4)->text(), "12");
  w->close();
}

}  // namespace
