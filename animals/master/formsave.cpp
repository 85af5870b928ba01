#include "animals/master/formsave.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/codes.h"
#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/transaction.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "core/text.h"
#include "kvr01.h"
#include "tables/ADATA01B.h"
#include "tables/ADATA01D.h"
#include "tables/ADATA01E.h"
#include "tables/ADATA01F.h"
#include "tables/ADMAST99.h"
#include "tables/ADREP01A.h"
#include "tables/GDSCDE99.h"
#include "tables/HDATA01E.h"

namespace kvr::animals::master {

namespace {

using kvr::common::fatalTableError;

bool femaleCode(const std::string& c) {
  return c == "001" || c == "003";
}
bool maleCode(const std::string& c) {
  return c == "002" || c == "004";
}

void writeComposition(kvr::Context& ctx, std::uint32_t animal, const std::vector<BreedShare>& rows,
                      std::uint16_t error) {
  auto& comp = ctx.access<kvr::db::ADATA01D>();
  for (const BreedShare& r : rows) {
    comp.clearBuffer();
    comp.rec.ANIMNUMB = animal;
    comp.rec.BRDCODE = r.breed;
    comp.rec.PERCENTAGE.set(r.percentage);
    if (comp.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx, kFormProcedure, error, comp, "Unable to Add Breed Composition record");
  }
}

// The same external code under the new breed; the number kept (with a
// warning) when the new breed has no such code.
void remapCode(kvr::Context& ctx, std::uint16_t& number, const char* category, const std::string& breed,
               const std::string& text) {
  if (number == 0) return;
  std::string oldBreed;
  const std::string code = kvr::rtrim(kvr::common::GetExtSystemCodeData(ctx, number, nullptr, &oldBreed).view());
  if (code.empty()) return;
  kvr::common::Use<kvr::db::GDSCDE99> codes(ctx);
  codes.rec().CATEGORY = category;
  codes.rec().BRDCODE = breed;
  codes.rec().SYSCODE = code;
  if (codes->tryFetch(kvr::db::GDSCDE99::CATEGORYBREEDSYSCODEK) == kvr::Level::Benign)
    number = codes.rec().SCNUMBER;
  else
    kvr::messageBox("Warning", text + code + "... Please Correct the Calving Record Manually", kvr::Icon::Information);
}

// The calving in which the animal was born follows its identity, birth,
// name, breed and sex group.
void syncCalving(kvr::Context& ctx, const kvr::db::ADATA01A::Record& a, const AnimalSave& s) {
  const OnEntry& e = s.entry;
  const bool sexChanged =
      s.genderCode != e.genderCode && (femaleCode(e.genderCode) ? !femaleCode(s.genderCode) : !maleCode(s.genderCode));
  const bool idChanged = kvr::rtrim(a.IDENNUMB.view()) != e.identity;
  const bool birthChanged = a.BRTDATE != e.birth;
  const bool nameChanged = kvr::rtrim(a.NAME.view()) != e.name;
  const bool breedChanged = kvr::rtrim(a.BRDCODE.view()) != e.breed;
  const bool notify = (s.regStatusCode == "001" || s.regStatusCode == "003") && e.regStatusCode == "002";
  if (!sexChanged && !idChanged && !birthChanged && !nameChanged && !breedChanged && !notify) return;
  auto& calf = ctx.access<kvr::db::ADREP01A>();
  calf.clearBuffer();
  calf.rec.PROGNUMB = a.ANIMNUMB;
  calf.setFrom(kvr::db::ADREP01A::PROGNUMBK);
  if (calf.next() != kvr::Level::Benign || calf.rec.PROGNUMB != a.ANIMNUMB) return;
  auto& r = calf.rec;
  if (sexChanged) r.GENDER = a.GENDER;
  if (idChanged) {
    r.PROGIDEN = a.IDENNUMB.view();
    r.PROGHDM = a.HDM.view();
    r.PROGYEAR = a.YEAR.view();
    r.PROGSEQNUMB = a.SEQNUMB.view();
  }
  if (birthChanged) r.CALFDATE = a.BRTDATE;
  if (nameChanged) r.PROGNAME = a.NAME.view();
  if (breedChanged) {
    const std::string breed = kvr::rtrim(a.BRDCODE.view());
    r.BRDCODE = breed;
    remapCode(ctx, r.CALFIDM, "IDMC", breed,
              "Unable to Obtain a Legal Calf Identification Method for the new Breed!\r\rThe Original ID Method is: ");
    remapCode(ctx, r.MATIDM, "IDMC", breed,
              "Unable to Obtain a Legal Mature Identification Method for the new Breed!\r\rThe Original ID Method "
              "is: ");
    remapCode(ctx, r.COLOUR, "COLC", breed,
              "Unable to Obtain a Legal Calf Colour Code for the new Breed!\r\rThe Original Colour Code is: ");
    remapCode(ctx, r.EYEPIGMENT, "EYEC", breed,
              "Unable to Obtain a Legal Calf Eye Pigmentation for the new Breed!\r\rThe Original Eye Pigmentation "
              "is: ");
  }
  if (notify) r.BNOTFLAG = "A";
  if (calf.tryUpdate() != kvr::Level::Benign)
    fatalTableError(ctx, kFormProcedure, 41, calf, "Unable to Update Calving record");
}

template <class T>
void addGroupHistory(kvr::Context& ctx, const kvr::db::ADATA01A::Record& a, std::uint32_t group, kvr::Date date,
                     std::uint16_t error, const char* message) {
  auto& h = ctx.access<T>();
  h.clearBuffer();
  h.rec.ANIMNUMB = a.ANIMNUMB;
  h.rec.LACTNUMB = a.LACTNUMB;
  if constexpr (std::is_same_v<T, kvr::db::ADATA01E>) {
    h.rec.PRODNUMB = group;
    h.rec.PGDATE = date;
    h.rec.PGTIME = kvr::clockNow();
  } else {
    h.rec.FEEDNUMB = group;
    h.rec.FGDATE = date;
    h.rec.FGTIME = kvr::clockNow();
  }
  if (h.tryInsert() != kvr::Level::Benign) fatalTableError(ctx, kFormProcedure, error, h, message);
}

}  // namespace

void raiseSequenceCounter(kvr::Context& ctx, std::string_view procedure, std::uint16_t herd, std::uint16_t year,
                          std::uint32_t number, std::uint16_t addError, std::uint16_t updateError) {
  auto& seq = ctx.access<kvr::db::HDATA01E>();
  seq.clearBuffer();
  seq.rec.HRDNUMB = herd;
  seq.rec.YEAR = year;
  if (seq.tryFetch(kvr::db::HDATA01E::HRDNUMBYEARK) != kvr::Level::Benign) {
    seq.clearBuffer();
    seq.rec.HRDNUMB = herd;
    seq.rec.YEAR = year;
    seq.rec.SEQNUMB = number;
    if (seq.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx, procedure, addError, seq, "Unable to Add Herd Sequence Number record");
  } else if (number > seq.rec.SEQNUMB) {
    seq.rec.SEQNUMB = number;
    if (seq.tryUpdate() != kvr::Level::Benign)
      fatalTableError(ctx, procedure, updateError, seq, "Unable to Update Herd Sequence Number record");
  }
}

OpenTables::OpenTables(kvr::Context& ctx, std::initializer_list<const kvr::TableDef*> defs) {
  for (const kvr::TableDef* d : defs) {
    kvr::FileManager& fm = ctx.file(*d);
    if (fm.open() == kvr::Level::Benign) opened_.push_back(&fm);
  }
}
OpenTables::~OpenTables() {
  for (kvr::FileManager* fm : opened_) fm->close();
}

OnEntry OnEntry::of(const kvr::db::ADATA01A::Record& a, const std::string& genderCode, const std::string& regStatusCode,
                    std::uint32_t sire, std::uint32_t dam) {
  OnEntry e;
  e.animal = a.ANIMNUMB;
  e.identity = kvr::rtrim(a.IDENNUMB.view());
  e.name = kvr::rtrim(a.NAME.view());
  e.breed = kvr::rtrim(a.BRDCODE.view());
  e.genderCode = genderCode;
  e.regStatusCode = regStatusCode;
  e.birth = a.BRTDATE;
  e.prodGroup = a.PRODNUMB;
  e.feedGroup = a.FEEDNUMB;
  e.sire = sire;
  e.dam = dam;
  e.milkMachine = kvr::rtrim(a.MLKNUMB.view());
  e.transponder = kvr::rtrim(a.TRPNUMB.view());
  e.activityTag = kvr::rtrim(a.ACTNUMB.view());
  e.electronic = kvr::rtrim(a.ELTNUMB.view());
  return e;
}

std::uint32_t takeAnimalNumber(kvr::Context& ctx, std::uint16_t herd) {
  std::uint32_t highest = 0;
  {
    kvr::common::Use<kvr::db::ADMAST99> animals(ctx);
    animals->set(kvr::db::ADMAST99::ANIMNUMBK);
    // The last record in number order.
    animals->clearBuffer();
    animals.rec().ANIMNUMB = 0xFFFFFFFFu;
    animals->setFrom(kvr::db::ADMAST99::ANIMNUMBK);
    if (animals->previous() == kvr::Level::Benign) highest = animals.rec().ANIMNUMB;
  }
  {
    kvr::common::Use<kvr::db::HDATA01E> seq(ctx);
    seq->set(kvr::db::HDATA01E::HRDNUMBYEARK);
    while (seq->next() == kvr::Level::Benign)
      if (seq.rec().YEAR == kAnimalNumberCounterYear) highest = std::max(highest, seq.rec().SEQNUMB);
  }
  const std::uint32_t number = highest + 1;
  raiseSequenceCounter(ctx, kFormProcedure, herd, kAnimalNumberCounterYear, number, 21, 21);
  return number;
}

bool saveAnimal(kvr::Context& ctx, const AnimalSave& s) {
  OpenTables tables(
      ctx, {&kvr::db::ADATA01A::def(), &kvr::db::ADATA01B::def(), &kvr::db::ADATA01D::def(), &kvr::db::ADATA01E::def(),
            &kvr::db::ADATA01F::def(), &kvr::db::ADREP01A::def(), &kvr::db::HDATA01E::def()});
  auto& master = ctx.access<kvr::db::ADATA01A>();
  auto& a = master.rec;
  const OnEntry& e = s.entry;
  a.USERNAME = kvr::db::runSettings().currentLogin.substr(0, 12);
  a.USERDATE = kvr::today();
  a.USERTIME = kvr::clockNow();
  if (kvr::rtrim(a.MLKNUMB.view()) != e.milkMachine || kvr::rtrim(a.TRPNUMB.view()) != e.transponder ||
      kvr::rtrim(a.ACTNUMB.view()) != e.activityTag || kvr::rtrim(a.ELTNUMB.view()) != e.electronic)
    a.EMMIDENDATE = kvr::today();

  kvr::common::WriteTransaction tx(ctx, kFormProcedure,
                                   "ADATA01A,ADATA01B,ADATA01D,ADATA01E,ADATA01F,ADREP01A,HDATA01E");
  if (!tx.begin(20, "The animal was not saved.")) return false;
  if (s.insert) {
    a.ANIMNUMB = takeAnimalNumber(ctx, a.HRDNUMB);
    const bool structured = kvr::rtrim(a.STRUCTIDNO.view()) == "S";
    if (structured && s.sequence.number != 0) {
      if (s.layout.seqPart != 0)
        raiseSequenceCounter(ctx, kFormProcedure, a.HRDNUMB, s.sequence.year, s.sequence.number, 23, 22);
      else if (s.layout.herdSeqPart != 0)
        raiseSequenceCounter(ctx, kFormProcedure, a.HRDNUMB, s.sequence.year, s.sequence.number, 25, 24);
    }
    if (master.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx, kFormProcedure, 21, master, "Unable to Add Master Animal Record");
  } else {
    if (master.tryUpdate() != kvr::Level::Benign)
      fatalTableError(ctx, kFormProcedure, 21, master, "Unable to Update Master Animal Record");
  }

  // Pedigree.
  auto& ped = ctx.access<kvr::db::ADATA01B>();
  ped.clearBuffer();
  ped.rec.ANIMNUMB = a.ANIMNUMB;
  const bool hadPedigree = !s.insert && ped.tryFetch(kvr::db::ADATA01B::ANIMNUMBK) == kvr::Level::Benign;
  ped.rec.SIRENUMB = s.sire;
  ped.rec.GDAMNUMB = s.dam;
  ped.rec.SDAMNUMB = s.surrogate;
  if (hadPedigree) {
    if (ped.tryUpdate() != kvr::Level::Benign)
      fatalTableError(ctx, kFormProcedure, 26, ped, "Unable to Update Pedigree record");
  } else {
    ped.rec.ANIMNUMB = a.ANIMNUMB;
    if (ped.tryInsert() != kvr::Level::Benign)
      fatalTableError(ctx, kFormProcedure, s.insert ? 44 : 27, ped, "Unable to Add Pedigree record");
  }

  // Breed composition: built on insert, rebuilt when parents or breed changed.
  const std::string breed = kvr::rtrim(a.BRDCODE.view());
  if (s.insert || s.sire != e.sire || s.dam != e.dam || breed != e.breed) {
    if (!s.insert) {
      auto& comp = ctx.access<kvr::db::ADATA01D>();
      for (;;) {
        comp.clearBuffer();
        comp.rec.ANIMNUMB = a.ANIMNUMB;
        comp.setRange(kvr::db::ADATA01D::ANIMNUMBBRDCODEK, 1);
        if (comp.next() != kvr::Level::Benign) break;
        if (comp.tryDeleteRecord() != kvr::Level::Benign)
          fatalTableError(ctx, kFormProcedure, 28, comp, "Unable to Delete Breed Composition record");
      }
    }
    writeComposition(ctx, a.ANIMNUMB,
                     compositionFor(parentShares(ctx, s.sire, s.dam), s.sire != 0 && s.dam != 0, breed),
                     s.insert ? 51 : 35);
  }

  if (!s.insert) syncCalving(ctx, a, s);

  if (a.PRODNUMB != 0 && a.PRODNUMB != e.prodGroup)
    addGroupHistory<kvr::db::ADATA01E>(ctx, a, a.PRODNUMB, a.PGDATE, 58,
                                       "Unable to Add Production Group Change History Record");
  if (a.FEEDNUMB != 0 && a.FEEDNUMB != e.feedGroup)
    addGroupHistory<kvr::db::ADATA01F>(ctx, a, a.FEEDNUMB, a.FGDATE, 60,
                                       "Unable to Add Feeding Group Change History Record");
  tx.commit(20);
  return true;
}

}  // namespace kvr::animals::master
