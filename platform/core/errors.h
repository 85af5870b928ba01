// The error manager: the numbered messages of the table layer, their texts
// with the details of the failure put in, and the one presenter through which
// every message box of the program is shown. The program sets a presenter that
// shows real message boxes; tests set a RecordingPresenter.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kvr {

// The details put into a message's text in place of its % names.
struct ErrorArgs {
  std::string field;      // %Field: the field's description
  std::string message;    // %Message: the text the caller passes
  std::string file;       // %File: the table's display name
  std::string key;        // %Key
  std::string errorText;  // %ErrorText
  int errorCode = 0;      // %ErrorCode
  std::string error;      // %Error
  int fileErrorCode = 0;  // %FileErrorCode
  std::string fileError;  // %FileError
};

enum class Icon { None, Information, Question, Exclamation, Error };

// Button captions.
namespace button {
inline constexpr std::string_view Ok = "OK";
inline constexpr std::string_view Yes = "Yes";
inline constexpr std::string_view No = "No";
inline constexpr std::string_view Cancel = "Cancel";
inline constexpr std::string_view Retry = "Retry";
inline constexpr std::string_view Ignore = "Ignore";
inline constexpr std::string_view Abort = "Abort";
}  // namespace button

// A message as the user sees it. `text` has its line breaks as "\n".
struct ShownMessage {
  using Icon = ::kvr::Icon;  // also reachable as ShownMessage::Icon
  int number = 0;            // 0 for a message box that is not a numbered message
  std::string title, text;
  Icon icon = Icon::None;
  std::vector<std::string> buttons;
  int defaultButton = 1;  // 1-based
};

// Shows messages. present() returns the chosen button, 1-based.
class Presenter {
 public:
  virtual ~Presenter();
  virtual int present(const ShownMessage& message) = 0;
};

// For tests: records every message and answers with the queued answers in
// turn, then with the default answer (0 = each message's default button).
class RecordingPresenter : public Presenter {
 public:
  int present(const ShownMessage& message) override;

  void queueAnswer(int button);
  void setDefaultAnswer(int button);
  std::vector<ShownMessage> messages() const;
  std::size_t count() const;
  // The last message; an empty one when none was shown.
  ShownMessage last() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ShownMessage> messages_;
  std::deque<int> answers_;
  int defaultAnswer_ = 0;
};

// Writes messages to standard error and answers with the default button; the
// presenter of a program that has set none.
class StderrPresenter : public Presenter {
 public:
  int present(const ShownMessage& message) override;
};

// How grave a message is, and what throwMessage() returns. For a question
// (User) it returns Benign when the first button (Yes) was chosen and Cancel
// otherwise; for the other levels the level itself after the message was
// shown. Benign messages are not shown.
struct Level {
  enum : int { Benign = 0, User = 1, Program = 2, Fatal = 3, Cancel = 4, Notify = 5 };
};

struct MessageDef {
  int number = 0;
  int level = Level::Notify;
  std::string title;
  std::string text;  // with % names and "|" line breaks
};

class ErrorManager {
 public:
  ErrorManager();

  // The presenter every message goes through; null restores the
  // StderrPresenter. Safe to call from any thread.
  void setPresenter(std::shared_ptr<Presenter> presenter);
  std::shared_ptr<Presenter> presenter() const;

  // Shows message `number` with the details put in; see Level for the
  // result. An unknown number shows "Unknown message <n>" as a Program
  // error.
  int throwMessage(int number, const ErrorArgs& args);
  // Title and text (details put in, "|" as "\n") of a message; empty for an
  // unknown number.
  std::string title(int number) const;
  std::string text(int number, const ErrorArgs& args) const;
  int level(int number) const;
  bool hasMessage(int number) const;
  // Adds a message or replaces one.
  void defineMessage(MessageDef def);
  // The message as it would be shown.
  ShownMessage compose(int number, const ErrorArgs& args) const;

  // A message box through the same presenter; "|" in the text is a line
  // break. Returns the chosen button, 1-based.
  int messageBox(std::string_view title, std::string_view text, Icon icon = Icon::Exclamation,
                 std::vector<std::string> buttons = {std::string(button::Ok)}, int defaultButton = 1);

  // Called after every message shown, with the answer (for the error log).
  using Observer = std::function<void(const ShownMessage&, int answer)>;
  void setObserver(Observer observer);

  // Puts the details in place of the % names; "|" becomes "\n" (only in the
  // template, never in the details). Unknown % names stay as they are.
  static std::string substitute(std::string_view templ, const ErrorArgs& args);

 private:
  int show(const ShownMessage& m);

  mutable std::mutex mutex_;
  std::shared_ptr<Presenter> presenter_;
  Observer observer_;
  std::map<int, MessageDef> messages_;
};

// The process-wide error manager.
ErrorManager& globalErrors();

// globalErrors().messageBox(...).
int messageBox(std::string_view title, std::string_view text, Icon icon = Icon::Exclamation,
               std::vector<std::string> buttons = {std::string(button::Ok)}, int defaultButton = 1);

// The usual "Warning..." box of the shared functions: exclamation icon, one
// OK button.
void warning(std::string_view text);

}  // namespace kvr
