// Filter and option dialogs, and read-only views.
//
// A Dialog edits values of its caller (variables bound to its fields) and
// writes nothing to a table by itself. Its OK button (the text is the
// window's: "&Ok", "&Filter" ...) reads every field, checks the fields of
// tables against their rules, runs the OK steps in order and then apply(),
// and closes with RequestCompleted; Cancel closes with RequestCancelled.
//
//   class SelAnimalFilters : public kvr::ui::Dialog { ... };
//   SelAnimalFilters w(ctx, values);
//   if (w.run() == kvr::ui::RequestCompleted) ...
//
// A View shows values read-only with a Close button.
#pragma once

#include "ui/fields.h"

namespace kvr::ui {

class Dialog : public FieldWindow {
  Q_OBJECT
 public:
  Dialog(kvr::Context& context, std::string procedure, QWidget* parent = nullptr);
  ~Dialog() override;

  QPushButton* okButton() const { return okBtn_; }
  QPushButton* cancelButton() const { return cancelBtn_; }
  bool accepted() const { return response() == RequestCompleted; }

  bool ok();
  void cancel() { finish(RequestCancelled); }

 protected:
  // After the checks passed, before the window closes: hand the values
  // back to the caller.
  virtual void apply() {}
  bool opening() override;
  void opened() override;
  bool closing(int response) override;

 private:
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

// The filter window and the option window of a report or process are
// dialogs.
using FilterDialog = Dialog;
using OptionDialog = Dialog;

class View : public FieldWindow {
  Q_OBJECT
 public:
  View(kvr::Context& context, std::string procedure, QWidget* parent = nullptr);
  ~View() override;
  QPushButton* closeButton() const { return closeBtn_; }

 protected:
  // The window's own reading of what it shows (before it is displayed);
  // false cancels the opening after telling why.
  virtual bool load() { return true; }
  bool opening() override;
  bool closing(int response) override;

 private:
  QPushButton* closeBtn_ = nullptr;
};

}  // namespace kvr::ui
