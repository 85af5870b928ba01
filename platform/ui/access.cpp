#include "ui/access.h"

#include <mutex>
#include <vector>

#include "core/errors.h"

namespace kvr::ui {

namespace {

std::mutex gMutex;
std::shared_ptr<AccessRights> gRights;
std::string gTitle(kAccessRestrictedTitle);
std::string gText(kAccessRestrictedText);

}  // namespace

AccessRights::~AccessRights() = default;

std::string AllowEverything::allowed(const std::string&, const std::string& items) {
  std::size_t n = 1;
  for (char c : items)
    if (c == '|') ++n;
  return std::string(n, '1');
}

void AllowEverything::editRights(const std::string&, const std::string&, QWidget*) {}

void setAccessRights(std::shared_ptr<AccessRights> rights) {
  std::lock_guard lock(gMutex);
  gRights = std::move(rights);
}

std::shared_ptr<AccessRights> accessRights() {
  std::lock_guard lock(gMutex);
  if (!gRights) gRights = std::make_shared<AllowEverything>();
  return gRights;
}

void setAccessRestrictedMessage(std::string title, std::string text) {
  std::lock_guard lock(gMutex);
  gTitle = std::move(title);
  gText = std::move(text);
}

std::string accessRestrictedTitle() {
  std::lock_guard lock(gMutex);
  return gTitle;
}

std::string accessRestrictedText() {
  std::lock_guard lock(gMutex);
  return gText;
}

void showAccessRestricted() {
  kvr::messageBox(accessRestrictedTitle(), accessRestrictedText(), Icon::Exclamation);
}

std::string accessItemList(const std::vector<std::string>& names) {
  std::string list = "Access";
  for (const auto& n : names) list += "|" + n;
  return list;
}

}  // namespace kvr::ui
