// The record form of one growth or ruminant measurement of an animal: a
// mass, a height, a condition score, a rumen fill, a faecal consistency or a
// faecal digestibility score. The six forms are one design; a member gives
// its table, its fields and its texts, and the form does the rest:
//
//   - the animal comes with the call; no animal, an animal that cannot be
//     read, or a herd/breed record that cannot be read ends the form with
//     the request cancelled;
//   - insert: the date is required (a blank date would skew every later
//     gain), may not lie in the future nor before birth, and must be after
//     the animal's latest record of the kind; change: the date is read-only;
//   - the herd operator is looked up by identification (F4 or an unknown
//     code opens the operator list) and must hold the member's
//     responsibility; a missing responsibility code ends only the action;
//   - OK stamps the record with the login, date and time, and the mass form
//     stores the daily gains since the previous weighing and since birth.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "table/table.h"
#include "ui/formdecl.h"

namespace kvr::animals {

struct MeasurementMember {
  std::string procedure;
  const kvr::TableDef* table = nullptr;
  const kvr::TableDef* alias = nullptr;  // read for the latest record of the kind
  // Fields of the table (the keys: 0 by animal and date, 1 the same
  // newest first).
  int dateField = 1, valueField = 2, operatorField = 3, userNameField = 4, userDateField = 5, userTimeField = 6;
  QString caption, datePrompt, dateTip, valuePrompt;
  std::string valuePicture;
  QString valueTip, valueMessage, remarksTip;
  int defaultOperatorField = -1;  // of the herd/breed parameters
  std::string responsibility;     // the "RSPC" code
  QString futureMessage, birthMessage, laterMessage, noResponsibilityMessage;
  std::string missingCodeMessage;
  QString insertTitle, changeTitle;
  bool gains = false;  // the mass form's ADG and ADA (fields 3 and 4)
};

extern const MeasurementMember kMassMember, kHeightMember, kConditionMember, kRumenFillMember, kFaecalConsistencyMember,
    kFaecalDigestibilityMember;

class MeasurementForm : public ui::DeclaredForm {
 public:
  MeasurementForm(kvr::Context& context, const MeasurementMember& member, std::uint32_t animal,
                  QWidget* parent = nullptr);
  const MeasurementMember& member() const { return member_; }
  ui::Field& dateEntry() const { return entry(0); }
  ui::Field& valueEntry() const { return entry(1); }
  ui::Field& operatorEntry() const { return entry(2); }

  // The checks of the entries and of OK (each tells its refusal), and the
  // stamp and gains put into the record before it is written.
  bool dateAllowed();
  bool responsibilityHeld();
  bool laterRecordAbsent();
  bool stamp();

 protected:
  bool opening() override;
  void primeRecord() override;

 private:
  const MeasurementMember& member_;
  std::uint32_t animal_;
  std::uint16_t herd_ = 0, lactation_ = 0, gender_ = 0;
  kvr::Date birth_ = 0;
  std::uint16_t defaultOperator_ = 0;
};

// Opens the member's form for the request (the record in the table's buffer
// for change, delete and view) on the animal; answers the response.
int openMeasurementForm(kvr::Context& ctx, const MeasurementMember& member, int request, std::uint32_t animal,
                        QWidget* parent = nullptr);

}  // namespace kvr::animals
