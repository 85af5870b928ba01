// The six measurement forms and what each differs in.
#include "animals/growth/measurementform.h"
#include "common/procedure.h"
#include "core/library.h"
#include "tables/ADCDSC99.h"
#include "tables/ADFCST99.h"
#include "tables/ADFDST99.h"
#include "tables/ADGRW01A.h"
#include "tables/ADGRW02A.h"
#include "tables/ADGRW03A.h"
#include "tables/ADGRW04A.h"
#include "tables/ADGRW05A.h"
#include "tables/ADGRW06A.h"
#include "tables/ADHGHT99.h"
#include "tables/ADRFST99.h"
#include "tables/ADWGHT99.h"
#include "tables/HDATA01B.h"

namespace kvr::animals {

namespace {

// The ruminant scores share everything but their names.
MeasurementMember score(std::string procedure, const TableDef& table, const TableDef& alias, const char* kind,
                        const char* prompt, const char* tipKind, const char* remarksKind, bool tipBreak) {
  const QString k = QString::fromLatin1(kind);
  MeasurementMember m{
      .procedure = std::move(procedure),
      .table = &table,
      .alias = &alias,
      .caption = QStringLiteral("Update %1 Statistics Records...").arg(k),
      .datePrompt = QStringLiteral("Evaluation Date .:"),
      .dateTip = QStringLiteral("Date on which the %1 was evaluated").arg(QString::fromLatin1(tipKind)),
      .valuePrompt = QString::fromLatin1(prompt),
      .valuePicture = "n1",
      .valueTip = QStringLiteral("%1 Score (1 - 5)").arg(k) + (tipBreak ? QStringLiteral("\n") : QString()),
      .valueMessage = QStringLiteral("%1 Score").arg(k),
      .remarksTip =
          QStringLiteral("Any remarks with regard to the %1 of the animal").arg(QString::fromLatin1(remarksKind)),
      .defaultOperatorField = db::HDATA01B::F_GRWHOPRNUMB,
      .responsibility = "016",
      .futureMessage = QStringLiteral("The Evaluation Date cannot be a date in the future"),
      .birthMessage = QStringLiteral("The Evaluation Date cannot be before the Animal's Birth date"),
      .laterMessage =
          QStringLiteral("There is already a %1 record for this Animal\non or after the date of this Evaluation...")
              .arg(k),
      .noResponsibilityMessage = QStringLiteral("This Operator does not have the Ruminant Evaluation Responsibility"),
      .missingCodeMessage = "Unable the read Ruminant Evaluation System Code record",
      .insertTitle = QStringLiteral("Add a %1 Record for: ").arg(k),
      .changeTitle = QStringLiteral("Edit %1 Record for: ").arg(k),
  };
  return m;
}

}  // namespace

const MeasurementMember kMassMember{
    .procedure = "UpdWeightStatistics",
    .table = &db::ADGRW01A::def(),
    .alias = &db::ADWGHT99::def(),
    .operatorField = db::ADGRW01A::F_HOPRNUMB,
    .userNameField = db::ADGRW01A::F_USERNAME,
    .userDateField = db::ADGRW01A::F_USERDATE,
    .userTimeField = db::ADGRW01A::F_USERTIME,
    .caption = QStringLiteral("Update Mass Statistics Records..."),
    .datePrompt = QStringLiteral("Measuring Date .:"),
    .dateTip = QStringLiteral("Date on which the animal was weight"),
    .valuePrompt = QStringLiteral("Mass .:"),
    .valuePicture = "n5",
    .valueTip = QStringLiteral("Mass of the animal {Kg}"),
    .remarksTip = QStringLiteral("Any remarks with regard to the mass of the animal"),
    .defaultOperatorField = db::HDATA01B::F_GRWHOPRNUMB,
    .responsibility = "012",
    .futureMessage = QStringLiteral("The Weigh Date cannot be a date in the future"),
    .birthMessage = QStringLiteral("The Weigh Date cannot be before the Animal's Birth date"),
    .laterMessage =
        QStringLiteral("There is already a Mass record for this Animal\non or after the date of this Measurement..."),
    .noResponsibilityMessage = QStringLiteral("This Operator does not have the Mass Measurement Responsibility"),
    .missingCodeMessage = "Unable the read Mass Measurement System Code record",
    .insertTitle = QStringLiteral("Add a Mass Record for: "),
    .changeTitle = QStringLiteral("Edit Mass Record for: "),
    .gains = true,
};

const MeasurementMember kHeightMember{
    .procedure = "UpdHeightStatistics",
    .table = &db::ADGRW02A::def(),
    .alias = &db::ADHGHT99::def(),
    .caption = QStringLiteral("Update Height Statistics Records..."),
    .datePrompt = QStringLiteral("Measuring Date .:"),
    .dateTip = QStringLiteral("Date on which the animal was measured"),
    .valuePrompt = QStringLiteral("Height .:"),
    .valuePicture = "n6",
    .valueTip = QStringLiteral("Height of the animal {cm}"),
    .remarksTip = QStringLiteral("Any remarks with regard to the height of the animal"),
    .defaultOperatorField = db::HDATA01B::F_HGTHOPRNUMB,
    .responsibility = "013",
    .futureMessage = QStringLiteral("The Measuring Date cannot be a date in the future"),
    .birthMessage = QStringLiteral("The Measuring Date cannot be before the Animal's Birth date"),
    .laterMessage =
        QStringLiteral("There is already a Height record for this Animal\non or after the date of this Measurement..."),
    .noResponsibilityMessage = QStringLiteral("This Operator does not have the Height Measurement Responsibility"),
    .missingCodeMessage = "Unable the read Height Measurement System Code record",
    .insertTitle = QStringLiteral("Add a Height Record for: "),
    .changeTitle = QStringLiteral("Edit Height Record for: "),
};

const MeasurementMember kConditionMember{
    .procedure = "UpdConditionStatistics",
    .table = &db::ADGRW03A::def(),
    .alias = &db::ADCDSC99::def(),
    .caption = QStringLiteral("Update Condition Score Statistics Records..."),
    .datePrompt = QStringLiteral("Evaluation Date .:"),
    .dateTip = QStringLiteral("Date on which the animal was evaluated"),
    .valuePrompt = QStringLiteral("Condition Score .:"),
    .valuePicture = "n3.1",
    .valueTip = QStringLiteral("Animal's Condition Score"),
    .remarksTip = QStringLiteral("Any remarks with regard to the condition of the animal"),
    .defaultOperatorField = db::HDATA01B::F_CONHOPRNUMB,
    .responsibility = "014",
    .futureMessage = QStringLiteral("The Evaluation Date cannot be a date in the future"),
    .birthMessage = QStringLiteral("The Evaluation Date cannot be before the Animal's Birth date"),
    .laterMessage = QStringLiteral(
        "There is already a Condition Score record for this\nAnimal on or after the date of this Evaluation..."),
    .noResponsibilityMessage = QStringLiteral("This Operator does not have the Condition Score Responsibility"),
    .missingCodeMessage = "Unable the read Condition Score System Code record",
    .insertTitle = QStringLiteral("Add a Condition Score Record for: "),
    .changeTitle = QStringLiteral("Edit Condition Score Record for: "),
};

const MeasurementMember kRumenFillMember = score("UpdRumenFillStats", db::ADGRW04A::def(), db::ADRFST99::def(),
                                                 "Rumen Fill", "Rumen Fill .:", "rumen fill", "rumen fill", true);
const MeasurementMember kFaecalConsistencyMember =
    score("UpdFaecalConsistencyStats", db::ADGRW05A::def(), db::ADFCST99::def(), "Faecal Consistency",
          "Faecal Consistency .:", "Faecal Consistency", "Faecal Consistency", false);
const MeasurementMember kFaecalDigestibilityMember =
    score("UpdFaecalDigestibilityStats", db::ADGRW06A::def(), db::ADFDST99::def(), "Faecal Digestibility",
          "Faecal Digestibility .:", "Faecal Digestibility", "Faecal Digestibility", true);

namespace {

// Each form under its procedure name: the request in the context, the animal
// with the call.
LibraryProcedure registered(const MeasurementMember& m) {
  return common::modalProcedure(lib::kvr41(), m.procedure, [&m](Context& c, const ProcedureCall& call) {
    openMeasurementForm(c, m, c.globalRequest, call.animal.value_or(0));
  });
}

const LibraryProcedure registration[] = {registered(kMassMember),
                                         registered(kHeightMember),
                                         registered(kConditionMember),
                                         registered(kRumenFillMember),
                                         registered(kFaecalConsistencyMember),
                                         registered(kFaecalDigestibilityMember)};

}  // namespace

}  // namespace kvr::animals
