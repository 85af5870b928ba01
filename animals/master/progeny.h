// The progeny of one parent animal and the parent's status panel, as the
// progeny browse shows them, and the export of the listed progeny.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "table/table.h"
#include "tables/ADATA01A.h"

namespace kvr::animals {

struct ProgenyRow {
  Date birth = 0;
  std::string identity;
  std::string otherParent;  // the sire's identity (a dam's progeny) or the dam's (a sire's)
  std::string breed;
  std::string gender;   // "Female", "Male", "Spayed", "Ox", "Unknown"
  std::string inHerd;   // "In-Herd", "Test Stn", "Died", "Sold", "Culled", "Stolen", "Not Appl"
  std::string service;  // "Natural", "AI", "Embryo", "Multiple", "Unknown" or blank
  std::string name;
  std::uint32_t animal = 0;
};

struct ProgenyTotals {
  int total = 0, male = 0, female = 0, inHerd = 0;
};

// Whether the gender number is the female or spayed code ("001", "003").
bool isFemale(Context& ctx, std::uint16_t gender);

// Every animal whose pedigree names the parent as biological dam (a female
// parent) or as sire (any other), newest birth first and within a day by
// identity number; animals without a master record are left out.
std::vector<ProgenyRow> progenyOf(Context& ctx, std::uint32_t parent, bool female, ProgenyTotals* totals = nullptr);

// A panel item: its text and, in the system's byte order (0x0000FF red), its
// background and text colours (-1 the control's normal colours).
struct PanelItem {
  std::string text;
  int background = -1;
  int foreground = -1;
  std::string prompt;  // a prompt that changes with the animal (empty: the usual one)
  bool hidden = false;
};
constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kYellow = 0x00FFFF, kMagenta = 0xFF00FF, kBlue = 0xFF0000,
              kWhite = 0xFFFFFF, kBlack = 0;

// The panel of one parent, by item: "InHerd", "Fertility", "Pregnancy",
// "Lactation", "HighProducer" (the statuses); "LFQ", "RFQ", "LHQ", "RHQ";
// "CalfDate", "LN", "BirthDate", "NumbProgeny", "NumbEmbProgeny", "TotMilk",
// "Est305", "EffRatio", "SCC", "SireIdentity", "SireName", "DamIdentity",
// "DamName", "ProjDryDate", "ExpCalfDate", "Tattoo", "Herd", "Rating",
// "Category", "Comment1".."Comment3" (code and description), "Remarks",
// "ProdGrp", "FeedGrp", "UdderScore", "FinalClass", "LatestMass", "PrevMass",
// "CS", "PrevCS", "AvgMass1" (days 1-7), "AvgMass2" (days 8-14), "ADG3",
// "ADG4", "ADG5" (average daily gains over 3, 4 and 5 days).
struct ProgenyPanel {
  std::map<std::string, PanelItem> items;
  std::string windowTitle;
  std::string reportTitle;
  const PanelItem& operator[](const std::string& key) const;
};
ProgenyPanel progenyPanel(Context& ctx, const db::ADATA01A::Record& animal, bool female, Date today);

// The export file of `name` in `folder`: nothing when the name is no plain
// file name (empty, a path separator, "..", a control character), so that a
// name from outside never reaches another folder.
std::optional<std::filesystem::path> progenyExportFile(const std::filesystem::path& folder, std::string_view name);
// The folder progeny exports go to: the general export folder of the folder
// paths, else the program's current folder (which is not changed).
std::filesystem::path progenyExportFolder(Context& ctx);
// Writes the rows as comma-separated lines (Windows-1252, CR LF) through a
// temporary file put in place when complete; false with the reason.
bool writeProgenyExport(const std::filesystem::path& file, const std::vector<ProgenyRow>& rows, std::string* problem);

}  // namespace kvr::animals
