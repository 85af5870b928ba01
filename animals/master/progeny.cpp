#include "animals/master/progeny.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "common/animals.h"
#include "common/errorhandler.h"
#include "common/codes.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "animals/master/reading.h"
#include "core/text.h"
#include "table/range.h"
#include "common/growth.h"
#include "tables/ADCALF99.h"
#include "tables/ADCDSC99.h"
#include "tables/ADMAHS99.h"
#include "tables/ADMSTI99.h"
#include "tables/GUAHAC99.h"
#include "tables/ADMAST01.h"
#include "tables/ADMAST99.h"
#include "tables/ADMILK99.h"
#include "tables/ADOEST99.h"
#include "tables/ADPCLU99.h"
#include "tables/ADPEDIG1.h"
#include "tables/ADPEDIG9.h"
#include "tables/ADTDRS99.h"
#include "tables/GDSCDE99.h"
#include "tables/GUSCDE99.h"
#include "tables/HDGRTF99.h"
#include "tables/HDGRTP99.h"
#include "tables/ADWGHT99.h"
#include "tables/SDATA02A.h"

namespace kvr::animals {

using common::Use;

namespace {

std::string identityOf(Context& ctx, std::uint32_t animal, std::string* name = nullptr) {
  if (animal == 0) return {};
  Use<db::ADMAST01> master(ctx);
  master.rec().ANIMNUMB = animal;
  if (master->tryFetch(db::ADMAST01::ANIMNUMBK) != Level::Benign) return {};
  if (name) *name = rtrim(master.rec().NAME.str());
  return rtrim(master.rec().IDENNUMB.str());
}

std::string genderText(const std::string& code, ProgenyTotals& t) {
  if (code == "001" || code == "003") ++t.female;
  if (code == "002" || code == "004") ++t.male;
  if (code == "001") return "Female";
  if (code == "002") return "Male";
  if (code == "003") return "Spayed";
  if (code == "004") return "Ox";
  return "Unknown";
}

// The in-herd word of a code, and whether it counts as in the herd.
std::string inHerdText(const std::string& code, bool* inHerd) {
  *inHerd = code == "000" || code == "001" || code == "020";
  if (*inHerd) return "In-Herd";
  if (code == "002") return "Test Stn";
  if (code == "011") return "Died";
  if (code == "012" || code == "015") return "Sold";
  if (code == "013") return "Culled";
  if (code == "014") return "Stolen";
  return "Not Appl";
}

std::string serviceText(Context& ctx, const db::ADATA01A::Record& progeny) {
  Use<db::ADCALF99> calvings(ctx);
  calvings.rec().PROGNUMB = progeny.ANIMNUMB;
  if (calvings->tryFetch(db::ADCALF99::PROGNUMBK) != Level::Benign)
    return QString::fromStdString(rtrim(progeny.NAMEEXT.str())).toUpper().contains("ET") ? "Embryo" : "";
  const std::string code = systemCodeOf(ctx, calvings.rec().IMPREGNATION);
  if (code == "001" || code == "002") return "Natural";
  if (code == "003" || code == "006") return "AI";
  if (code == "004") return "Embryo";
  if (code == "005") return "Multiple";
  return "Unknown";
}

}  // namespace

bool isFemale(Context& ctx, std::uint16_t gender) {
  const std::string code = systemCodeOf(ctx, gender);
  return code == "001" || code == "003";
}

std::vector<ProgenyRow> progenyOf(Context& ctx, std::uint32_t parent, bool female, ProgenyTotals* totals) {
  ProgenyTotals t;
  std::vector<ProgenyRow> rows;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // progeny, other parent
  {
    Use<db::ADPEDIG9> pedigree(ctx);
    if (female) {
      for (auto& p : range(fromStart(pedigree), db::ADPEDIG9::GDAMNUMBK, parent))
        links.emplace_back(p.ANIMNUMB, p.SIRENUMB);
    } else {
      for (auto& p : range(fromStart(pedigree), db::ADPEDIG9::SIRENUMBK, parent))
        links.emplace_back(p.ANIMNUMB, p.GDAMNUMB);
    }
  }
  for (const auto& [number, other] : links) {
    if (number == 0) continue;
    db::ADATA01A::Record a{};
    {
      Use<db::ADMAST99> master(ctx);
      master.rec().ANIMNUMB = number;
      if (master->tryFetch(db::ADMAST99::ANIMNUMBK) != Level::Benign) continue;
      a = master.rec();
    }
    ProgenyRow r;
    r.birth = a.BRTDATE;
    r.identity = rtrim(a.IDENNUMB.str());
    r.otherParent = identityOf(ctx, other);
    r.breed = rtrim(a.BRDCODE.str());
    ++t.total;
    r.gender = genderText(systemCodeOf(ctx, a.GENDER), t);
    bool in = false;
    r.inHerd = inHerdText(systemCodeOf(ctx, a.INHRDSTATUS), &in);
    if (in) ++t.inHerd;
    r.service = serviceText(ctx, a);
    r.name = rtrim(a.NAME.str());
    r.animal = a.ANIMNUMB;
    rows.push_back(std::move(r));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ProgenyRow& x, const ProgenyRow& y) {
    return x.birth != y.birth ? x.birth > y.birth : x.identity < y.identity;
  });
  if (totals) *totals = t;
  return rows;
}

// ---- the status panel -------------------------------------------------------------------------

const PanelItem& ProgenyPanel::operator[](const std::string& key) const {
  static const PanelItem none;
  auto it = items.find(key);
  return it == items.end() ? none : it->second;
}

namespace {

std::string number(std::int64_t v) {
  return v == 0 ? std::string() : std::to_string(v);
}

// The quarters of the newest mastitis event of the current lactation: a
// quarter found mastitic ("M") in its newest result shows "M" on blue, unless
// it is dead.
void mastitisQuarters(Context& ctx, const db::ADATA01A::Record& a, std::map<std::string, PanelItem>& items) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> events;  // event, activity
  {
    Use<db::ADMAHS99> health(ctx);
    for (auto& e : range(fromStart(health), db::ADMAHS99::ANIMLACTNUMBAILDATEK, a.ANIMNUMB, a.LACTNUMB))
      events.emplace_back(e.AILNUMB, e.AHNUMBER);
  }
  std::reverse(events.begin(), events.end());
  for (const auto& [event, activity] : events) {
    std::uint16_t category = 0;
    if (!lookUp<db::GUAHAC99>(
            ctx, db::GUAHAC99::AHNUMBERK, [&](auto& r) { r.AHNUMBER = activity; },
            [&](auto& r) { category = r.AHACODE; })) {
      common::GLOBALERRORHANDLER(ctx, "BrwProgenyRecords", 12, 0, -999, "GUAHAC99", "",
                                 "Unable to read Animal Health Activity record");
      return;
    }
    std::string code;
    if (!lookUp<db::GDSCDE99>(
            ctx, db::GDSCDE99::SCNUMBERK, [&](auto& r) { r.SCNUMBER = category; },
            [&](auto& r) { code = rtrim(r.SYSCODE.str()); })) {
      common::GLOBALERRORHANDLER(ctx, "BrwProgenyRecords", 13, 0, -999, "GDSCDE99", "",
                                 "Unable to read Animal Health Activity Category record");
      return;
    }
    if (code != "MAS") continue;
    std::optional<db::ADMED01C::Record> result;
    {
      Use<db::ADMSTI99> results(ctx);
      for (auto& r : range(fromStart(results), db::ADMSTI99::AILNUMBMASTDATEK, event)) result = r;
    }
    if (!result) return;
    const std::pair<const char*, std::string> states[] = {{"RFQ", result->RFQSTATUS.str()},
                                                          {"RHQ", result->RHQSTATUS.str()},
                                                          {"LFQ", result->LFQSTATUS.str()},
                                                          {"LHQ", result->LHQSTATUS.str()}};
    for (const auto& [key, state] : states)
      if (state == "M" && items[key].text != "D") items[key] = PanelItem{"M", kBlue, kWhite, {}, false};
    return;
  }
}

}  // namespace

ProgenyPanel progenyPanel(Context& ctx, const db::ADATA01A::Record& a, bool female, Date today) {
  ProgenyPanel p;
  auto& it = p.items;
  auto set = [&](const char* key, std::string text, int bg = -1, int fg = -1) {
    it[key] = PanelItem{std::move(text), bg, fg, {}, false};
  };
  set("CalfDate", common::dateText(a.LASTCALFDATE));
  set("LN", number(a.LACTNUMB));
  set("BirthDate", common::dateText(a.BRTDATE));
  set("NumbProgeny", number(a.NUMBPROG));
  set("NumbEmbProgeny", number(a.NUMBEMBPROG));
  set("ProjDryDate", common::dateText(a.PROJDRYDATE));
  set("ExpCalfDate", common::dateText(a.EXPCALFDATE));
  set("Tattoo", rtrim(a.TATNUMB.str()));
  set("Herd", number(a.HRDNUMB));
  set("Rating", rtrim(a.CLSRATING.str()));
  set("Category", rtrim(a.CATEGORY.str()));
  set("Remarks", "");
  for (const char* k : {"TotMilk", "Est305", "EffRatio", "SCC", "SireIdentity", "SireName", "DamIdentity", "DamName",
                        "ProdGrp", "FeedGrp", "Fertility", "Pregnancy", "Lactation", "HighProducer"})
    set(k, "");

  // In-herd state.
  const std::string inHerd = systemCodeOf(ctx, a.INHRDSTATUS);
  bool in = false;
  const std::string inText = inHerdText(inHerd, &in);
  if (in)
    set("InHerd", inText, kGreen, kBlack);
  else
    set("InHerd", inText, kRed, kWhite);

  bool dicFound = false;
  if (female) {
    std::string prompt, help;
    const auto udder = common::GetUdderScore(ctx, a.ANIMNUMB, a.BRDCODE.str(), &prompt, &help);
    it["UdderScore"] = PanelItem{number(udder), -1, -1, rtrim(prompt), udder == 0};
    const auto final = common::GetFinalClass(ctx, a.ANIMNUMB, a.BRDCODE.str(), &prompt, &help);
    it["FinalClass"] = PanelItem{number(final), -1, -1, rtrim(prompt), final == 0};
    if (a.FERTSTATUS == 0) set("Fertility", "Barren", kRed, kWhite);
    const auto rows = matingsNewestFirst(ctx, a.ANIMNUMB, a.LACTNUMB);
    if (a.PREGSTATUS != 0) {
      std::int64_t dic = 0;
      for (const auto& r : rows)
        if (r.MATDATE != 0 && r.PDDATE != 0 && r.PDRESULT != 0) {
          dic = static_cast<std::int64_t>(today) - r.OESDATE;
          break;
        }
      dicFound = dic != 0;
      const std::int64_t dbc = static_cast<std::int64_t>(a.EXPCALFDATE) - today;
      set("Pregnancy", dic ? "DiC " + std::to_string(dic) + " DbC " + std::to_string(dbc) : "Pregnant", kGreen, kBlack);
    } else {
      const auto served = std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.MATDATE != 0; });
      set("Pregnancy", served ? "Open (" + std::to_string(served) + "m)" : "Open", kYellow, kBlack);
      if (inHerd == "000" || inHerd == "001") {
        auto byHeat = rows;
        std::stable_sort(byHeat.begin(), byHeat.end(), [](const auto& x, const auto& y) {
          return x.OESDATE != y.OESDATE ? x.OESDATE > y.OESDATE : x.OESTIME > y.OESTIME;
        });
        if (!byHeat.empty() && byHeat.front().OESDATE != 0) {
          it["ExpCalfDate"] =
              PanelItem{std::to_string(static_cast<std::int64_t>(today) - byHeat.front().OESDATE), -1, -1,
                        byHeat.front().MATDATE != 0 ? "Since Last Mating .:" : "Since Last Heat .:", false};
        }
      }
    }
    if (a.LACTSTATUS == 0) set("Lactation", a.LACTNUMB != 0 ? "Dry" : "Heifer", kYellow, kBlack);
    if (a.HPSTATUS != 0) set("HighProducer", "High Prod", kMagenta, kWhite);
  } else {
    it["UdderScore"] = PanelItem{{}, -1, -1, {}, true};
    it["FinalClass"] = PanelItem{{}, -1, -1, {}, true};
    if (a.FERTSTATUS == 0) set("Fertility", "Sterile", kRed, kWhite);
    if (a.ACTSTATUS != 0)
      set("HighProducer", "Active", kGreen, kBlack);
    else
      set("HighProducer", "Not in Use", kYellow, kBlack);
  }

  // Sire and dam.
  {
    Use<db::ADPEDIG1> pedigree(ctx);
    pedigree.rec().ANIMNUMB = a.ANIMNUMB;
    if (pedigree->tryFetch(db::ADPEDIG1::ANIMNUMBK) == Level::Benign) {
      std::string name;
      set("SireIdentity", identityOf(ctx, pedigree.rec().SIRENUMB, &name));
      set("SireName", name);
      name.clear();
      set("DamIdentity", identityOf(ctx, pedigree.rec().GDAMNUMB, &name));
      set("DamName", name);
    }
  }

  // The last lactation.
  if (a.LASTCALFDATE != 0) {
    Use<db::ADPCLU99> lact(ctx);
    if (const auto* l = range(fromStart(lact), db::ADPCLU99::ANIMNUMBCALFDATEK, a.ANIMNUMB, a.LASTCALFDATE).first()) {
      set("Est305", number(l->EST300DAY));
      set("EffRatio", l->EFFRATIO.raw == 0 ? std::string() : l->EFFRATIO.toString());
      if (l->CMPPRED != 0) {
        it["TotMilk"] = PanelItem{number(l->TOTMILK), -1, -1, "Tot Milk .:", false};
      } else {
        Use<db::ADMILK99> milk(ctx);
        Dec sum;
        Date latest = 0;
        for (auto& m : range(fromStart(milk), db::ADMILK99::ANIMNUMBMEASDATEMILKINGK, a.ANIMNUMB)) {
          if (m.MEASDATE != latest) sum = Dec();
          latest = m.MEASDATE;
          sum = sum + m.MILKYIELD.value();
        }
        it["TotMilk"] = PanelItem{sum.isZero() ? std::string() : sum.toString(1), -1, -1, " Current .:", false};
      }
    }
    if (a.LACTSTATUS != 0) {
      const std::int64_t dim = static_cast<std::int64_t>(today) - a.LASTCALFDATE;
      const std::int64_t dbd = dicFound ? static_cast<std::int64_t>(a.PROJDRYDATE) - today : 0;
      Use<db::ADTDRS99> tests(ctx);
      std::uint16_t scc = 0;
      for (auto& t : range(fromStart(tests), db::ADTDRS99::ANIMNUMBCALFMEASDATEK, a.ANIMNUMB, a.LASTCALFDATE))
        scc = t.SOMCELL;
      set("SCC", number(scc));
      std::string text = dim == 0 ? "Lactating" : "DiM " + std::to_string(dim);
      if (dim != 0 && dicFound) text += " DbD " + std::to_string(dbd);
      set("Lactation", text, kGreen, kBlack);
    }
  }

  // Groups and comments.
  std::string description;
  set("ProdGrp", groupCodeOf<db::HDGRTP99>(ctx, a.PRODNUMB, &description));
  set("FeedGrp", groupCodeOf<db::HDGRTF99>(ctx, a.FEEDNUMB, &description));
  const std::uint16_t marks[3] = {a.BLACKMARK1, a.BLACKMARK2, a.BLACKMARK3};
  for (int i = 0; i < 3; ++i) {
    const std::string code = userCodeOf(ctx, marks[i], &description);
    it["Comment" + std::to_string(i + 1)] = PanelItem{code, -1, -1, rtrim(description), false};
  }

  // Masses and condition scores, newest first.
  {
    Use<db::ADWGHT99> weights(ctx);
    fromStart(weights).rec.MEASDATE = std::numeric_limits<Date>::max();
    const char* keys[2] = {"LatestMass", "PrevMass"};
    int n = 0;
    for (auto& w : range(*weights, db::ADWGHT99::ANIMNUMBMEASDATEDK, a.ANIMNUMB)) {
      set(keys[n], number(w.WEIGHT));
      if (++n == 2) break;
    }
    for (; n < 2; ++n) set(keys[n], "");
  }
  {
    Use<db::ADCDSC99> scores(ctx);
    fromStart(scores).rec.EVALDATE = std::numeric_limits<Date>::max();
    const char* keys[2] = {"CS", "PrevCS"};
    int n = 0;
    for (auto& c : range(*scores, db::ADCDSC99::ANIMNUMBEVALDATEDK, a.ANIMNUMB)) {
      set(keys[n], c.CONDSCORE.raw == 0 ? std::string() : c.CONDSCORE.toString());
      if (++n == 2) break;
    }
    for (; n < 2; ++n) set(keys[n], "");
  }
  {
    std::uint16_t lastSeven = 0, previousSeven = 0;
    std::int16_t three = 0, four = 0, five = 0;
    common::Get7DayMassAverages(ctx, a.ANIMNUMB, today, lastSeven, previousSeven, std::nullopt, std::nullopt, &three,
                                &four, &five);
    set("AvgMass1", number(lastSeven));
    set("AvgMass2", number(previousSeven));
    set("ADG3", number(three));
    set("ADG4", number(four));
    set("ADG5", number(five));
  }

  // Quarters.
  const std::pair<const char*, std::string> quarters[] = {
      {"RFQ", a.RFQSTATUS.str()}, {"RHQ", a.RHQSTATUS.str()}, {"LFQ", a.LFQSTATUS.str()}, {"LHQ", a.LHQSTATUS.str()}};
  for (const auto& [key, state] : quarters) {
    if (state == "A")
      set(key, state, kGreen, kBlack);
    else if (state == "D")
      set(key, state, kRed, kWhite);
    else if (state == "N")
      set(key, state, kYellow, kBlack);
    else
      set(key, state);
  }

  mastitisQuarters(ctx, a, it);

  // Titles.
  std::string who = rtrim(a.IDENNUMB.str());
  if (!a.NAME.blank()) who += " - " + rtrim(a.NAME.str());
  if (a.FAMILY != 0) who += " - " + familyNameOf(ctx, a.FAMILY);
  p.windowTitle = "Browse Progeny Information for: " + who;
  p.reportTitle = "Progeny Information for: " + who;
  return p;
}

// ---- the export ------------------------------------------------------------------------------

std::optional<std::filesystem::path> progenyExportFile(const std::filesystem::path& folder, std::string_view name) {
  const std::string n = rtrim(name);
  if (n.empty() || n == "." || n.find("..") != std::string::npos) return std::nullopt;
  for (unsigned char c : n)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) return std::nullopt;
  return folder / (n + ".CSV");
}

std::filesystem::path progenyExportFolder(Context& ctx) {
  Use<db::SDATA02A> paths(ctx);
  paths->set(-1);
  if (paths->next() == Level::Benign && !paths.rec().GENDIREXP.blank())
    return std::filesystem::path(cp1252ToUtf8(rtrim(paths.rec().GENDIREXP.str())));
  return std::filesystem::current_path();
}

namespace {

std::string csvValue(const std::string& v) {
  if (v.find_first_of(",\"") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

bool writeProgenyExport(const std::filesystem::path& file, const std::vector<ProgenyRow>& rows, std::string* problem) {
  std::string text =
      "Birth Date,Progeny's Identity Number,Parent's Identity Number,Breed Code,Gender,In Herd,"
      "Service Method,Animals Name\r\n";
  for (const auto& r : rows) {
    text += csvValue(common::dateText(r.birth)) + "," + csvValue(r.identity) + "," + csvValue(r.otherParent) + "," +
            csvValue(r.breed) + "," + csvValue(r.gender) + "," + csvValue(r.inHerd) + "," + csvValue(r.service) + "," +
            csvValue(r.name) + "\r\n";
  }
  // A temporary file of a new name beside the real one, put in place once
  // complete.
  std::random_device rd;
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
    temp = file;
    temp += ".tmp" + std::to_string(rd() % 1000000);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    if (problem) *problem = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      if (problem) *problem = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), file.c_str()) != 0) {
    if (problem) *problem = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace kvr::animals
