// The login's windows: the login itself (with the first supervisor of an
// empty installation), logon again, change password, the operators browse and
// form, the access-rights editor of a window's items, and Who is on Network.
//
// The questions that must be answered before the program goes on (login,
// first supervisor, new password) go through a Prompter; the program uses the
// dialogs, tests set a scripted prompter. The other windows open without
// blocking, as windows of their own, and close themselves. They are windows
// of the framework (ui/): the operators browse a list declaration, the
// operator form a form declaration whose record goes through the calls of
// login.h, the rest dialogs and views.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QWidget;
class QObject;

namespace kvr::login {

struct NewSupervisor {
  std::string login, name, password;
};

class Prompter {
 public:
  virtual ~Prompter();
  // The first start on an empty installation: the first supervisor. False
  // when the user cancels. `problem` tells why the last answer was refused.
  virtual bool firstSupervisor(NewSupervisor& out, const std::string& problem) = 0;
  // Login name and password. False when the user cancels.
  virtual bool credentials(const std::string& title, std::string& login, std::string& password,
                           const std::string& problem) = 0;
  // The old password and the new one (typed twice and compared by the
  // dialog). False when the user cancels.
  virtual bool passwordChange(std::string& oldPassword, std::string& newPassword, const std::string& problem) = 0;
};

// The prompter of the dialogs below.
class DialogPrompter : public Prompter {
 public:
  explicit DialogPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  bool firstSupervisor(NewSupervisor& out, const std::string& problem) override;
  bool credentials(const std::string& title, std::string& login, std::string& password,
                   const std::string& problem) override;
  bool passwordChange(std::string& oldPassword, std::string& newPassword, const std::string& problem) override;

 private:
  QWidget* parent_;
};

// The prompter in use (a DialogPrompter until another is set).
void setPrompter(std::shared_ptr<Prompter> prompter);
Prompter& prompter();

// The login: on an empty installation first the first supervisor (level 3,
// administrator flag), then the login. Returns the application number, 0 when
// cancelled. At most `attempts` wrong answers are allowed. Starts the timer
// that renews the lease of the session.
long loginText(int attempts = 3);
// Logon again: the session takes the new login. False when cancelled or
// refused (the session keeps its login then).
bool changeLoginEx(long app, int attempts = 3);
// Change password of the session's operator. True when changed.
bool changePassword(long app);

// The operators browse (level 3 only; others get "AccessRestricted").
// Returns the window, or null when refused.
QWidget* operatorBrowse(long app, QWidget* parent = nullptr);
// The access-rights editor of a window's items ("Access|InsertBtn|..."), for
// supervisors. Returns the window, or null when refused.
QWidget* setAccess(long app, std::string_view procedure, std::string_view items, QWidget* parent = nullptr);
// Who is on Network: the logged-on programs of the installation.
QWidget* currentlyLoggedIn(QWidget* parent = nullptr);

// Keeps renewing the leases of this process's sessions (every third of the
// lease) while `owner` lives; started by loginText.
void startLeaseTimer(QObject* owner = nullptr);

// The caption of the administrator flag in the operator form.
inline constexpr const char* kPrivilegedCaption = "System administrator";

}  // namespace kvr::login
