// The multiple-selection list: the user ticks any number of rows and
// confirms with OK.
//
// The rows are a copy of the source records in a work table of the run (the
// tick is a flag in each copied row); the list, the tick count and every bulk
// action work on that copy, never on the source table. When the window opens
// it empties the work table and calls buildRows() in one transaction; a
// member ticks rows in advance by setting their flag there.
//
// Ticking: a double-click reverses the highlighted row's tick; "Select One"
// and "Deselect One" tick and untick it; "Select All" and "Deselect All" act
// on every row in one transaction. A row whose key field is 0 or blank is
// never ticked or unticked by a single-row action.
//
// With a priority field the ticks are numbered in the order they were made:
// ticking gives the row the highest number plus one ("Select One" on a ticked
// row moves it to the end); unticking sets it to 0 and numbers the ticked rows
// 1, 2, 3 ... again; "Select All" numbers every row on from the highest
// number, in build order. OK then hands back the ticked rows in that order;
// without priorities in build order.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/browse.h"

class QLabel;

namespace kvr::ui {

class MultiSelect : public Browse {
  Q_OBJECT
 public:
  // The actions that change ticks, for telling which one failed.
  enum class Action { Toggle, SelectOne, DeselectOne, SelectAll, DeselectAll, SetTicks, Renumber };

  struct Spec {
    const kvr::TableDef* table = nullptr;  // the work table of the rows
    int selectedField = -1;                // BYTE: 1 ticked, 0 not
    int selectedKey = -1;                  // a key on the flag
    int keyField = -1;                     // 0 or blank: the row cannot be ticked one by one
    int priorityField = -1;                // USHORT place in the tick order (0 unticked); -1 none
    int priorityKey = -1;                  // a key on the priority
    int resultField = -1;                  // the value OK hands back for each ticked row
  };

  MultiSelect(kvr::Context& context, std::string procedure, Spec spec, QWidget* parent = nullptr);
  ~MultiSelect() override;

  const Spec& spec() const { return spec_; }
  // The work table's record buffer in the window's context.
  kvr::FileManager& rows() const;

  // The values of the ticked rows handed back by OK (in tick order with
  // priorities, else in build order); empty after Cancel.
  const std::vector<std::int64_t>& result() const { return result_; }
  int tickCount() const { return count_; }

  // ---- the actions (each updates the count and the list)
  void toggleCurrent();
  void selectOne();
  void deselectOne();
  void selectAll();
  void deselectAll();
  // Sets every row's tick to what `rule` says of it, in one transaction.
  void setTicks(const std::function<bool(const kvr::FileManager&)>& rule);
  bool ok();

  QPushButton* selectAllButton() const { return selectAllBtn_; }
  QPushButton* selectOneButton() const { return selectOneBtn_; }
  QPushButton* deselectAllButton() const { return deselectAllBtn_; }
  QPushButton* deselectOneButton() const { return deselectOneBtn_; }
  QPushButton* okButton() const { return okBtn_; }
  QLabel* countLabel() const { return countLabel_; }
  // The label before the count ("Selected Records .:").
  void setCountPrompt(const QString& prompt);

 protected:
  // Adds the rows to the emptied work table (inside a transaction); false
  // after telling why ends the opening.
  virtual bool buildRows() = 0;
  // For each ticked row, in the order of the result, when OK is pressed
  // (the row is in rows()' buffer).
  virtual void acceptRow(kvr::FileManager& row) {}
  // After every ticked row was handed back; false keeps the window open.
  virtual bool accepted() { return true; }
  // A step of an action failed: the transaction over the work table was
  // not begun (`update` false; `code` the transaction's answer) or a row
  // was not changed (`update` true; the work table's errorCode() and
  // errorText() say why). The action stops there and what it changed in
  // its transaction is rolled back. The default tells it with the table
  // layer's message (27 or 31).
  virtual void tickFailed(Action action, bool update, kvr::FileManager& rows, int code);

  bool opening() override;
  void rowActivated(int row) override;

 private:
  bool emptyRows();
  int highestPriority();
  bool setTick(Action action, bool on, bool renumberAfter);
  bool renumber();
  bool walkAll(Action action, const std::function<bool(kvr::FileManager&)>& change);
  bool begin(Action action);
  // Message 27: the transaction over the work table was not begun.
  void tellNotBegun(int code);
  // Commits the action's transaction, or rolls it back and tells why.
  bool finishChange(Action action, bool ok);
  void recount();
  void after();
  bool ticked(const kvr::FileManager& f) const;
  bool keyBlank(const kvr::FileManager& f) const;

  Spec spec_;
  std::vector<std::int64_t> result_;
  int count_ = 0;
  QPushButton* selectAllBtn_ = nullptr;
  QPushButton* selectOneBtn_ = nullptr;
  QPushButton* deselectAllBtn_ = nullptr;
  QPushButton* deselectOneBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QLabel* countPrompt_ = nullptr;
  QLabel* countLabel_ = nullptr;
};

}  // namespace kvr::ui
