#include "login/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cctype>
#include <functional>
#include <mutex>

#include "core/errors.h"
#include "core/text.h"
#include "kvr01.h"
#include "login/login.h"
#include "tables/GDSEC01A.h"
#include "ui/browse.h"
#include "ui/declare.h"
#include "ui/dialog.h"
#include "ui/formdecl.h"

namespace kvr::login {

namespace {

std::mutex prompterMutex;
std::shared_ptr<Prompter> currentPrompter;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string s(const QString& q) {
  return q.toStdString();
}

using Operators = kvr::db::GDSEC01A;
using kvr::ui::DeclaredForm;

QLabel* problemLabel(const std::string& problem) {
  auto* l = new QLabel(q(problem));
  l->setObjectName("problem");
  l->setWordWrap(true);
  l->setStyleSheet("color: #b00000;");
  l->setVisible(!problem.empty());
  return l;
}

void info(const std::string& title, const std::string& text) {
  kvr::globalErrors().messageBox(title, text, kvr::Icon::Information);
}

// The login's windows work in a context of their own (the login's tables are
// tables of the data dictionary); it is made before the window and lives as
// long as it.
struct OwnContext {
  std::unique_ptr<kvr::Context> ownContext = std::make_unique<kvr::Context>(kvr::db::dictionary());
};

// The login's windows come before any operator has logged on, or check the
// operator's level themselves: they never ask the access rights, and open as
// windows of their own.
void ownWindow(kvr::ui::Window& w) {
  w.setRightsAsked(false);
  w.setOwnWindow(true);
}

// A question of the prompter: entries taken as typed (a password byte for
// byte, never through a picture), the problem of the last answer under them,
// Return for OK.
class Prompt : private OwnContext, public kvr::ui::Dialog {
 public:
  Prompt(const char* procedure, const std::string& title, QWidget* parent) : Dialog(*ownContext, procedure, parent) {
    setWindowTitle(q(title));
    setKeepGeometry(false);
    setDefaultButton(okButton());
    ownWindow(*this);
  }
  void intro(const QString& text) { addWidget({}, new QLabel(text)); }
  QLineEdit* line(const QString& prompt, const char* name, std::size_t maxLength, bool password,
                  const std::string& text = {}) {
    QLineEdit* e = addEntry(prompt, kvr::ui::Binding()).edit();
    e->setObjectName(name);
    e->setMaxLength(static_cast<int>(maxLength));
    if (password) e->setEchoMode(QLineEdit::Password);
    e->setText(q(text));
    return e;
  }
  void problem(const std::string& text) {
    problem_ = problemLabel(text);
    addWidget({}, problem_);
  }
  // OK only when the two entries are alike; else `why` under the entries.
  void alike(QLineEdit* a, QLineEdit* b, const char* why) {
    addOkStep([this, a, b, why] {
      if (a->text() == b->text()) return true;
      problem_->setText(why);
      problem_->setVisible(true);
      return false;
    });
  }
  void startAt(QLineEdit* e) { start_ = e; }
  bool answered() { return run() == kvr::ui::RequestCompleted; }

 protected:
  void opened() override {
    Dialog::opened();
    if (start_) select(start_);
  }

 private:
  QLabel* problem_ = nullptr;
  QLineEdit* start_ = nullptr;
};

// A read-only list of whole rows.
QTableWidget* listTable(const char* name, const QStringList& headings) {
  auto* t = new QTableWidget(0, static_cast<int>(headings.size()));
  t->setObjectName(name);
  t->setHorizontalHeaderLabels(headings);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->hide();
  return t;
}

}  // namespace

Prompter::~Prompter() = default;

// ---- dialogs of the prompter ----

bool DialogPrompter::firstSupervisor(NewSupervisor& out, const std::string& problem) {
  Prompt d("CreateSupervisor", "Create the First Supervisor", parent_);
  d.intro(
      "No operator is registered in this installation yet.\n"
      "Create the first supervisor: this operator can then add the other\n"
      "operators and give them their access rights.");
  QLineEdit* login = d.line("Login name:", "login", kMaxLoginLength, false, out.login);
  QLineEdit* name = d.line("Full name:", "name", kMaxNameLength, false, out.name);
  QLineEdit* pw = d.line("Password:", "password", kMaxPasswordLength, true);
  QLineEdit* pw2 = d.line("Repeat password:", "repeat", kMaxPasswordLength, true);
  d.problem(problem);
  d.alike(pw, pw2, "The two passwords differ.");
  if (!d.answered()) return false;
  out.login = s(login->text().trimmed());
  out.name = s(name->text().trimmed());
  out.password = s(pw->text());
  return true;
}

bool DialogPrompter::credentials(const std::string& title, std::string& login, std::string& password,
                                 const std::string& problem) {
  Prompt d("Login", title, parent_);
  QLineEdit* l = d.line("Login name:", "login", kMaxLoginLength, false, login);
  QLineEdit* p = d.line("Password:", "password", kMaxPasswordLength, true);
  d.problem(problem);
  if (!login.empty()) d.startAt(p);
  if (!d.answered()) return false;
  login = s(l->text().trimmed());
  password = s(p->text());
  return true;
}

bool DialogPrompter::passwordChange(std::string& oldPassword, std::string& newPassword, const std::string& problem) {
  Prompt d("ChangePassword", "Change Password", parent_);
  QLineEdit* o = d.line("Present password:", "old", kMaxPasswordLength, true);
  QLineEdit* n = d.line("New password:", "new", kMaxPasswordLength, true);
  QLineEdit* n2 = d.line("Repeat new password:", "repeat", kMaxPasswordLength, true);
  d.problem(problem);
  d.alike(n, n2, "The two new passwords differ.");
  if (!d.answered()) return false;
  oldPassword = s(o->text());
  newPassword = s(n->text());
  return true;
}

void setPrompter(std::shared_ptr<Prompter> p) {
  std::lock_guard<std::mutex> lock(prompterMutex);
  currentPrompter = std::move(p);
}

Prompter& prompter() {
  std::lock_guard<std::mutex> lock(prompterMutex);
  if (!currentPrompter) currentPrompter = std::make_shared<DialogPrompter>();
  return *currentPrompter;
}

// ---- login, logon again, change password ----

void startLeaseTimer(QObject* owner) {
  static QPointer<QTimer> timer;
  if (timer) return;
  QObject* parent = owner ? owner : static_cast<QObject*>(QCoreApplication::instance());
  if (!parent) return;
  timer = new QTimer(parent);
  timer->setInterval(std::max(1, leaseSeconds() * 1000 / 3));
  QObject::connect(timer, &QTimer::timeout, [] { renewLeases(); });
  timer->start();
}

long loginText(int attempts) {
  std::string problem;
  if (!hasOperators()) {
    NewSupervisor ns;
    for (;;) {
      if (!prompter().firstSupervisor(ns, problem)) return 0;
      Operator op;
      op.login = ns.login;
      op.name = ns.name;
      op.level = kSupervisorLevel;
      op.privileged = true;
      std::string error;
      if (addOperator(op, ns.password, &error)) {
        long app = login(ns.login, ns.password, &error);
        if (app)
          startLeaseTimer();
        else
          kvr::globalErrors().messageBox("Login", error, kvr::Icon::Exclamation);
        return app;
      }
      problem = error;
      ns.password.clear();
    }
  }
  std::string title = setup().appName.empty() ? std::string("Login") : setup().appName + " | Veldrana";
  std::string name;
  for (int i = 0; i < std::max(1, attempts); ++i) {
    std::string password;
    if (!prompter().credentials(title, name, password, problem)) return 0;
    long app = login(name, password, &problem);
    if (app) {
      startLeaseTimer();
      return app;
    }
  }
  kvr::globalErrors().messageBox("Login", "The login was refused: " + problem, kvr::Icon::Exclamation);
  return 0;
}

bool changeLoginEx(long app, int attempts) {
  std::string problem;
  std::string name;
  for (int i = 0; i < std::max(1, attempts); ++i) {
    std::string password;
    if (!prompter().credentials("Logon Again", name, password, problem)) return false;
    if (relogin(app, name, password, &problem)) return true;
  }
  kvr::globalErrors().messageBox("Logon Again", "The login was refused: " + problem, kvr::Icon::Exclamation);
  return false;
}

bool changePassword(long app) {
  std::string login = currentLogin(app);
  if (login.empty()) return false;
  std::string problem;
  for (;;) {
    std::string oldPw, newPw;
    if (!prompter().passwordChange(oldPw, newPw, problem)) return false;
    if (!verifyPassword(login, oldPw)) {
      problem = "The present password is not right.";
      continue;
    }
    if (oldPw == newPw) {
      problem = "The new password must differ from the present one.";
      continue;
    }
    if (setPassword(login, newPw, &problem)) {
      info("Change Password", "The password of " + login + " was changed.");
      return true;
    }
  }
}

// ---- operators browse and form ----

namespace {

using kvr::ui::readOnlyIn;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The operator goes through the login's own calls (hash, checks, the last
// administrator), never as a plain write of the record; the form's buffer
// then holds the record as written, for the browse to stand on.
bool storeOperator(DeclaredForm& f, int request) {
  auto& ops = f.context().access<Operators>();
  Operator op;
  op.login = kvr::rtrim(ops.rec.LOGIN.str());
  op.name = kvr::rtrim(ops.rec.NAME.utf8());
  op.level = ops.rec.LEVEL;
  op.privileged = ops.rec.PRIVILEGED != 0;
  op.active = ops.rec.ACTIVE != 0;
  const std::string pw = s(f.entry("password")->text());
  QWidget* password = f.entry("password")->control();
  std::string error;
  if (request == kvr::ui::InsertRecord) {
    if (!addOperator(op, pw, &error)) return f.reject(f.entry("login")->control(), q(error));
  } else {
    if (!pw.empty())
      if (auto p = checkPassword(pw); !p.empty()) return f.reject(password, q(p));
    if (!changeOperator(op, &error)) return f.reject(f.entry("name")->control(), q(error));
    if (!pw.empty() && !setPassword(op.login, pw, &error)) return f.reject(password, q(error));
  }
  ops.clearBuffer();
  ops.rec.UPLOGIN = upper(op.login);
  ops.tryFetch(Operators::UPLOGINK);
  return true;
}

// Insert (login and password required by the login's checks) or change (the
// login stays; a new password replaces the old, blank keeps it).
const kvr::ui::FormDecl kOperatorForm{
    .procedure = "UpdOperator",
    .table = &Operators::def(),
    .titles = {"Add a new Operator", "Change the Operator", "Delete the Operator", "View the Operator"},
    .entries = {kvr::ui::entry("Login name:", Operators::F_LOGIN, "@s12")
                    .named("login")
                    .readOnlyWhen(readOnlyIn({kvr::ui::ChangeRecord})),
                kvr::ui::entry("Full name:", Operators::F_NAME, "@s40").named("name"),
                kvr::ui::entry("Level (3 = supervisor):", Operators::F_LEVEL, "@n1").named("level"),
                kvr::ui::check(kPrivilegedCaption, Operators::F_PRIVILEGED).named("privileged"),
                kvr::ui::check("May log in", Operators::F_ACTIVE).named("active"),
                kvr::ui::entry("Password:", -1).named("password"),
                kvr::ui::entry("Repeat password:", -1).named("repeat")},
    .prime =
        [](DeclaredForm& f) {
          auto& r = f.context().access<Operators>().rec;
          r.LEVEL = static_cast<std::uint8_t>(kLowestLevel);
          r.ACTIVE = 1;
        },
    .ok = {[](DeclaredForm& f) {
      return f.entry("password")->text() == f.entry("repeat")->text() ||
             f.reject(f.entry("repeat")->control(), "The two passwords differ.");
    }},
    .store = storeOperator,
    .returnIsOk = true,
};

class OperatorForm : public DeclaredForm {
 public:
  OperatorForm(kvr::Context& c, long app, QWidget* parent) : DeclaredForm(c, kOperatorForm, parent), app_(app) {
    setRightsAsked(false);
    for (const char* n : {"password", "repeat"}) {
      entry(n)->edit()->setEchoMode(QLineEdit::Password);
      entry(n)->edit()->setMaxLength(static_cast<int>(kMaxPasswordLength));
    }
    if (c.globalRequest == kvr::ui::ChangeRecord)
      entry("password")->promptLabel()->setText("New password (blank: unchanged):");
  }

 protected:
  bool opening() override {
    if (!DeclaredForm::opening()) return false;
    // Only an administrator sets the administrator flag.
    entry("privileged")->setEnabled(isPrivileged(app_));
    return true;
  }

 private:
  long app_;
};

const kvr::ui::BrowseDecl kOperators{
    .procedure = "BrowseOperators",
    .table = &Operators::def(),
    .title = "Browse Operators",
    .tabs = {{"Login", Operators::UPLOGINK}},
    .columns = {{"Login", Operators::F_LOGIN}, {"Name", Operators::F_NAME}, {"Level", Operators::F_LEVEL}},
    .headingSort = false,
};

class OperatorBrowse : private OwnContext, public kvr::ui::Browse {
 public:
  OperatorBrowse(long app, QWidget* parent)
      : Browse(*ownContext, kOperators.procedure, *kOperators.table, parent), app_(app) {
    kvr::ui::declare(*this, kOperators);
    addComputed("Administrator", [](const kvr::ui::RowView& r) { return r.rec<Operators>().PRIVILEGED ? "Yes" : ""; });
    addComputed("May log in", [](const kvr::ui::RowView& r) { return r.rec<Operators>().ACTIVE ? "Yes" : "No"; });
    setForm([this](kvr::Context& c) { return OperatorForm(c, app_, this).run(); });
    setButtons(InsertButton | ChangeButton | DeleteButton | CloseButton);
    struct Named {
      QPushButton* button;
      const char* text;
      const char* name;
    };
    for (auto [b, text, name] : {Named{insertButton(), "&Insert", "insert"}, Named{changeButton(), "&Change", "change"},
                                 Named{deleteButton(), "&Delete", "delete"}, Named{closeButton(), "Close", "close"}}) {
      b->setText(text);
      b->setObjectName(name);
    }
    list().setObjectName("operators");
    setObjectName("OperatorBrowse");
    setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(*this);
    resize(560, 360);
  }

 protected:
  // Insert, change and delete are for supervisors (asked again each time);
  // a delete goes through the login's own call.
  int callForm() override {
    if (currentLevel(app_) != kSupervisorLevel) {
      secwinMessage("AccessRestricted");
      return kvr::ui::RequestCancelled;
    }
    if (context().globalRequest != kvr::ui::DeleteRecord) return Browse::callForm();
    const std::string login = kvr::rtrim(context().access<Operators>().rec.LOGIN.str());
    int answer = kvr::globalErrors().messageBox("Delete Operator", "Delete the operator " + login + "?",
                                                kvr::Icon::Question, {"Yes", "No"}, 2);
    if (answer != 1) return kvr::ui::RequestCancelled;
    std::string error;
    if (!removeOperator(login, &error)) {
      kvr::globalErrors().messageBox("Delete Operator", error, kvr::Icon::Exclamation);
      return kvr::ui::RequestCancelled;
    }
    return kvr::ui::RequestCompleted;
  }

 private:
  long app_;
};

// ---- access-rights editor ----

class RightsEditor : private OwnContext, public kvr::ui::View {
 public:
  RightsEditor(std::string procedure, QWidget* parent)
      : View(*ownContext, "SetAccess", parent), procedure_(std::move(procedure)) {
    setObjectName("RightsEditor");
    setWindowTitle(q("Access Rights: " + procedure_));
    setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(*this);
    operator_ = new QComboBox;
    operator_->setObjectName("operator");
    for (const auto& o : operators())
      operator_->addItem(q(o.login + (o.name.empty() ? "" : " - " + o.name)), q(o.login));
    addWidget("Operator:", operator_);
    // Shown for an operator who has the administrator flag.
    note_ = new QLabel("An operator with the administrator flag holds every right.");
    note_->setObjectName("adminNote");
    addWidget({}, note_);
    for (auto& item : accessItemPositions(procedure_)) {
      auto* c = new QCheckBox(q(item.name));
      c->setObjectName(q("item:" + item.name));
      boxes_.push_back({c, std::move(item)});
      addWidget({}, c);
    }
    addButton("&Save", "Store the ticked rights of the operator", [this] { store(); })->setObjectName("save");
    closeButton()->setObjectName("close");
    connect(operator_, &QComboBox::currentIndexChanged, this, [this] { showHeld(); });
    showHeld();
  }

 private:
  std::string login() const { return s(operator_->currentData().toString()); }
  // The rights as the operator really holds them: those the level withholds
  // unticked, every other one ticked for an administrator; only the stored
  // rights of an operator without the flag can be changed.
  void showHeld() {
    auto op = findOperator(login());
    const bool admin = op && op->privileged;
    note_->setVisible(admin);
    const std::string r = rightsOf(login(), procedure_);
    for (auto& [box, item] : boxes_) {
      const int needs = itemLevel(procedure_, item.name);
      const bool withheld = op && op->level < needs;
      box->setChecked(!withheld && (admin || r[item.position] == '1'));
      box->setEnabled(op && !withheld && !admin);
      box->setText(q(item.name + (withheld ? " (withheld: needs level " + std::to_string(needs) + ")" : "")));
      box->setToolTip(withheld ? q("The operator's level withholds this right whatever is stored.")
                      : admin  ? q("The administrator flag holds this right.")
                               : QString());
    }
  }
  void store() {
    std::string r = rightsOf(login(), procedure_);
    for (const auto& [box, item] : boxes_)
      if (box->isEnabled()) r[item.position] = box->isChecked() ? '1' : '0';
    std::string error;
    if (!setRights(login(), procedure_, r, &error))
      kvr::globalErrors().messageBox("Access Rights", error, kvr::Icon::Exclamation);
  }

  std::string procedure_;
  QComboBox* operator_;
  QLabel* note_;
  std::vector<std::pair<QCheckBox*, AccessItem>> boxes_;
};

// ---- Who is on Network ----

class WhoIsOn : private OwnContext, public kvr::ui::View {
 public:
  explicit WhoIsOn(QWidget* parent) : View(*ownContext, "WhoIsOnNetwork", parent) {
    setObjectName("WhoIsOnNetwork");
    setWindowTitle("Who is on Network");
    setAttribute(Qt::WA_DeleteOnClose);
    ownWindow(*this);
    table_ = listTable("loggedOn", {"Login", "Name", "Workstation", "Logged on", "Run"});
    addWidget({}, table_);
    addButton("&Refresh", "Read the logged-on programs again", [this] { refresh(); })->setObjectName("refresh");
    closeButton()->setObjectName("close");
    auto* t = new QTimer(this);
    t->setInterval(std::max(1000, leaseSeconds() * 500));
    connect(t, &QTimer::timeout, this, [this] { refresh(); });
    t->start();
    resize(600, 300);
    refresh();
  }
  void refresh() {
    auto list = loggedOn();
    table_->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
      const auto& p = list[static_cast<std::size_t>(r)];
      table_->setItem(r, 0, new QTableWidgetItem(q(p.login)));
      table_->setItem(r, 1, new QTableWidgetItem(q(p.name)));
      table_->setItem(r, 2, new QTableWidgetItem(q(p.host)));
      table_->setItem(r, 3,
                      new QTableWidgetItem(QDateTime::fromSecsSinceEpoch(p.started).toString("dd/MM/yyyy hh:mm")));
      table_->setItem(r, 4, new QTableWidgetItem(p.runNumber ? QString::number(p.runNumber) : QString()));
    }
  }

 private:
  QTableWidget* table_;
};

// Opens a window of its own that deletes itself when it closes; null when it
// did not open.
QWidget* openOwn(kvr::ui::Window* w) {
  if (w->open()) return w;
  delete w;
  return nullptr;
}

}  // namespace

QWidget* operatorBrowse(long app, QWidget* parent) {
  if (currentLevel(app) != kSupervisorLevel) {
    secwinMessage("AccessRestricted");
    return nullptr;
  }
  return openOwn(new OperatorBrowse(app, parent));
}

QWidget* setAccess(long app, std::string_view procedure, std::string_view items, QWidget* parent) {
  registerAccessItems(procedure, items);
  if (currentLevel(app) != kSupervisorLevel) {
    secwinMessage("AccessRestricted");
    return nullptr;
  }
  return openOwn(new RightsEditor(std::string(procedure), parent));
}

QWidget* currentlyLoggedIn(QWidget* parent) {
  return openOwn(new WhoIsOn(parent));
}

}  // namespace kvr::login
