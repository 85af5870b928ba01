#include "common/posting/inbreeding.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "core/text.h"
#include "table/range.h"
#include "tables/ADMAST03.h"
#include "tables/ADPEDIG9.h"
#include "tables/GDSCDE99.h"

namespace kvr::common {

namespace {

constexpr const char* kProcedure = "CheckInbreedingLevel";

enum class Sex { Neither, Female, Male };

struct Relative {
  std::uint32_t animal = 0, sire = 0, dam = 0;
};

struct Parents {
  std::uint32_t sire = 0, dam = 0;
};

class Pedigree {
 public:
  explicit Pedigree(Context& ctx) : ctx_(ctx), links_(ctx), master_(ctx), codes_(ctx) {}

  // The parents recorded in the animal's own pedigree record, which must exist.
  Parents parents(std::uint32_t animal, std::uint16_t number, const char* message) {
    links_->rec.ANIMNUMB = animal;
    mustFetch(*links_, db::ADPEDIG9::ANIMNUMBK, kProcedure, number, message);
    return {links_->rec.SIRENUMB, links_->rec.GDAMNUMB};
  }

  // Every animal recorded with `parent` as its sire (asSire) or as its dam.
  std::vector<Relative> progeny(std::uint32_t parent, bool asSire) {
    std::vector<Relative> out;
    if (parent == 0) return out;
    for (const auto& rec : range(*links_, asSire ? db::ADPEDIG9::SIRENUMBK : db::ADPEDIG9::GDAMNUMBK, parent))
      out.push_back({rec.ANIMNUMB, rec.SIRENUMB, rec.GDAMNUMB});
    return out;
  }

  // The sex of a relative by its gender code: "001", "003" female, "002",
  // "004" male, any other code (or none) neither.
  Sex sex(std::uint32_t animal) {
    auto it = sexes_.find(animal);
    if (it != sexes_.end()) return it->second;
    master_->rec.ANIMNUMB = animal;
    mustFetch(*master_, db::ADMAST03::ANIMNUMBK, kProcedure, 43, "Unable to Read Master Animal Record");
    Sex s = Sex::Neither;
    if (master_->rec.GENDER != 0) {
      codes_->rec.SCNUMBER = master_->rec.GENDER;
      mustFetch(*codes_, db::GDSCDE99::SCNUMBERK, kProcedure, 44, "Unable to Read Gender System Code Record");
      const auto& code = codes_->rec.SYSCODE;
      if (code == "001" || code == "003")
        s = Sex::Female;
      else if (code == "002" || code == "004")
        s = Sex::Male;
    }
    sexes_.emplace(animal, s);
    return s;
  }

  // Splits relatives into sons and daughters, leaving out `except`.
  void split(const std::vector<Relative>& all, std::uint32_t except, std::vector<Relative>& sons,
             std::vector<Relative>& daughters) {
    for (const Relative& r : all) {
      if (except != 0 && r.animal == except) continue;
      const Sex s = sex(r.animal);
      if (s == Sex::Male)
        sons.push_back(r);
      else if (s == Sex::Female)
        daughters.push_back(r);
    }
  }

  // The sons of the males (as their sire) and of the females (as their dam).
  std::vector<Relative> sonsOf(const std::vector<Relative>& males, const std::vector<Relative>& females) {
    std::vector<Relative> sons, daughters;
    for (const Relative& m : males) split(progeny(m.animal, true), 0, sons, daughters);
    for (const Relative& f : females) split(progeny(f.animal, false), 0, sons, daughters);
    return sons;
  }

 private:
  Context& ctx_;
  Use<db::ADPEDIG9> links_;
  Use<db::ADMAST03> master_;
  Use<db::GDSCDE99> codes_;
  std::map<std::uint32_t, Sex> sexes_;
};

const Relative* find(const std::vector<Relative>& list, std::uint32_t animal) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Relative& r) { return r.animal == animal; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

std::uint32_t CheckInbreedingLevel(Context& ctx, std::uint32_t animal, std::uint32_t sire) {
  using namespace inbreeding;
  if (animal == 0 || sire == 0) return 0;
  Pedigree ped(ctx);
  std::uint32_t code = 0;

  // Ancestors.
  const Parents her = ped.parents(animal, 45, "Unable to Read Pedigree Record for the Animal");
  Parents paternal, maternal;
  if (her.sire != 0) paternal = ped.parents(her.sire, 46, "Unable to Read Pedigree Record for the Sire");
  if (her.dam != 0) maternal = ped.parents(her.dam, 47, "Unable to Read Pedigree Record for the Dam");
  auto sireOf = [&](std::uint32_t a, std::uint16_t number, const char* message) {
    return a != 0 ? ped.parents(a, number, message).sire : 0u;
  };
  const std::uint32_t ancestors[7] = {
      her.sire,
      paternal.sire,
      sireOf(paternal.sire, 48, "Unable to Read Pedigree Record for the Paternal Sire"),
      sireOf(paternal.dam, 49, "Unable to Read Pedigree Record for the Paternal Dam"),
      maternal.sire,
      sireOf(maternal.sire, 50, "Unable to Read Pedigree Record for the Maternal Sire"),
      sireOf(maternal.dam, 51, "Unable to Read Pedigree Record for the Maternal Dam"),
  };
  for (int k = 0; k < 7; ++k)
    if (ancestors[k] == sire) code |= 1u << k;

  // Her progeny and grandsons.
  std::vector<Relative> sons, daughters;
  ped.split(ped.progeny(animal, false), 0, sons, daughters);
  if (find(sons, sire)) code |= kSon;
  if (find(ped.sonsOf(sons, daughters), sire)) code |= kGrandson;

  // Her dam's and her sire's other children.
  std::vector<Relative> damSonsM, damSonsF, sireSonsM, sireSonsF;
  if (her.dam != 0) {
    ped.split(ped.progeny(her.dam, false), animal, damSonsM, damSonsF);
    if (const Relative* r = find(damSonsM, sire)) code |= r->sire == her.sire ? kBrother : kHalfBrotherDam;
  }
  if (her.sire != 0) {
    ped.split(ped.progeny(her.sire, true), animal, sireSonsM, sireSonsF);
    if (const Relative* r = find(sireSonsM, sire)) code |= r->dam == her.dam ? kBrother : kHalfBrotherSire;
  }

  // Uncles and first cousins, through each grandparent: its other children
  // (her own parent left out) and their sons.
  struct Grandparent {
    std::uint32_t animal;
    bool isSire;
    std::uint32_t parent;  // her parent on that side, left out
    std::uint32_t uncle, cousin;
  };
  const Grandparent grandparents[4] = {
      {paternal.sire, true, her.sire, kUnclePaternalSire, kCousinPaternalSire},
      {paternal.dam, false, her.sire, kUnclePaternalDam, kCousinPaternalDam},
      {maternal.sire, true, her.dam, kUncleMaternalSire, kCousinMaternalSire},
      {maternal.dam, false, her.dam, kUncleMaternalDam, kCousinMaternalDam},
  };
  std::vector<Relative> uncles[4], aunts[4];
  for (int g = 0; g < 4; ++g) {
    if (grandparents[g].animal == 0) continue;
    ped.split(ped.progeny(grandparents[g].animal, grandparents[g].isSire), grandparents[g].parent, uncles[g], aunts[g]);
    if (find(uncles[g], sire)) code |= grandparents[g].uncle;
  }
  for (int g = 0; g < 4; ++g) {
    if (grandparents[g].animal == 0) continue;
    if (find(ped.sonsOf(uncles[g], aunts[g]), sire)) code |= grandparents[g].cousin;
  }

  // Sons of her half- and full siblings.
  if (her.sire != 0 && find(ped.sonsOf(sireSonsM, sireSonsF), sire)) code |= kSecondCousinSire;
  if (her.dam != 0 && find(ped.sonsOf(damSonsM, damSonsF), sire)) code |= kSecondCousinDam;
  return code;
}

std::string BUILDINBREEDINGMESSAGE(std::uint32_t code, std::string_view name) {
  static const struct {
    const char* phrase;
    const char* suffix;
  } kLines[22] = {
      {"Sire of ", ""},
      {"Paternal Sire of ", ""},
      {"Paternal Sires-Sire of ", ""},
      {"Paternal Dams-Sire of ", ""},
      {"Maternal Sire of ", ""},
      {"Maternal Sires-Sire of ", ""},
      {"Maternal Dams-Sire of ", ""},
      {"Son of ", ""},
      {"Grandson of ", ""},
      {"Brother of ", ""},
      {"Half-Brother of ", " (Dam)"},
      {"Half-Brother of ", " (Sire)"},
      {"Uncle of ", " (Paternal Sire)"},
      {"Uncle of ", " (Paternal Dam)"},
      {"Uncle of ", " (Maternal Sire)"},
      {"Uncle of ", " (Maternal Dam)"},
      {"1st Cousin of ", " (Paternal Sire)"},
      {"1st Cousin of ", " (Paternal Dam)"},
      {"1st Cousin of ", " (Maternal Sire)"},
      {"1st Cousin of ", " (Maternal Dam)"},
      {"2nd Cousin of ", " (Sire)"},
      {"2nd Cousin of ", " (Dam)"},
  };
  const std::string_view n = rtrimView(name);
  std::string text;
  for (int k = 0; k < 22; ++k) {
    if (!(code & (1u << k))) continue;
    if (!text.empty()) text += ",\n";
    text += kLines[k].phrase;
    text += n;
    text += kLines[k].suffix;
  }
  if (text.size() > inbreeding::kMessageLength) text.resize(inbreeding::kMessageLength);
  return text;
}

}  // namespace kvr::common
