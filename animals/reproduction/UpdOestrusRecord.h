// The heat form: adds the heat that starts a reproduction cycle of an animal,
// shows or edits it. Its entries are checked against the herd's cycle rules
// and the pregnancy status; a new heat is stored as one user action
// (storeNewHeat), with the re-check flags asked about before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tables/ADATA01A.h"
#include "tables/ADREP02A.h"
#include "tables/HDATA01B.h"
#include "ui/formdecl.h"

namespace kvr::animals::repro {

class HeatForm : public ui::DeclaredForm {
 public:
  // The record of a change or view is in the ADREP02A buffer.
  HeatForm(Context& context, std::uint32_t animal, QWidget* parent = nullptr);

  ui::Field& heatDateEntry() const { return entry(QStringLiteral("heatDate")); }
  ui::Field& heatTimeEntry() const { return entry(QStringLiteral("heatTime")); }
  ui::Field& codeEntry() const { return entry(QStringLiteral("code")); }
  ui::Field& spotterEntry() const { return entry(QStringLiteral("spotter")); }
  ui::Field& remarksEntry() const { return entry(QStringLiteral("remarks")); }

  // The steps of the declaration.
  bool dateAllowed();
  bool heatDateLeft();
  bool heatTimeLeft();
  bool codeLeft();
  bool spotterLeft();
  bool sameLactation();
  bool afterCalvingOrPuberty();
  bool orderAndInterval();
  bool storeHeat(int request);
  bool deleteRelated(int request);

  std::string code;           // the observation code as entered
  std::string spotter;        // the spotter's identity as entered
  std::uint32_t matings = 0;  // matings in the lactation

 protected:
  bool opening() override;
  void primeRecord() override;
  void loaded() override;
  // A heat is deleted only when nothing depends on it (told otherwise).
  bool deleteCheck() override;

 private:
  ui::Field& entry(const QString& name) const { return *DeclaredForm::entry(name); }
  db::ADREP02A::Record& cycle() const;
  // The number of the observation code; 0 when there is no such code.
  std::uint16_t heatCode(std::string_view code) const;
  void countMatings(Date until);
  struct Previous {
    Date date = 0;
    Time time = 0;
  };
  std::optional<Previous> previousHeat() const;

  std::uint32_t animal_;
  db::ADATA01A::Record master_{};
  db::HDATA01B::Record params_{};
  bool confirmed_ = false;   // OK passed its checks once
  std::string codeChecked_;  // the code whose questions were answered
  Date codeDefaultedFor_ = 0;  // the heat date that gave the abortion code
};

// Opens the heat form for the request (the record in the ADREP02A buffer
// for a change or a view) and answers its response.
int openHeatForm(Context& ctx, int request, std::uint32_t animal, QWidget* parent = nullptr);

}  // namespace kvr::animals::repro
