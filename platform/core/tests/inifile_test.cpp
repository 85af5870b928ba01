#include "core/inifile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace kvr;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "kvrcore-ini-XXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeAll(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

const char* const kData =
    "; data set settings\r\n"
    "[PROGRAM]\r\n"
    "ProgPath=C:\\VELDRA\\\r\n"
    "Herd = 12\r\n"
    "; the program date\r\n"
    "Date=01/03/2024 10:15 - V3.1a\r\n"
    "\r\n"
    "[SYSTEM]\r\n"
    "Version=V0.0\r\n";

}  // namespace

TEST(IniFile, ReadsValuesIgnoringTheCaseOfNames) {
  IniFile ini;
  ini.loadText(kData);
  struct Case {
    std::string_view section, key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"PROGRAM", "ProgPath", "C:\\VELDRA\\"},
      {"program", "PROGPATH", "C:\\VELDRA\\"},
      {"Program", "herd", "12"},
      {"PROGRAM", "Date", "01/03/2024 10:15 - V3.1a"},
      {"system", "version", "V0.0"},
      {"SYSTEM", "Herd", std::nullopt},
      {"NOSUCH", "Herd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.get(c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(ini.getInt("PROGRAM", "Herd"), 12);
  EXPECT_EQ(ini.getInt("PROGRAM", "Date", -1), -1);  // not a whole number
  EXPECT_EQ(ini.getInt("PROGRAM", "Missing", 7), 7);
  EXPECT_EQ(ini.getString("PROGRAM", "Missing", "x"), "x");
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"PROGRAM", "SYSTEM"}));
  EXPECT_EQ(ini.keys("program"), (std::vector<std::string>{"ProgPath", "Herd", "Date"}));
}

TEST(IniFile, UnchangedContentIsWrittenBackByteForByte) {
  for (std::string_view text : {std::string_view(kData), std::string_view("[A]\nx=1\n\n; end"), std::string_view("")}) {
    IniFile ini;
    ini.loadText(text);
    EXPECT_EQ(ini.text(), text);
  }
}

TEST(IniFile, ChangesKeepLayoutAndComments) {
  IniFile ini;
  ini.loadText(kData);
  EXPECT_TRUE(ini.set("program", "HERD", "7"));      // in place, spacing kept
  EXPECT_TRUE(ini.set("PROGRAM", "LastUsed", "3"));  // after the last key of the section
  EXPECT_TRUE(ini.setInt("DATASET", "Herd", 5));     // a new section at the end
  EXPECT_TRUE(ini.remove("SYSTEM", "version"));
  EXPECT_EQ(ini.text(),
            "; data set settings\r\n"
            "[PROGRAM]\r\n"
            "ProgPath=C:\\VELDRA\\\r\n"
            "Herd = 7\r\n"
            "; the program date\r\n"
            "Date=01/03/2024 10:15 - V3.1a\r\n"
            "LastUsed=3\r\n"
            "\r\n"
            "[SYSTEM]\r\n"
            "\r\n"
            "[DATASET]\r\n"
            "Herd=5\r\n");
  EXPECT_TRUE(ini.removeSection("system"));
  EXPECT_FALSE(ini.hasSection("SYSTEM"));
  EXPECT_FALSE(ini.remove("SYSTEM", "Version"));
}

TEST(IniFile, KeepsLineFeedFilesAndValuesAsWritten) {
  IniFile ini;
  ini.loadText("[DATASET]\nDataPath=/home/Farm/Data One\n");
  EXPECT_EQ(ini.lineEnd(), "\n");
  EXPECT_EQ(ini.getString("dataset", "datapath"), "/home/Farm/Data One");
  ini.set("DATASET", "DataPath", "/srv/Mixed Case");
  ini.set("DATASET", "Empty", "");
  EXPECT_EQ(ini.text(), "[DATASET]\nDataPath=/srv/Mixed Case\nEmpty=\n");
  EXPECT_EQ(ini.get("DATASET", "Empty"), std::string());
}

TEST(IniFile, RefusesNamesAndValuesThatWouldBreakTheFile) {
  IniFile ini;
  ini.loadText(kData);
  const std::string before = ini.text();
  EXPECT_FALSE(ini.set("PROGRAM", "Herd", "1\r\n[X]"));
  EXPECT_FALSE(ini.set("PRO]GRAM", "Herd", "1"));
  EXPECT_FALSE(ini.set("PROGRAM", "He=rd", "1"));
  EXPECT_FALSE(ini.set("PROGRAM", " ", "1"));
  EXPECT_FALSE(ini.set("", "Herd", "1"));
  EXPECT_EQ(ini.text(), before);
}

TEST(IniFile, SavesAtomicallyAndReadsBack) {
  TempDir dir;
  const fs::path file = dir.path / "KVR-DATA.INI";
  writeAll(file, kData);
  ::chmod(file.c_str(), 0600);
  IniFile ini(file);
  EXPECT_EQ(ini.getString("SYSTEM", "Version"), "V0.0");
  ini.set("SYSTEM", "Version", "V3.1");
  std::string error;
  ASSERT_TRUE(ini.save(&error)) << error;
  EXPECT_FALSE(ini.modified());
  IniFile again(file);
  EXPECT_EQ(again.getString("SYSTEM", "Version"), "V3.1");
  EXPECT_EQ(readAll(file).find("; the program date\r\n") != std::string::npos, true);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // permissions kept
  // no temporary file is left behind
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniFile, MissingFileStartsEmptyAndIsCreatedOnSave) {
  TempDir dir;
  const fs::path file = dir.path / "KVR_PRG.INI";
  IniFile ini;
  std::string error;
  EXPECT_FALSE(ini.load(file, &error));
  EXPECT_NE(error.find("KVR_PRG.INI"), std::string::npos);
  ini.set("DATASET", "Herd", "1");
  ini.set("DATASET", "DataPath", "/data");
  ASSERT_TRUE(ini.save(&error)) << error;
  EXPECT_EQ(readAll(file), "[DATASET]\r\nHerd=1\r\nDataPath=/data\r\n");
}

TEST(IniFile, AFailedSaveLeavesTheFileAsItWas) {
  TempDir dir;
  const fs::path file = dir.path / "missing-folder" / "X.INI";
  IniFile ini;
  ini.set("A", "b", "c");
  std::string error;
  EXPECT_FALSE(ini.saveAs(file, &error));
  EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
  IniFile none;
  EXPECT_FALSE(none.save(&error));
  EXPECT_EQ(error, "The INI file has no file name");
}
