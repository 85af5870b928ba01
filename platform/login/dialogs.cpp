#include "login/dialogs.h"

#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

#include "core/errors.h"
#include "login/login.h"

namespace kvr::login {

namespace {

std::mutex prompterMutex;
std::shared_ptr<Prompter> currentPrompter;

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& q) { return q.toStdString(); }

QLabel* problemLabel(const std::string& problem) {
  auto* l = new QLabel(q(problem));
  l->setObjectName("problem");
  l->setWordWrap(true);
  l->setStyleSheet("color: #b00000;");
  l->setVisible(!problem.empty());
  return l;
}

QLineEdit* passwordEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  e->setMaxLength(static_cast<int>(kMaxPasswordLength));
  return e;
}

QLineEdit* loginEdit() {
  auto* e = new QLineEdit;
  e->setObjectName("login");
  e->setMaxLength(static_cast<int>(kMaxLoginLength));
  return e;
}

// The OK and Cancel buttons of a dialog: OK closes it only when `check`
// answers no problem; a problem is shown in `problem`.
void addOkCancel(QDialog& d, QVBoxLayout* v, QLabel* problem, std::function<QString()> check = {}) {
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  v->addWidget(bb);
  QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  QObject::connect(bb, &QDialogButtonBox::accepted, &d, [&d, problem, check] {
    QString why = check ? check() : QString();
    if (!why.isEmpty()) {
      problem->setText(why);
      problem->setVisible(true);
      return;
    }
    d.accept();
  });
}

void info(const std::string& title, const std::string& text) {
  kvr::globalErrors().messageBox(title, text, kvr::Icon::Information);
}

// A read-only list of whole rows.
QTableWidget* listTable(const char* name, const QStringList& headings, bool rowSelection) {
  auto* t = new QTableWidget(0, static_cast<int>(headings.size()));
  t->setObjectName(name);
  t->setHorizontalHeaderLabels(headings);
  if (rowSelection) {
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->hide();
  return t;
}

// The row of a window's buttons: the leading ones, then after a stretch the
// trailing ones (Save, Close ...).
struct RowButton {
  const char* text;
  const char* name;
  std::function<void()> pressed;
  bool trailing = false;
};
void addButtonRow(QWidget* owner, QVBoxLayout* v, std::initializer_list<RowButton> buttons) {
  auto* h = new QHBoxLayout;
  bool stretched = false;
  for (const RowButton& b : buttons) {
    if (b.trailing && !stretched) {
      h->addStretch();
      stretched = true;
    }
    auto* button = new QPushButton(b.text);
    button->setObjectName(b.name);
    QObject::connect(button, &QPushButton::clicked, owner, b.pressed);
    h->addWidget(button);
  }
  v->addLayout(h);
}

}  // namespace

Prompter::~Prompter() = default;

// ---- dialogs of the prompter ----

bool DialogPrompter::firstSupervisor(NewSupervisor& out, const std::string& problem) {
  QDialog d(parent_);
  d.setWindowTitle("Create the First Supervisor");
  auto* v = new QVBoxLayout(&d);
  auto* intro = new QLabel(
      "No operator is registered in this installation yet.\n"
      "Create the first supervisor: this operator can then add the other\n"
      "operators and give them their access rights.");
  v->addWidget(intro);
  auto* f = new QFormLayout;
  auto* login = loginEdit();
  login->setText(q(out.login));
  auto* name = new QLineEdit(q(out.name));
  name->setObjectName("name");
  name->setMaxLength(static_cast<int>(kMaxNameLength));
  auto* pw = passwordEdit("password");
  auto* pw2 = passwordEdit("repeat");
  f->addRow("Login name:", login);
  f->addRow("Full name:", name);
  f->addRow("Password:", pw);
  f->addRow("Repeat password:", pw2);
  v->addLayout(f);
  auto* prob = problemLabel(problem);
  v->addWidget(prob);
  addOkCancel(d, v, prob, [&] { return pw->text() != pw2->text() ? QString("The two passwords differ.") : QString(); });
  if (d.exec() != QDialog::Accepted) return false;
  out.login = s(login->text().trimmed());
  out.name = s(name->text().trimmed());
  out.password = s(pw->text());
  return true;
}

bool DialogPrompter::credentials(const std::string& title, std::string& login, std::string& password,
                                 const std::string& problem) {
  QDialog d(parent_);
  d.setWindowTitle(q(title));
  auto* v = new QVBoxLayout(&d);
  auto* f = new QFormLayout;
  auto* l = loginEdit();
  l->setText(q(login));
  auto* p = passwordEdit("password");
  f->addRow("Login name:", l);
  f->addRow("Password:", p);
  v->addLayout(f);
  auto* prob = problemLabel(problem);
  v->addWidget(prob);
  addOkCancel(d, v, prob);
  if (!login.empty()) p->setFocus();
  if (d.exec() != QDialog::Accepted) return false;
  login = s(l->text().trimmed());
  password = s(p->text());
  return true;
}

bool DialogPrompter::passwordChange(std::string& oldPassword, std::string& newPassword, const std::string& problem) {
  QDialog d(parent_);
  d.setWindowTitle("Change Password");
  auto* v = new QVBoxLayout(&d);
  auto* f = new QFormLayout;
  auto* o = passwordEdit("old");
  auto* n = passwordEdit("new");
  auto* n2 = passwordEdit("repeat");
  f->addRow("Present password:", o);
  f->addRow("New password:", n);
  f->addRow("Repeat new password:", n2);
  v->addLayout(f);
  auto* prob = problemLabel(problem);
  v->addWidget(prob);
  addOkCancel(d, v, prob,
              [&] { return n->text() != n2->text() ? QString("The two new passwords differ.") : QString(); });
  if (d.exec() != QDialog::Accepted) return false;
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
        if (app) startLeaseTimer();
        else kvr::globalErrors().messageBox("Login", error, kvr::Icon::Exclamation);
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

// ---- operators browse ----

namespace {

// The form of one operator: insert (login and password required) or change
// (password optional: a new one replaces the old).
class OperatorForm : public QDialog {
 public:
  OperatorForm(long app, const Operator* existing, QWidget* parent) : QDialog(parent), app_(app), insert_(!existing) {
    setWindowTitle(insert_ ? "Add a new Operator" : "Change the Operator");
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    login_ = loginEdit();
    name_ = new QLineEdit;
    name_->setObjectName("name");
    name_->setMaxLength(static_cast<int>(kMaxNameLength));
    level_ = new QSpinBox;
    level_->setObjectName("level");
    level_->setRange(kLowestLevel, kSupervisorLevel);
    privileged_ = new QCheckBox(kPrivilegedCaption);
    privileged_->setObjectName("privileged");
    active_ = new QCheckBox("May log in");
    active_->setObjectName("active");
    active_->setChecked(true);
    pw_ = passwordEdit("password");
    pw2_ = passwordEdit("repeat");
    f->addRow("Login name:", login_);
    f->addRow("Full name:", name_);
    f->addRow("Level (3 = supervisor):", level_);
    f->addRow("", privileged_);
    f->addRow("", active_);
    f->addRow(insert_ ? "Password:" : "New password (blank: unchanged):", pw_);
    f->addRow("Repeat password:", pw2_);
    v->addLayout(f);
    problem_ = problemLabel({});
    v->addWidget(problem_);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    v->addWidget(bb);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(bb, &QDialogButtonBox::accepted, this, [this] { save(); });
    if (existing) {
      login_->setText(q(existing->login));
      login_->setReadOnly(true);
      name_->setText(q(existing->name));
      level_->setValue(existing->level);
      privileged_->setChecked(existing->privileged);
      active_->setChecked(existing->active);
    }
    // Only an administrator sets the administrator flag.
    privileged_->setEnabled(isPrivileged(app_));
  }

 private:
  void fail(const std::string& text) {
    problem_->setText(q(text));
    problem_->setVisible(true);
  }
  void save() {
    if (pw_->text() != pw2_->text()) return fail("The two passwords differ.");
    Operator op;
    op.login = s(login_->text().trimmed());
    op.name = s(name_->text().trimmed());
    op.level = level_->value();
    op.privileged = privileged_->isChecked();
    op.active = active_->isChecked();
    std::string error;
    if (insert_) {
      if (!addOperator(op, s(pw_->text()), &error)) return fail(error);
    } else {
      if (!pw_->text().isEmpty()) {
        if (auto p = checkPassword(s(pw_->text())); !p.empty()) return fail(p);
      }
      if (!changeOperator(op, &error)) return fail(error);
      if (!pw_->text().isEmpty() && !setPassword(op.login, s(pw_->text()), &error)) return fail(error);
    }
    accept();
  }

  long app_;
  bool insert_;
  QLineEdit *login_, *name_, *pw_, *pw2_;
  QSpinBox* level_;
  QCheckBox *privileged_, *active_;
  QLabel* problem_;
};

class OperatorBrowse : public QDialog {
 public:
  OperatorBrowse(long app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("OperatorBrowse");
    setWindowTitle("Browse Operators");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    table_ = listTable("operators", {"Login", "Name", "Level", "Administrator", "May log in"}, true);
    v->addWidget(table_);
    addButtonRow(this, v,
                 {{"&Insert", "insert", [this] { edit(true); }},
                  {"&Change", "change", [this] { edit(false); }},
                  {"&Delete", "delete", [this] { remove(); }},
                  {"Close", "close", [this] { close(); }, true}});
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { edit(false); });
    resize(560, 360);
    refresh();
  }

  void refresh() {
    auto ops = operators();
    table_->setRowCount(static_cast<int>(ops.size()));
    for (int r = 0; r < static_cast<int>(ops.size()); ++r) {
      const auto& o = ops[static_cast<std::size_t>(r)];
      table_->setItem(r, 0, new QTableWidgetItem(q(o.login)));
      table_->setItem(r, 1, new QTableWidgetItem(q(o.name)));
      table_->setItem(r, 2, new QTableWidgetItem(QString::number(o.level)));
      table_->setItem(r, 3, new QTableWidgetItem(o.privileged ? "Yes" : ""));
      table_->setItem(r, 4, new QTableWidgetItem(o.active ? "Yes" : "No"));
    }
    if (table_->rowCount() > 0 && table_->currentRow() < 0) table_->selectRow(0);
  }

 private:
  std::string selected() const {
    int r = table_->currentRow();
    if (r < 0 || !table_->item(r, 0)) return {};
    return s(table_->item(r, 0)->text());
  }
  void edit(bool insert) {
    if (currentLevel(app_) != kSupervisorLevel) return secwinMessage("AccessRestricted");
    std::optional<Operator> op;
    if (!insert) {
      op = findOperator(selected());
      if (!op) return;
    }
    OperatorForm f(app_, op ? &*op : nullptr, this);
    if (f.exec() == QDialog::Accepted) refresh();
  }
  void remove() {
    if (currentLevel(app_) != kSupervisorLevel) return secwinMessage("AccessRestricted");
    std::string login = selected();
    if (login.empty()) return;
    int answer = kvr::globalErrors().messageBox("Delete Operator", "Delete the operator " + login + "?",
                                                kvr::Icon::Question, {"Yes", "No"}, 2);
    if (answer != 1) return;
    std::string error;
    if (!removeOperator(login, &error)) kvr::globalErrors().messageBox("Delete Operator", error, kvr::Icon::Exclamation);
    refresh();
  }

  long app_;
  QTableWidget* table_;
};

// ---- access-rights editor ----

class RightsEditor : public QDialog {
 public:
  RightsEditor(std::string procedure, QWidget* parent) : QDialog(parent), procedure_(std::move(procedure)) {
    setObjectName("RightsEditor");
    setWindowTitle(q("Access Rights: " + procedure_));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    operator_ = new QComboBox;
    operator_->setObjectName("operator");
    for (const auto& o : operators()) operator_->addItem(q(o.login + (o.name.empty() ? "" : " - " + o.name)), q(o.login));
    f->addRow("Operator:", operator_);
    v->addLayout(f);
    // Shown for an operator who has the administrator flag.
    note_ = new QLabel("An operator with the administrator flag holds every right.");
    note_->setObjectName("adminNote");
    v->addWidget(note_);
    for (auto& item : accessItemPositions(procedure_)) {
      auto* c = new QCheckBox(q(item.name));
      c->setObjectName(q("item:" + item.name));
      boxes_.push_back({c, std::move(item)});
      v->addWidget(c);
    }
    addButtonRow(this, v, {{"&Save", "save", [this] { store(); }, true}, {"Close", "close", [this] { close(); }, true}});
    connect(operator_, &QComboBox::currentIndexChanged, this, [this] { load(); });
    load();
  }

 private:
  std::string login() const { return s(operator_->currentData().toString()); }
  // The rights as the operator really holds them: those the level withholds
  // unticked, every other one ticked for an administrator; only the stored
  // rights of an operator without the flag can be changed.
  void load() {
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

class WhoIsOn : public QDialog {
 public:
  explicit WhoIsOn(QWidget* parent) : QDialog(parent) {
    setObjectName("WhoIsOnNetwork");
    setWindowTitle("Who is on Network");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    table_ = listTable("loggedOn", {"Login", "Name", "Workstation", "Logged on", "Run"}, false);
    v->addWidget(table_);
    addButtonRow(this, v,
                 {{"&Refresh", "refresh", [this] { refresh(); }, true}, {"Close", "close", [this] { close(); }, true}});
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
      table_->setItem(r, 3, new QTableWidgetItem(QDateTime::fromSecsSinceEpoch(p.started).toString("dd/MM/yyyy hh:mm")));
      table_->setItem(r, 4, new QTableWidgetItem(p.runNumber ? QString::number(p.runNumber) : QString()));
    }
  }

 private:
  QTableWidget* table_;
};

}  // namespace

QWidget* operatorBrowse(long app, QWidget* parent) {
  if (currentLevel(app) != kSupervisorLevel) {
    secwinMessage("AccessRestricted");
    return nullptr;
  }
  auto* w = new OperatorBrowse(app, parent);
  w->show();
  return w;
}

QWidget* setAccess(long app, std::string_view procedure, std::string_view items, QWidget* parent) {
  registerAccessItems(procedure, items);
  if (currentLevel(app) != kSupervisorLevel) {
    secwinMessage("AccessRestricted");
    return nullptr;
  }
  auto* w = new RightsEditor(std::string(procedure), parent);
  w->show();
  return w;
}

QWidget* currentlyLoggedIn(QWidget* parent) {
  auto* w = new WhoIsOn(parent);
  w->show();
  return w;
}

}  // namespace kvr::login
