#include "core/errors.h"

#include <cstdio>

namespace kvr {

namespace {

const MessageDef kMessages[] = {
    {2, Level::Notify, "Access Denied", "Could not get write access to %File so trying read-only."},
    {7, Level::Notify, "Record Was Not Updated", "This record was changed by another station."},
    {11, Level::User, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
    {12, Level::Fatal, "File Creation Error", "Error: (%ErrorText) creating %File."},
    {15, Level::Notify, "Duplicate Key Error", "Adding this record creates a duplicate entry for the key: %Message"},
    {18, Level::Notify, "Field contents error", "The value of %Field must be found in the %Message file."},
    {19, Level::Notify, "Value Error", "The value of %Field must be in the list : %Message."},
    {20, Level::Notify, "Range Error", "The value of %Field must be in range %Message."},
    {21, Level::Notify, "Range Error", "The value of %Field must be lower than %Message."},
    {26, Level::Fatal, "Invalid File",
     "%File has an invalid File structure.|Error: %ErrorCode - %Error|FileError: %FileErrorCode - %FileError|"},
    {27, Level::Notify, "Transaction cancelled", "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {29, Level::Fatal, "File Access Error", "File %File could not be opened.  Error: %ErrorText."},
    {31, Level::Notify, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {33, Level::Notify, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
    {36, Level::Notify, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {37, Level::Notify, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have "
     "been reset to original values."},
    {38, Level::User, "Auto Increment Error",
     "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: %ErrorText.|Try Again?"},
};

// The default button of the questions: deleting asks "No" by default, so an
// unintended Enter keeps the record; retrying a number defaults to "Yes".
int questionDefault(int number) {
  return number == 11 ? 2 : 1;
}

const char* iconName(Icon i) {
  switch (i) {
    case Icon::Information:
      return "information";
    case Icon::Question:
      return "question";
    case Icon::Exclamation:
      return "warning";
    case Icon::Error:
      return "error";
    case Icon::None:
      break;
  }
  return "";
}

}  // namespace

Presenter::~Presenter() = default;

// ---- RecordingPresenter ----

int RecordingPresenter::present(const ShownMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  int answer = defaultAnswer_;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  return answer > 0 ? answer : message.defaultButton;
}

void RecordingPresenter::queueAnswer(int button) {
  std::lock_guard lock(mutex_);
  answers_.push_back(button);
}

void RecordingPresenter::setDefaultAnswer(int button) {
  std::lock_guard lock(mutex_);
  defaultAnswer_ = button;
}

std::vector<ShownMessage> RecordingPresenter::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::size_t RecordingPresenter::count() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

ShownMessage RecordingPresenter::last() const {
  std::lock_guard lock(mutex_);
  return messages_.empty() ? ShownMessage{} : messages_.back();
}

void RecordingPresenter::clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  answers_.clear();
}

// ---- StderrPresenter ----

int StderrPresenter::present(const ShownMessage& m) {
  std::fprintf(stderr, "[%s] %s: %s\n", iconName(m.icon), m.title.c_str(), m.text.c_str());
  return m.defaultButton;
}

// ---- ErrorManager ----

ErrorManager::ErrorManager() : presenter_(std::make_shared<StderrPresenter>()) {
  for (const MessageDef& d : kMessages) messages_[d.number] = d;
}

void ErrorManager::setPresenter(std::shared_ptr<Presenter> presenter) {
  std::lock_guard lock(mutex_);
  presenter_ = presenter ? std::move(presenter) : std::make_shared<StderrPresenter>();
}

std::shared_ptr<Presenter> ErrorManager::presenter() const {
  std::lock_guard lock(mutex_);
  return presenter_;
}

void ErrorManager::setObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::string ErrorManager::substitute(std::string_view templ, const ErrorArgs& a) {
  struct Name {
    std::string_view name;
    std::string value;
  };
  // Longer names first, so that %FileErrorCode is not read as %File.
  const Name names[] = {
      {"%FileErrorCode", std::to_string(a.fileErrorCode)},
      {"%FileError", a.fileError},
      {"%ErrorCode", std::to_string(a.errorCode)},
      {"%ErrorText", a.errorText},
      {"%Message", a.message},
      {"%Error", a.error},
      {"%Field", a.field},
      {"%File", a.file},
      {"%Key", a.key},
  };
  std::string out;
  out.reserve(templ.size() + 64);
  std::size_t i = 0;
  while (i < templ.size()) {
    const char c = templ[i];
    if (c == '|') {
      out += '\n';
      ++i;
      continue;
    }
    if (c == '%') {
      bool done = false;
      for (const Name& n : names)
        if (templ.compare(i, n.name.size(), n.name) == 0) {
          out += n.value;
          i += n.name.size();
          done = true;
          break;
        }
      if (done) continue;
    }
    out += c;
    ++i;
  }
  return out;
}

bool ErrorManager::hasMessage(int number) const {
  std::lock_guard lock(mutex_);
  return messages_.count(number) != 0;
}

void ErrorManager::defineMessage(MessageDef def) {
  std::lock_guard lock(mutex_);
  messages_[def.number] = std::move(def);
}

std::string ErrorManager::title(int number) const {
  std::lock_guard lock(mutex_);
  const auto it = messages_.find(number);
  return it == messages_.end() ? std::string() : it->second.title;
}

std::string ErrorManager::text(int number, const ErrorArgs& args) const {
  std::string templ;
  {
    std::lock_guard lock(mutex_);
    const auto it = messages_.find(number);
    if (it == messages_.end()) return {};
    templ = it->second.text;
  }
  return substitute(templ, args);
}

int ErrorManager::level(int number) const {
  std::lock_guard lock(mutex_);
  const auto it = messages_.find(number);
  return it == messages_.end() ? Level::Program : it->second.level;
}

ShownMessage ErrorManager::compose(int number, const ErrorArgs& args) const {
  MessageDef def;
  {
    std::lock_guard lock(mutex_);
    const auto it = messages_.find(number);
    if (it != messages_.end())
      def = it->second;
    else
      def = MessageDef{number, Level::Program, "Program Error", "Unknown message " + std::to_string(number) + "."};
  }
  ShownMessage m;
  m.number = number;
  m.title = def.title;
  m.text = substitute(def.text, args);
  switch (def.level) {
    case Level::User:
      m.icon = Icon::Question;
      m.buttons = {std::string(button::Yes), std::string(button::No)};
      m.defaultButton = questionDefault(number);
      break;
    case Level::Program:
    case Level::Fatal:
      m.icon = Icon::Error;
      m.buttons = {std::string(button::Ok)};
      break;
    default:
      m.icon = Icon::Exclamation;
      m.buttons = {std::string(button::Ok)};
      break;
  }
  return m;
}

int ErrorManager::show(const ShownMessage& m) {
  std::shared_ptr<Presenter> p;
  Observer obs;
  {
    std::lock_guard lock(mutex_);
    p = presenter_;
    obs = observer_;
  }
  int answer = p->present(m);
  if (answer < 1 || answer > static_cast<int>(m.buttons.size()))
    answer = m.defaultButton;  // a closed box counts as its default
  if (obs) obs(m, answer);
  return answer;
}

int ErrorManager::throwMessage(int number, const ErrorArgs& args) {
  const int lvl = level(number);
  if (lvl == Level::Benign) return Level::Benign;
  const int answer = show(compose(number, args));
  if (lvl == Level::User) return answer == 1 ? Level::Benign : Level::Cancel;
  return lvl;
}

int ErrorManager::messageBox(std::string_view title, std::string_view text, Icon icon,
                             std::vector<std::string> buttonList, int defaultButton) {
  ShownMessage m;
  m.title = std::string(title);
  // "|" is a line break; "%" names are not replaced in a plain box.
  for (char c : text) m.text += c == '|' ? '\n' : c;
  m.icon = icon;
  if (buttonList.empty()) buttonList.push_back(std::string(button::Ok));
  m.buttons = std::move(buttonList);
  m.defaultButton = defaultButton >= 1 && defaultButton <= static_cast<int>(m.buttons.size()) ? defaultButton : 1;
  return show(m);
}

ErrorManager& globalErrors() {
  static ErrorManager manager;
  return manager;
}

int messageBox(std::string_view title, std::string_view text, Icon icon, std::vector<std::string> buttonList,
               int defaultButton) {
  return globalErrors().messageBox(title, text, icon, std::move(buttonList), defaultButton);
}

void warning(std::string_view text) {
  globalErrors().messageBox("Warning...", text, Icon::Exclamation, {std::string(button::Ok)}, 1);
}

}  // namespace kvr
