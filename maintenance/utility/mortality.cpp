// The mortality user codes: one category of user codes per body system,
// made from the mortality reasons of the system codes. A category is made
// once, in one transaction, so that it is either complete or absent: a
// category that holds any code counts as made.
#include <string>
#include <vector>

#include "core/text.h"
#include "maintenance/utility/run.h"
#include "common/transaction.h"
#include "tables/GDATA02A.h"
#include "tables/GUSER01A.h"

namespace kvr::utility {

using kvr::db::GDATA02A;
using kvr::db::GUSER01A;

namespace {

enum class Code { Any, Begins30, From030To035, Is036Or037 };

struct Pass {
  const char* group;  // the body-system group the description contains (null: any)
  Code code;
  bool whole;         // the whole description stored, else the part after the group
  std::uint16_t add;  // error number of the adding
};

struct Category {
  const char* category;
  const char* title;
  std::uint16_t begin, check;
  std::vector<Pass> passes;
};

const Category kCategories[] = {
    {"CIR",
     "Create Circulatory System Mortality User Codes",
     4,
     5,
     {{"Blood and Cardiovascular - ", Code::Any, false, 7}}},
    {"DIG",
     "Create Digestive System Mortality User Codes",
     9,
     8,
     {{"Abdominal Disturbances - ", Code::Any, false, 11}, {"Digestive Disturbances - ", Code::Any, false, 14}}},
    {"EAE", "Create Eye and Ear Mortality User Codes", 15, 16, {{"Eye and Ear - ", Code::Any, false, 18}}},
    {"GEN",
     "Create Generalized System Mortality User Codes",
     19,
     20,
     {{"Accidents and Injuries - ", Code::Any, true, 22},
      {"Infectious Disease (Bacterial) - ", Code::Any, true, 25},
      {"Infectious Disease (Viral) - ", Code::Any, true, 28},
      {"Infectious Disease (Protozoa) - ", Code::Any, true, 31},
      {"Parasites - ", Code::Any, true, 34},
      {"Poisoning (Toxic Substances) - ", Code::Any, true, 37},
      {"Tumors - ", Code::Any, true, 40},
      {nullptr, Code::Begins30, true, 43}}},
    {"ITG",
     "Create Integumentary System Mortality User Codes",
     44,
     45,
     {{"Skin and Connective Tissue - ", Code::Any, false, 47}}},
    {"MET",
     "Create Metabolic Disorders Mortality User Codes",
     48,
     49,
     {{"Metabolic Disturbances - ", Code::Any, false, 51}}},
    {"MUS",
     "Create Musculoskeletal System Mortality User Codes",
     52,
     53,
     {{"Musculoskeletal and Locomotory - ", Code::Any, false, 55}}},
    {"NER", "Create Nervous System Mortality User Codes", 56, 57, {{"Nervous System - ", Code::Any, false, 59}}},
    {"REP",
     "Create Reproductive System Mortality User Codes",
     61,
     60,
     {{"Reproductive and Urinary - ", Code::From030To035, false, 63}, {"Udder - ", Code::Any, true, 66}}},
    {"RES", "Create Respiratory System Mortality User Codes", 67, 68, {{"Respiratory - ", Code::Any, false, 70}}},
    {"URN",
     "Create Urinary System Mortality User Codes",
     72,
     71,
     {{"Reproductive and Urinary - ", Code::Is036Or037, false, 74}}},
};

bool codeMatches(Code c, std::string_view code) {
  switch (c) {
    case Code::Any:
      return true;
    case Code::Begins30:
      return code.substr(0, 2) == "30";
    case Code::From030To035:
      return code.size() == 3 && code >= "030" && code <= "035";
    case Code::Is036Or037:
      return code == "036" || code == "037";
  }
  return false;
}

// The codes of a category run from "001" to "999".
constexpr int kMaxCodes = 999;

}  // namespace

void CreateMortalityUserCodes(Run& run, std::string_view category) {
  const Category* c = nullptr;
  for (const Category& k : kCategories)
    if (category == k.category) c = &k;
  if (!c) return;
  Open<GUSER01A> codes(run);
  Open<GDATA02A> system(run);
  // A category that holds any code is made.
  codes->clearBuffer();
  codes.rec().CATEGORY = c->category;
  codes->setFrom(GUSER01A::CATEGORYUSERCODEK);
  if (codes->next() == Level::Benign && codes.rec().CATEGORY == std::string_view(c->category)) return;

  run.begin(c->title, 100);
  const std::string quoted = std::string("\"") + c->category + "\"";
  system->clearBuffer();
  system.rec().CATEGORY = "MOCC";
  system.rec().BRDCODE = "000";
  system.rec().SYSCODE = c->category;
  if (system->tryFetch(GDATA02A::CATEGORYBREEDSYSCODEK) != Level::Benign)
    run.fail(*system, c->check, "Unable to Read " + quoted + " Mortality Category System Code Record");

  kvr::common::WriteTransaction tx(run.ctx(), kProcedure, "GUSER01A");
  tx.begin(c->begin);
  int made = 0;
  for (const Pass& pass : c->passes) {
    system->clearBuffer();
    system.rec().CATEGORY = "MORC";
    system.rec().BRDCODE = "000";
    system->setRange(GDATA02A::CATEGORYBREEDSYSCODEK, 2);
    while (nextOrEnd(run, *system, c->check, "Unable to Read Mortality Reason System Code Record")) {
      run.tick(true);
      const std::string description(system.rec().SCDESCRIP.view());
      const std::string_view group = pass.group ? pass.group : "";
      const auto at = pass.group ? description.find(group) : std::string::npos;
      if (pass.group && at == std::string::npos) continue;
      if (!codeMatches(pass.code, system.rec().SYSCODE.view())) continue;
      if (++made > kMaxCodes) run.fail(*codes, pass.add, "Unable to Add Mortality User Code Record");
      codes->primeRecord();
      codes.rec().CATEGORY = c->category;
      std::string number = std::to_string(made);
      codes.rec().USERCODE = std::string(3 - number.size(), '0') + number;
      codes.rec().UCDESCRIP = pass.whole ? description : description.substr(group.size());
      if (codes->insertNextNumber(GUSER01A::UCNUMBERK, false) != Level::Benign)
        run.fail(*codes, pass.add, "Unable to Add Mortality User Code Record");
    }
  }
  tx.commit(c->begin);
  run.end();
}

}  // namespace kvr::utility
