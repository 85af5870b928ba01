// The base of every window of the system.
//
// A window belongs to a procedure: it has the procedure's name (its section
// in the settings file, its name for the error reports and the access
// rights) and works in a procedure context (its tables, record buffers and
// request and response). A window started from a menu gets a context of its
// own; a window that another one calls (a form, a selection list) works in
// its caller's context, so that the record it leaves in a buffer is there for
// the caller.
//
// Opening a window:
//   1. takes its request from the context's globalRequest and clears the
//      request and response;
//   2. asks the access-rights interface for the procedure's items; when the
//      first ("Access") is refused it shows the "AccessRestricted" message,
//      answers RequestCancelled and does not open;
//   3. runs opening() (tables, the window's own set-up); false cancels;
//   4. restores the position and size kept under the procedure name, shows
//      the window (as a sub-window of the frame's MDI area when one is set
//      and the window is not modal), starts its focus highlight and hides the
//      buttons the rights refuse.
// Closing saves the position and size, runs closing() and leaves the
// response in the context's globalResponse.
//
// run() opens the window modally and returns its response when it closes;
// open() shows it and returns at once.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "table/table.h"
#include "ui/focushighlight.h"

class QAbstractButton;
class QMdiArea;

namespace kvr::ui {

// The requests a window is called with and the responses it answers with
// (the context's globalRequest and globalResponse).
enum Request : int {
  NoRequest = 0,
  InsertRecord = 1,
  ChangeRecord = 2,
  DeleteRecord = 3,
  SelectRecord = 4,
  ViewRecord = 6
};
enum Response : int { NoResponse = 0, RequestCompleted = 1, RequestCancelled = 2 };

// The frame's MDI area, where windows opened with open() are placed.
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

// Tells every open window that a table was changed (a form does so after each
// completed insert, change or delete). Windows that show the table read it
// again.
class TableNotifier : public QObject {
  Q_OBJECT
 public:
  static TableNotifier& instance();
  void notify(const kvr::TableDef& table) { emit changed(&table.baseTable()); }
 signals:
  void changed(const kvr::TableDef* baseTable);
};
void tableChanged(const kvr::TableDef& table);

class Window : public QWidget {
  Q_OBJECT
 public:
  Window(kvr::Context& context, std::string procedure, QWidget* parent = nullptr);
  ~Window() override;

  kvr::Context& context() const { return ctx_; }
  const std::string& procedure() const { return procedure_; }
  // The request the window was opened with; its response so far.
  int request() const { return request_; }
  int response() const { return response_; }
  bool isOpen() const { return open_; }

  // Shows the window and returns at once; false when it was not opened
  // (refused or cancelled by opening()).
  bool open();
  // Opens the window modally and returns its response when it closes.
  int run();
  // Closes the window with the response.
  void finish(int response);

  // Access items of the window after "Access" (item 1), in order: item 2
  // is the first name given.
  void setAccessItems(std::vector<std::string> names);
  std::string accessItems() const;
  // Whether the item (1-based) is allowed; asks the interface again when
  // `refresh` is set.
  bool allowed(int item, bool refresh = false);
  const std::string& rights() const { return rights_; }
  // Hides the button while its item is refused (it stays hidden while the
  // window is open); when pressed, the item is checked again and the
  // handler runs only when it is allowed.
  void guard(QAbstractButton* button, int item, std::function<void()> handler = {});

  FocusHighlightClass& focusHighlight() { return highlight_; }

  // Whether position and size are kept under the procedure name (on).
  void setKeepGeometry(bool on) { keepGeometry_ = on; }
  // Whether open() shows the window as a window of its own even when the
  // frame's MDI area is set (off: a sub-window of the frame).
  void setOwnWindow(bool on) { ownWindow_ = on; }
  // Whether the window asks the access-rights interface for its items
  // (on); off: every item is allowed (the login's own windows, which come
  // before any operator has logged on, or check the level themselves).
  void setRightsAsked(bool on) { rightsAsked_ = on; }

 signals:
  void finished(int response);

 protected:
  // The window's own opening (tables, first values); false cancels the
  // opening with RequestCancelled (the method tells the user why).
  virtual bool opening() { return true; }
  // After the window is shown.
  virtual void opened() {}
  // Before the window closes, with the response it closes with; false
  // keeps it open.
  virtual bool closing(int response) { return true; }
  // After the rights were read again (when the window regains the focus).
  virtual void rightsRead() {}
  // Each time the window becomes the active window (not the first time).
  virtual void activated() {}
  // Escape and the window's Cancel: the default closes with
  // RequestCancelled.
  virtual void cancelRequested() { finish(RequestCancelled); }
  // The response of a window closed by its close box.
  virtual int closeResponse() const { return RequestCancelled; }
  // The response of an opening that opening() ended (RequestCancelled
  // unless set before returning false).
  void setOpeningResponse(int response) { openingResponse_ = response; }

  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

  void readRights();
  void applyRights();

 private:
  kvr::Context& ctx_;
  std::string procedure_;
  std::string previousProcedure_;
  std::vector<std::string> items_;
  std::string rights_;
  int request_ = 0;
  int response_ = 0;
  bool open_ = false;
  int pendingResponse_ = 0;
  int openingResponse_ = RequestCancelled;
  bool modal_ = false;
  bool keepGeometry_ = true;
  bool ownWindow_ = false;
  bool rightsAsked_ = true;
  bool skipNextRightsRead_ = false;
  bool firstActivation_ = true;
  struct Guard {
    QPointer<QAbstractButton> button;
    int item;
  };
  std::vector<Guard> guards_;
  QPointer<QWidget> caller_;  // the window that was active when a modal one opened
  FocusHighlightClass highlight_;
};

}  // namespace kvr::ui
