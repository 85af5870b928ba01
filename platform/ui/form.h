// The update form: adds, changes, deletes or shows one record of a table.
//
// The caller puts the record in the table's buffer (for change, delete and
// view), sets the context's globalRequest and runs the form; the form answers
// in globalResponse (RequestCompleted or RequestCancelled). A form of the
// system is a declaration of its fields over the record and its own logic:
//
//   class UpdGroups : public kvr::ui::Form {
//   public:
//     explicit UpdGroups(kvr::Context& c) : Form(c, "UpdGroups", HDATA06A::def()) {
//       setTitles("Add a new Group", "Edit the Group", "Delete the Group", "View Record");
//       addTab("&General");
//       addEntry("Group Code .:", bind(HDATA06A::F_GROUPCODE), "@s8").setRequired(true);
//       addEntry("Milkings .:", bind(HDATA06A::F_MILKINGS), "@n1");
//       addOkStep([this] { return ...; });
//     }
//   };
//
// OK reads every field through its picture, checks the fields of the record
// against the table's field rules (with the table's messages), runs the OK
// steps in order (each may refuse with a warning, or ask a question whose No
// refuses), and completes the request in one transaction: the record is added
// or changed (through the relation manager, so that linked records follow),
// writeRelated() writes what goes with it, and everything is committed or
// rolled back together. After an insert the form starts a new record when the
// insert loop is on. Cancel gives the caller's buffer back as it was.
//
// A delete request asks the confirmation and deletes the record (with its
// relation rules) in one transaction, without opening the window unless
// setShowOnDelete(true) is given (then the record is shown read-only and OK
// deletes it).
#pragma once

#include <QString>

#include "ui/fields.h"

namespace kvr::ui {

class Form : public FieldWindow {
  Q_OBJECT
 public:
  Form(kvr::Context& context, std::string procedure, const kvr::TableDef& table, QWidget* parent = nullptr);
  ~Form() override;

  const kvr::TableDef& table() const { return table_; }
  // The record buffer of the form's table in its context.
  kvr::FileManager& file() const;
  Binding bind(int field, int element = 0) const { return Binding::field(file(), field, element); }
  Binding bindMemo(int memo) const { return Binding::memo(file(), memo); }

  // The window titles of the requests.
  void setTitles(const QString& insert, const QString& change, const QString& remove, const QString& view);
  void setInsertLoop(bool on) { insertLoop_ = on; }
  void setShowOnDelete(bool on) { showOnDelete_ = on; }
  // Seconds the completion waits for the write lock.
  void setLockWait(int seconds) { lockWait_ = seconds; }

  QPushButton* okButton() const { return okBtn_; }
  QPushButton* cancelButton() const { return cancelBtn_; }
  // The records added while the form was open (insert loop).
  int inserted() const { return inserted_; }

  // OK: see the top of this file. True when the request was completed.
  bool ok();
  void cancel();

 protected:
  // Insert: after the record was cleared, its first values.
  virtual void primeRecord() {}
  // Change, delete, view: after the form's fields show the record (the
  // window's own values from it).
  virtual void loaded() {}
  // Delete: whether the record may be deleted (false: it is not, and the
  // method has told why).
  virtual bool deleteCheck() { return true; }
  // Writes the record (insert, change) or deletes it (delete): by default
  // in one transaction with writeRelated(); a form whose record goes
  // through a module's own calls replaces it. False when nothing was
  // written (the method has told why).
  virtual bool store(int request);
  // Inside the completion's transaction, after the record was written (or
  // deleted): what goes with it. False rolls everything back (tell why).
  virtual bool writeRelated(int request) { return true; }
  // After the transaction was committed.
  virtual void completed(int request) {}

  bool opening() override;
  void opened() override;
  bool closing(int response) override;
  void cancelRequested() override { cancel(); }
  int closeResponse() const override { return inserted_ > 0 ? RequestCompleted : RequestCancelled; }

 private:
  bool complete();
  bool removeRecord();
  bool beginWrite();
  void startRecord();
  void setEditable(bool on);

  const kvr::TableDef& table_;
  QString titles_[4];
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  kvr::FileManager::Saved entry_;  // the caller's buffer on opening
  kvr::FileManager::Saved lastInserted_;
  bool insertLoop_ = false;
  bool showOnDelete_ = false;
  bool tablesOpen_ = false;
  int inserted_ = 0;
  int lockWait_ = 5;
};

}  // namespace kvr::ui
