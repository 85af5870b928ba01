// Access rights of the windows. A window names its access items ("Access",
// then its own items such as "InsertBtn"); the rights interface answers one
// character per item, '1' meaning allowed. Item 1 decides whether the window
// opens at all; the other items guard buttons. The login module installs its
// implementation when the program starts; until then everything is allowed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace kvr::ui {

class AccessRights {
 public:
  virtual ~AccessRights();
  // The operator's rights for the procedure's items: one character per
  // item of `items` (the names joined by "|", "Access" first), '1' allowed.
  // A shorter answer refuses the items it leaves out.
  virtual std::string allowed(const std::string& procedure, const std::string& items) = 0;
  // Opens the editor of the procedure's rights (Ctrl+F8 in the window).
  virtual void editRights(const std::string& procedure, const std::string& items, QWidget* parent) = 0;
};

// Allows every item and has no editor: the rights before a login module is
// installed.
class AllowEverything : public AccessRights {
 public:
  std::string allowed(const std::string& procedure, const std::string& items) override;
  void editRights(const std::string& procedure, const std::string& items, QWidget* parent) override;
};

// The interface every window asks; null restores AllowEverything.
void setAccessRights(std::shared_ptr<AccessRights> rights);
std::shared_ptr<AccessRights> accessRights();

// The message shown when a window may not be opened ("AccessRestricted").
inline constexpr std::string_view kAccessRestrictedTitle = "Access Restricted";
inline constexpr std::string_view kAccessRestrictedText =
    "You do not have the access rights needed for this option.|Ask your supervisor to grant them.";
// Replaces the title and text of that message (the login module's wording).
void setAccessRestrictedMessage(std::string title, std::string text);
std::string accessRestrictedTitle();
std::string accessRestrictedText();
// Shows the message through the error manager's presenter.
void showAccessRestricted();

// The items as the interface receives them: "Access|" + the names.
std::string accessItemList(const std::vector<std::string>& names);

}  // namespace kvr::ui
