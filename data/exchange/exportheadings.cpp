#include "exportheadings.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "core/errors.h"
#include "table/fieldio.h"

namespace kvr::exchange {

namespace {

// Mastitis statistics of a test day.
constexpr const char* kEXPTAB04[] = {"Animal Iden",
                                     "Calf Date",
                                     "DAC",
                                     "DBC",
                                     "C.Yld",
                                     "Mast Date",
                                     "RFQ",
                                     "RHQ",
                                     "LFQ",
                                     "LHQ",
                                     "Dispensary Item(s) Used"};

// Animal reproduction information of the consultant.
constexpr const char* kEXPTAB06[] = {
    "Animal Iden",    "Birth Date",    "Lact No",      "Lact Sts",     "Preg Sts",     "Fert Sts",   "Exp Calf Date",
    "Lst Calf Date",  "Prv Calf Date", "Prj Dry Date", "Prv Dry Date", "Lst Srv Date", "Srv Sire",   "No Srv",
    "Last Calf Iden", "Calf Gen",      "Calf Sts",     "Calf 2 Iden",  "Calf 2 Gen",   "Calf 2 Sts", "DiM",
    "Last DMY",       "DMY Date",      "Prv Preg Day", "Prv Dry Days", "Breed",        "Peak Yield", "DIM @ PY"};

// Herd reproduction figures of a period.
constexpr const char* kEXPTAB07[] = {"Str Date",          "End Date",         "No Srv Heifers",    "No Srv 1st Lact",
                                     "No Srv 2nd Lact",   "No Srv 3+ Lact",   "No Preg Heifers",   "No Preg 1st Lact",
                                     "No Preg 2nd Lact",  "No Preg 3+ Lact",  "1st Srv Heifers",   "1st Srv 1st Lact",
                                     "1st Srv 2nd Lact",  "1st Srv 3+ Lact",  "1st SPreg Heifers", "1st SPreg 1st Lct",
                                     "1st SPreg 2nd Lct", "1st SPreg 3+ Lact"};

// Animal information for ABS.
constexpr const char* kEXPTAB08[] = {"Animal Iden", "Lact No",      "Brt Date",  "Days in Milk", "Sire",
                                     "M Sire",      "MG Sire",      "305 Prod",  "305 Lact No",  "BFat Perc",
                                     "Prot Perc",   "Avg SCS",      "Days Open", "Times Bred",   "Reprod Sts",
                                     "Serv Sire",   "Days in Calf", "Due Date",  "Breed"};

// Animal information for Semex (EXPTAB11) and World Wide Sires (EXPTAB12).
constexpr const char* kEXPTAB11[] = {
    "Animal Iden",  "Animal Reg", "Animal Name",     "Birth Date",      "Curr Lact No.", "Sire Iden",
    "Sire Reg",     "Sire Name",  "Dam Iden",        "Dam Reg",         "Dam Name",      "Mat Sire Iden",
    "Mat Sire Reg", "Tot Milk",   "BFat Percentage", "Prot Percentage", "MY Lact No."};

// Studbook statistics.
constexpr const char* kEXPTAB17[] = {"Animal Name",
                                     "Animal Number",
                                     "Registration Number",
                                     "Birth Date",
                                     "Age in Days",
                                     "Breed",
                                     "Gender",
                                     "Sire Identity",
                                     "Dam Identity",
                                     "Birth Mass",
                                     "Is Twin",
                                     "Calf Health Status",
                                     "Embryo Transfer Flag",
                                     "Surrogate Dam",
                                     "Hair Colour",
                                     "Exit Type",
                                     "Group Number",
                                     "Reg Status"};

constexpr const char* kEXPTAB18[] = {
    "Animal Number", "Registration Number", "Birth Date",   "Breed",        "Serv Method",   "Abortion Date",
    "Abortion Days", "Calving Date",        "Calving Days", "Calving Ease", "Calf 1 Iden",   "Calf 1 Gender",
    "Calf 2 Iden",   "Calf 2 Gender",       "Serv Sire",    "Calf 3 Iden",  "Calf 3 Gender", "Prog Born"};

constexpr const char* kEXPTAB19[] = {"Animal Number", "Registration Number", "Birth Date", "Breed",
                                     "Cull Reason",   "Exit Type",           "Exit Date",  "Days Cull/Exit"};

constexpr const char* kEXPTAB20[] = {"Animal Number", "Registration Number", "Birth Date",
                                     "Breed",         "Calf Date",           "Dry Date",
                                     "Dry Days",      "Dry-Off Reason"};

constexpr const char* kEXPTAB21[] = {
    "Animal Number",    "Registration Number", "Birth Date",    "Breed",         "Last BCS",      "BCS Date",
    "Last Weight",      "Weigh Date",          "Heat Date",     "Breeding Date", "Breeding Type", "Breeding Number",
    "Service Operator", "Service Sire",        "PD Check Date", "PD Results",    "Abortion Date", "Ferility Status"};

constexpr const char* kEXPTAB22[] = {"Animal Number",      "Registration Number",
                                     "Birth Date",         "Breed",
                                     "Last BCS",           "BCS Date",
                                     "Last Weight",        "Weigh Date",
                                     "Lactation No.",      "Calf Date",
                                     "Days in Milk",       "1st Milking Time",
                                     "1st Milking Yield",  "1st Milking Flow",
                                     "2nd Milking Time",   "2nd Milking Yield",
                                     "2nd Milking Flow",   "3rd Milking Time",
                                     "3rd Milking Yield",  "3rd Milking Flow",
                                     "4th Milking Time",   "4th Milking Yield",
                                     "4th Milking Flow",   "5th Milking Time",
                                     "5th Milking Yield",  "5th Milking Flow",
                                     "Total Yield Day",    "Avg Flow Day",
                                     "7-day Avg Yield",    "7-day Avg Flow",
                                     "14-day Tot Yield",   "21-day Tot Yield",
                                     "29-day Tot Yield",   "Peak Yield Day",
                                     "Days to Peak Yield", "Total Yield Curr Lact",
                                     "Lifetime Yield",     "Expected Dry Date",
                                     "Milk Weigh Date"};

// Progeny counts per sire of the herd composition export.
constexpr const char* kEXPTAB98[] = {"Herd No",
                                     "Brd Code",
                                     "Comp Date",
                                     "Sire Identity",
                                     "Male Progeny - All",
                                     "Male Progeny - 0 - 6",
                                     "Male Progeny - 6 - 12",
                                     "Male Progeny - 12 - 18",
                                     "Male Progeny - 18 - 24",
                                     "Male Progeny - 24+ Mnth",
                                     "Heifer Progeny - All",
                                     "Heifer Progeny - 0 - 6",
                                     "Heifer Progeny - 6 - 12",
                                     "Heifer Progeny - 12 - 18",
                                     "Heifer Progeny - 18 - 24",
                                     "Heifer Progeny - 24+ Mnth",
                                     "Cow Progeny - All",
                                     "Cow Progeny - 1st",
                                     "Cow Progeny - 2nd",
                                     "Cow Progeny - 3+ Lact"};

// Animal information for Grasslands: the first 52 of its 150 columns.
constexpr const char* kEXPTAB99[] = {"Animal Iden",
                                     "Birth Date",
                                     "Breed",
                                     "Biological Dam",
                                     "Biological Sire",
                                     "Current Herd",
                                     "Production Group",
                                     "Age (Weeks)",
                                     "EBL Status",
                                     "Last SSC",
                                     "Prev SSC",
                                     "Prev SSC",
                                     "Herd Born",
                                     "Lact No",
                                     "Lact Sts",
                                     "DiM",
                                     "Preg Sts",
                                     "Fert Sts",
                                     "Exp Calf Date",
                                     "Lst Calf Date",
                                     "Last Calf Iden",
                                     "Prv Calf Date",
                                     "Prj Dry Date",
                                     "Prv Dry Date",
                                     "No Srv",
                                     "Mating Operator",
                                     "Last Srv Sire",
                                     "Last Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date",
                                     "Prev Srv Date"};

struct Heading {
  const char* label;
  std::span<const char* const> captions;
};

constexpr Heading kHeadings[] = {{"EXPTAB04", kEXPTAB04}, {"EXPTAB06", kEXPTAB06}, {"EXPTAB07", kEXPTAB07},
                                 {"EXPTAB08", kEXPTAB08}, {"EXPTAB11", kEXPTAB11}, {"EXPTAB12", kEXPTAB11},
                                 {"EXPTAB17", kEXPTAB17}, {"EXPTAB18", kEXPTAB18}, {"EXPTAB19", kEXPTAB19},
                                 {"EXPTAB20", kEXPTAB20}, {"EXPTAB21", kEXPTAB21}, {"EXPTAB22", kEXPTAB22},
                                 {"EXPTAB98", kEXPTAB98}, {"EXPTAB99", kEXPTAB99}};

static_assert(std::size(kEXPTAB04) == 11 && std::size(kEXPTAB06) == 28 && std::size(kEXPTAB07) == 18 &&
              std::size(kEXPTAB08) == 19 && std::size(kEXPTAB11) == 17 && std::size(kEXPTAB17) == 18 &&
              std::size(kEXPTAB18) == 18 && std::size(kEXPTAB19) == 8 && std::size(kEXPTAB20) == 8 &&
              std::size(kEXPTAB21) == 18 && std::size(kEXPTAB22) == 39 && std::size(kEXPTAB98) == 20 &&
              std::size(kEXPTAB99) == 52);

// Column c of a table: its field and element.
struct Column {
  int field;
  int element;
};

std::vector<Column> columnsOf(const kvr::TableDef& def) {
  std::vector<Column> columns;
  for (int f = 0; f < def.fieldCount; ++f)
    for (int e = 0; e < def.fields[f].elements; ++e) columns.push_back({f, e});
  return columns;
}

template <class Captions>
int writeCaptions(kvr::FileManager& table, const Captions& captions) {
  const kvr::TableDef& def = table.base();
  std::vector<Column> columns = columnsOf(def);
  if (captions.size() > columns.size())
    throw std::invalid_argument(std::string("more heading captions than columns in ") + def.label);
  table.primeRecord();
  for (std::size_t c = 0; c < captions.size(); ++c) {
    const kvr::FieldDef& f = def.fields[columns[c].field];
    if (!kvr::fieldio::isText(f))
      throw std::invalid_argument(std::string("a heading caption for the column ") + f.name +
                                  ", which is not text, in " + def.label);
    std::string_view text = captions[c];
    std::size_t width = f.type == kvr::FieldType::String ? f.length : f.length - 1u;
    if (text.size() > width) text = text.substr(0, width);
    table.setFieldText(columns[c].field, text, columns[c].element);
  }
  return table.tryInsert();
}

}  // namespace

std::span<const char* const> exportHeadingCaptions(std::string_view label) {
  for (const Heading& h : kHeadings)
    if (label == h.label) return h.captions;
  return {};
}

int writeHeadingRow(kvr::FileManager& table) {
  auto captions = exportHeadingCaptions(table.base().label);
  if (captions.empty()) throw std::invalid_argument(std::string(table.base().label) + " writes no heading row");
  return writeCaptions(table, captions);
}

int writeHeadingRow(kvr::FileManager& table, std::span<const std::string> captions) {
  return writeCaptions(table, captions);
}

}  // namespace kvr::exchange
