// The browse: a list of the rows of a table in the order of the tab showing,
// with locators, look-up joins, ranges and filters, and insert, change and
// delete through the table's form.
//
// A browse of the system is a short declaration in the constructor:
//
//   class BrwGroups : public kvr::ui::Browse {
//   public:
//     explicit BrwGroups(kvr::Context& c) : Browse(c, "BrwGroups", HDATA06A::def()) {
//       setWindowTitle("Browse the Production Groups");
//       addTab("Group Code", HDATA06A::GROUPCODEK, Locator::Incremental, HDATA06A::F_GROUPCODE);
//       addTab("Description", HDATA06A::GROUPDESCK, Locator::Entry, HDATA06A::F_GROUPDESC,
//              "Find by Description .:");
//       addColumn("Grp Code", HDATA06A::F_GROUPCODE, "@s8");
//       addColumn("Production Group Description", HDATA06A::F_GROUPDESC, "@s68");
//       setForm([](kvr::Context& c) { return UpdGroups(c).run(); });
//     }
//   };
//
// and its own logic in a few overridden methods (rowChanged, tabChanged,
// callForm ...).
//
// The form protocol: Insert, Change and Delete set the context's
// globalRequest (insert, change, delete), put the highlighted row into the
// record buffers for change and delete, call the form, and read its answer
// from globalResponse; a completed form makes the browse read its rows again,
// positioned on the record the form left in the buffer. In select mode
// (opened with the select request) Select, Enter and a double-click leave the
// highlighted row in the record buffers (read again from the table) and close
// the window with RequestCompleted.
#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/browsemodel.h"
#include "ui/window.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class QHBoxLayout;

namespace kvr::ui {

// A heading sort kept in the settings under a procedure and key ("1D,0A":
// column 1 descending, then column 0 ascending). Read back: nothing when the
// setting does not fit a list of `columns` columns (it is passed over).
std::optional<std::vector<SortColumn>> keptHeadingSort(std::string_view procedure, std::string_view key, int columns);
void keepHeadingSort(std::string_view procedure, std::string_view key, const std::vector<SortColumn>& sort);

enum class Locator {
  None,
  Incremental,  // typed keys collect into a search text; the list moves after each
  Step,         // each key moves to the next row beginning with it
  Entry,        // an entry under the prompt; Enter positions the list
};

class Browse;

// The list of a browse: reads more rows as it scrolls, and hands typed keys
// to the browse's locator.
class BrowseView : public QTableView {
  Q_OBJECT
 public:
  BrowseView(Browse& browse, QWidget* parent = nullptr);
  void keyboardSearch(const QString&) override {}
  // Reads pages so that the visible rows and a margin around them are
  // loaded.
  void ensureRows();
  // Holds back reading while the browse replaces the rows itself.
  struct Hold {
    explicit Hold(BrowseView& v) : view(v), was(v.busy_) { v.busy_ = true; }
    ~Hold() { view.busy_ = was; }
    BrowseView& view;
    bool was;
  };

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int visibleRows() const;
  Browse& browse_;
  bool busy_ = false;
};

// Column headings with the group headings above the columns they span.
class GroupHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit GroupHeader(QWidget* parent = nullptr);
  bool hasGroups() const;
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class Browse : public Window {
  Q_OBJECT
 public:
  enum Button : int {
    SelectButton = 1,
    InsertButton = 2,
    ChangeButton = 4,
    DeleteButton = 8,
    CloseButton = 16,
    CancelButton = 32,
  };

  struct Tab {
    QString label;
    int key = -1;
    int rangeParts = 0;
    bool reversed = false;
    Locator locator = Locator::None;
    int locatorField = -1;
    bool upperCase = true;  // the located text is upper-cased
    QString prompt;
    QWidget* page = nullptr;
    QLabel* promptLabel = nullptr;
    QLineEdit* entry = nullptr;
    QHBoxLayout* extras = nullptr;  // the tab's own controls
    std::map<int, std::function<bool(const RowView&)>> conditions;
  };

  Browse(kvr::Context& context, std::string procedure, const kvr::TableDef& primary, QWidget* parent = nullptr);
  ~Browse() override;

  // ---- declaration
  // A tab: its order (a key of the primary table, -1 the file's order)
  // and its locator on a field of the primary table. The first tab shows
  // when the window opens.
  Tab& addTab(const QString& label, int key, Locator locator = Locator::None, int locatorField = -1,
              const QString& prompt = {});
  // A column over a field of the primary table or of a joined table.
  int addColumn(const QString& heading, int field, std::string_view picture = {}, int element = 0);
  int addColumn(const QString& heading, FieldRef field, std::string_view picture = {});
  // A column whose Windows-1252 text is computed from the row.
  int addComputed(const QString& heading, std::function<std::string(const RowView&)> text, int width = 10,
                  std::string_view picture = {});
  // The icon of a column's cells (a name for icon()); iconOnly hides the
  // column's text.
  void setColumnIcon(int column, std::function<std::string(const RowView&)> icon, bool iconOnly = false);
  // The group heading over the columns added from now on ("" ends it).
  void group(const QString& heading) { group_ = heading; }
  // A look-up join: rows without a match are kept, its columns blank.
  int join(const kvr::TableDef& table, int key, std::vector<JoinDef::Link> links);
  // The scope of every tab.
  void setFilter(std::function<bool(const RowView&)> filter);
  // A range: the first `parts` components of every tab's key are fixed to
  // the values `fill` puts into the buffer.
  void setRange(int parts, std::function<void(kvr::FileManager&)> fill);
  // Named conditions of one tab's order (its filter is the conjunction).
  void setCondition(int tab, int id, std::function<bool(const RowView&)> condition);
  void removeCondition(int tab, int id);
  void clearConditions(int tab);

  // A further table the window uses: opened with the browse's tables when
  // it opens, closed when it closes.
  void useTable(const kvr::TableDef& table) { used_.push_back(&table); }
  // A button of the window's own: on the tab's row of controls (tab >= 0)
  // or in the button row before Close.
  QPushButton* addButton(const QString& text, const QString& tip, std::function<void()> pressed,
                         std::string_view iconName = {}, int tab = -1);

  void setButtons(int buttons);
  // The form that inserts, changes and deletes (it reads the context's
  // globalRequest and leaves globalResponse).
  void setForm(std::function<int(kvr::Context&)> form) { form_ = std::move(form); }
  // The access items (1-based, 0 none) that guard insert, change, delete.
  void setRequestItems(int insertItem, int changeItem, int deleteItem);
  // Whether the rows are read again each time the window is activated (on).
  void setRefreshOnActivate(bool on) { refreshOnActivate_ = on; }
  // Whether a click on a column heading sorts the list (on).
  void setHeadingSortEnabled(bool on);
  bool headingSortEnabled() const { return headingSortEnabled_; }
  void setPageSize(int rows) { model_->setPageSize(rows); }

  // The popup menu of the list: items of the window's own, and items that
  // mirror a button (enabled while it is, choosing one presses it).
  QAction* addMenuItem(const QString& text, const QString& name, std::function<void()> handler);
  QAction* addMenuItem(const QString& text, const QString& name, QAbstractButton* mirrored);
  QAction* addMenuSeparator(const QString& name = {});
  QMenu* addSubMenu(const QString& text);
  QMenu* popupMenu() const { return menu_; }
  // The toolbar over the list.
  QAction* addToolButton(const QString& label, const QString& tip, std::function<void()> handler,
                         std::string_view iconName = {});
  QToolBar* toolBar();

  // ---- state
  BrowseModel& model() { return *model_; }
  BrowseView& list() { return *view_; }
  QTabWidget& tabs() { return *tabs_; }
  const Tab& tab(int index) const { return *tabList_[index]; }
  int tabCount() const { return static_cast<int>(tabList_.size()); }
  int currentTab() const { return current_; }
  void selectTab(int index);
  int currentRow() const;
  void setCurrentRow(int row);
  bool selectMode() const { return selectable_ && request() == SelectRecord; }
  QPushButton* selectButton() const { return selectBtn_; }
  QPushButton* insertButton() const { return insertBtn_; }
  QPushButton* changeButton() const { return changeBtn_; }
  QPushButton* deleteButton() const { return deleteBtn_; }
  QPushButton* closeButton() const { return closeBtn_; }
  QPushButton* cancelButton() const { return cancelBtn_; }
  // The layout of the buttons under the list (for the window's own).
  QHBoxLayout* buttonRow() const { return buttonRow_; }
  // The area under the list (for the window's own controls).
  QVBoxLayout* footer() const { return footer_; }
  // The area above the tabs (for the window's own controls, such as a
  // header that describes what the list shows).
  QVBoxLayout* top() const { return top_; }

  // ---- operations
  // Puts the highlighted row into the record buffers of the context, read
  // again from the table. False when there is none.
  bool loadCurrent();
  // Runs the form with the request; true when it completed.
  bool ask(int request);
  // Select mode: the highlighted row becomes the answer.
  void select();
  // Reads the rows again, keeping the highlighted row in its place.
  void refresh();
  // Locates the current tab's locator on the text (as typed).
  void locate(const QString& text);
  // The text the incremental locator has collected.
  const QString& searchText() const { return search_; }
  // Goes to the first or last row.
  void goFirst();
  void goLast();
  // The heading sort (see BrowseModel): a click on a heading sorts the
  // list by that column, a second click reverses it; with Ctrl the column
  // is added after those already sorted (or, when it is one of them,
  // reversed); with Shift the heading sort is cleared and the tab's own
  // order comes back. Changing tab clears it. The tab's locator then
  // searches the first sorted column. The heading sort is kept in the
  // settings under the procedure ("SortHeader") when the window closes
  // and comes back when it opens.
  void headingClicked(int column, Qt::KeyboardModifiers modifiers);
  void setHeadingSort(std::vector<SortColumn> sort);
  const std::vector<SortColumn>& headingSort() const { return model_->headingSort(); }

 signals:
  void currentRowChanged(int row);

 protected:
  // The form for the request (set in globalRequest); answers the form's
  // response. The default calls the form given to setForm().
  virtual int callForm();
  // After the highlighted row changed.
  virtual void rowChanged(int row) {}
  // After the tab changed (the order is already the new tab's).
  virtual void tabChanged(int tab) {}
  // Just before the popup menu shows.
  virtual void menuOpening() {}
  // A double-click on a row: Select in select mode, else Change.
  virtual void rowActivated(int row);

  bool opening() override;
  void opened() override;
  bool closing(int response) override;
  void activated() override;

  // Opens the tables of the browse in the context (the primary through its
  // relation manager, the joined tables); false after the table's message.
  virtual bool openTables();
  virtual void closeTables();

 private:
  friend class BrowseView;
  void applyOrder(bool reread);
  void applyFilter();
  void updateButtons();
  void typed(QKeyEvent* event);
  void showMenu(const QPoint& globalPos);
  void scheduleRefresh();
  void placeRow(int row, int offset);
  void restoreListFormat();
  void saveListFormat();
  void restoreHeadingSort();
  void sizeColumns();

  std::unique_ptr<BrowseModel> model_;
  BrowseView* view_ = nullptr;
  GroupHeader* header_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QVBoxLayout* main_ = nullptr;
  QVBoxLayout* footer_ = nullptr;
  QVBoxLayout* top_ = nullptr;
  QHBoxLayout* buttonRow_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QMenu* menu_ = nullptr;
  QPushButton* selectBtn_ = nullptr;
  QPushButton* insertBtn_ = nullptr;
  QPushButton* changeBtn_ = nullptr;
  QPushButton* deleteBtn_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  std::vector<std::unique_ptr<Tab>> tabList_;
  std::vector<const kvr::TableDef*> used_;
  int usedOpen_ = 0;
  std::vector<std::pair<QAction*, QPointer<QAbstractButton>>> mirrors_;
  std::function<bool(const RowView&)> filter_;
  std::function<int(kvr::Context&)> form_;
  QString group_;
  QString search_;
  int buttons_ = InsertButton | ChangeButton | DeleteButton | CloseButton;
  int insertItem_ = 0, changeItem_ = 0, deleteItem_ = 0;
  int rangeParts_ = 0;
  int current_ = -1;
  bool refreshOnActivate_ = true;
  bool headingSortEnabled_ = true;
  bool inForm_ = false;

 protected:
  // Whether the select request makes this a selection list (off for a
  // tick list, which answers with its ticks).
  bool selectable_ = true;

 private:
  bool refreshPending_ = false;
  bool tablesOpen_ = false;
};

}  // namespace kvr::ui
