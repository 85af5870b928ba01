// The frame of the main program: the application window from which every
// function of the system is started. Its start-up logs the operator in,
// prepares the folders, the settings files and the data set, registers the
// run and loads the parameters; its menu bar and toolbar start procedures as
// child windows, each in a procedure context of its own; its timer runs the
// automatic compilations; its shut-down releases what the run holds.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "login/procedures.h"
#include "maintenance/startup/runlog.h"
#include "table/table.h"

class QMdiArea;
class QLabel;
class QTimer;
class QPrinter;

namespace kvr::app {

class MainFrame : public QMainWindow {
 public:
  MainFrame();
  ~MainFrame() override;

  // The start-up. False when the frame does not open: the login was
  // cancelled, the operator may not open the frame, or the program stopped
  // (halted() tells).
  bool init();
  bool halted() const { return halted_; }

  long appNumber() const;
  std::uint32_t runNumber() const { return run_.number; }
  const RunRegistration& registration() const { return run_; }
  QMdiArea* mdiArea() const { return mdi_; }
  // The menu item, menu or toolbar button with that control number.
  QAction* action(int control) const;
  QLabel* statusZone(int zone) const;
  Context& context() { return *ctx_; }
  const std::string& rights() const { return rights_; }

  // The frame of the running program, or null.
  static MainFrame* running();
  // Whether the item's procedure is in the directory (an item without one
  // always is).
  static bool available(int control);

  // The dispatch of a chosen menu item or toolbar button.
  void accepted(int control);
  // Starts a procedure of the directory as a child window in a context of its
  // own. Refused with "AccessRestricted" when the operator may not open it.
  // Returns the window, or null.
  QWidget* startProcedure(const std::string& name, ProcedureCall call);

  // The start-up checks (posted once the frame runs) and one tick of the
  // frame's timer.
  void startUpChecks();
  void timerTick();

  void refreshSessionDisplay();
  void readFrameRights();
  void applyFrameRights();
  void enableFrameItems();
  // File, Select Herd/Data Set.
  void selectDataSet();
  // File, Logon Again.
  void logonAgain();

  // The automatic-run arguments (dispensary, composition, analysis, studbook).
  std::string autoArg(int i) const { return autoArgs_[i]; }

  // The shut-down; runs once, from the close of the frame or from a halt.
  void shutDown();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void buildMenus();
  void buildToolbar();
  void buildStatusBar();
  void openTables();
  void closeDataTables();
  // The frame's tables of the data set (herd and reference tables), closed
  // while another data set is selected.
  bool openDataTables(std::string* why);
  void reopenDataTables();
  void structureVersionCheck(const std::string& dataIni);
  void systemMenuState();
  void restorePosition();
  void savePosition();
  void arrangeIcons();
  void printSetup();
  void startAutomatic(const char* procedure, int argIndex, const std::string& arg, int& dueFlag, int& activeFlag);
  template <class F>
  void guarded(F&& f);
  void halt();
  // The backup reminder of the shut-down. False when a backup was asked for
  // and kvr99 did not take it up (the operator was told).
  bool offerBackup();

  std::unique_ptr<Context> ctx_;
  QMdiArea* mdi_ = nullptr;
  QTimer* timer_ = nullptr;
  std::map<int, QAction*> actions_;
  QLabel* zones_[5] = {};
  std::unique_ptr<QPrinter> printer_;
  std::string rights_;
  bool rightsSkip_ = false;
  std::string autoArgs_[4];
  RunRegistration run_;
  bool tablesOpened_ = false;
  bool windowOpened_ = false;
  bool shutDown_ = false;
  bool backupOffered_ = false;
  bool dataTablesOpen_ = false;
  bool halted_ = false;
  std::string previousProcedure_;
};

}  // namespace kvr::app
