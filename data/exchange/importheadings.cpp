#include "importheadings.h"

#include <string_view>

#include "core/errors.h"
#include "core/text.h"
#include "table/environment.h"
#include "table/fieldio.h"
#include "table/textfile.h"
#include "tables/IMPCLACT.h"
#include "tables/IMPCLASS.h"
#include "tables/IMPCSVMK.h"
#include "tables/IMPDMILK.h"
#include "tables/IMPGSMAS.h"
#include "tables/IMPLSMAS.h"
#include "tables/IMPPEDIG.h"
#include "tables/IMPRSMAS.h"
#include "tables/IMPTSTDR.h"
#include "tables/IMPTSTDX.h"
#include "tables/IMPTTWGH.h"

namespace kvr::exchange {

namespace {

namespace db = kvr::db;

// Upper case of the letters a to z; every other byte as it is.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::string_view ltrimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The column upper-cased, with its trailing blanks removed.
std::string clippedUpper(std::string_view s) {
  return upper(rtrimView(s));
}
// The column upper-cased, with its leading and trailing blanks removed.
std::string trimmedUpper(std::string_view s) {
  return upper(ltrimView(rtrimView(s)));
}

bool containsUpper(std::string_view column, std::string_view word) {
  return upper(column).find(word) != std::string::npos;
}

bool blankName(const std::string& name) {
  return rtrimView(name).empty();
}

// Reads the first line of a comma-separated table's file as texts only,
// whatever the number of its columns, into a record of the table: texts cut
// to their column's width, numbers that are no number as 0, columns that the
// line leaves off blank, columns beyond the table's passed over. False with
// the reason when the line cannot be split into columns.
bool readFirstAsText(const kvr::TableDef& table, const std::string& path, void* record, std::string* problem) {
  kvr::TextFile file(table);
  if (file.open(path, false, problem) != kvr::errc::None) return false;
  std::vector<std::string> columns;
  if (file.readColumns(&columns, problem) != kvr::errc::None) return false;
  kvr::fieldio::clear(table, record);
  std::size_t c = 0;
  for (int i = 0; i < table.fieldCount; ++i) {
    const kvr::FieldDef& f = table.fields[i];
    for (int e = 0; e < f.elements; ++e, ++c) {
      if (c >= columns.size()) return true;
      std::string text = rtrim(columns[c]);
      if (kvr::fieldio::isText(f)) {
        std::size_t width = f.type == kvr::FieldType::String ? f.length : f.length - 1u;
        if (text.size() > width) text.resize(width);
      }
      if (!kvr::fieldio::fromText(f, record, e, text, nullptr)) kvr::fieldio::clearField(f, record, e);
    }
  }
  return true;
}

enum class FirstLine {
  Read,        // the first line is in the table's buffer
  None,        // the file has no line
  Unreadable,  // the first line cannot be split into columns
  NotOpened    // the table could not be opened (the message was shown)
};

// Names the import table's file, opens the table, reads the first line into
// its buffer and closes the table.
FirstLine readFirstLine(kvr::FileManager& table, const std::string& fullName, std::string* problem) {
  const kvr::TableDef& def = table.base();
  kvr::Environment::instance().setFileName(def.placement, def.element, fullName);
  if (table.open() != kvr::Level::Benign) return FirstLine::NotOpened;
  table.set(-1);
  FirstLine result = FirstLine::Read;
  if (table.next() != kvr::Level::Benign) {
    if (table.errorCode() == kvr::errc::BadLine) {
      // The driver refuses a line whose texts are wider than their columns,
      // whose numeric columns hold words or whose columns are fewer or more
      // than the table's, as a heading row may: read it again as text only.
      std::string why;
      table.clearBuffer();
      if (!readFirstAsText(def, fullName, table.buffer(), &why)) {
        result = FirstLine::Unreadable;
        if (problem) *problem = table.errorText();
      }
    } else if (table.errorCode() == kvr::errc::RecordNotAvailable) {
      result = FirstLine::None;
    } else {
      result = FirstLine::Unreadable;
      if (problem) *problem = table.errorText();
    }
  }
  table.close();
  return result;
}

// The message of a file that is not of the expected kind: the opening line,
// the file's name and the closing line, a blank line apart.
std::string notOfKind(std::string_view opening, std::string_view name, std::string_view closing) {
  std::string text(opening);
  text += "\n\n";
  text += name;
  text += "\n\n";
  text += closing;
  return text;
}

// The common course of the checks: a blank name and an empty file pass, an
// unopened file fails, a first line that is no heading row (or none at all)
// is warned of with the text.
template <class T, class Test>
bool checkHeading(kvr::Context& ctx, const std::string& fullName, Test isHeading, std::string_view caption,
                  std::string_view text) {
  if (blankName(fullName)) return true;
  auto& table = ctx.access<T>();
  switch (readFirstLine(table, fullName, nullptr)) {
    case FirstLine::NotOpened:
      return false;
    case FirstLine::None:
      return true;
    case FirstLine::Read:
      if (isHeading(table.rec)) return true;
      break;
    case FirstLine::Unreadable:
      break;
  }
  ctx.errors().messageBox(caption, text, kvr::Icon::Exclamation, {std::string(kvr::button::Ok)}, 1);
  return false;
}

// The same with the file's name between two lines of the message.
template <class T, class Test>
bool checkHeading(kvr::Context& ctx, const std::string& fullName, Test isHeading, std::string_view caption,
                  std::string_view opening, std::string_view name, std::string_view closing) {
  return checkHeading<T>(ctx, fullName, isHeading, caption, notOfKind(opening, name, closing));
}

}  // namespace

bool CheckImportFileTypeCMPLCT(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPCLACT>(
      ctx, fullName,
      [](const db::IMPCLACT::Record& r) {
        return containsUpper(r.TERMRES.view(), "TERMINATION") || containsUpper(r.TERMRES.view(), "AFSLUITREDE");
      },
      "Warning", "The Selected Completed Lactations Import File:", rtrim(fullName),
      "is not a Completed Lactations File !!!");
}

bool CheckImportFileTypeLINCLS(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPCLASS>(
      ctx, fullName, [](const db::IMPCLASS::Record& r) { return containsUpper(r.CLSDATE.view(), "OBSERV DATE"); },
      "Warning", "The Selected Linear Classifications Import File:", rtrim(fullName),
      "is not a Linear Classifications File !!!");
}

bool CheckImportFileTypeTSTDAY(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPTSTDR>(
      ctx, fullName, [](const db::IMPTSTDR::Record& r) { return containsUpper(r.MEASDATE.view(), "MEASURE DATE"); },
      "Warning", "The Selected Test-Day Results Import File:", rtrim(fullName), "is not a Test-Day Results File !!!");
}

bool CheckImportFileTypeANIMAL(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPPEDIG>(
      ctx, fullName, [](const db::IMPPEDIG::Record& r) { return containsUpper(r.ANIMIDEN.view(), "ANIMAL_NUMBER"); },
      "Warning", "The Selected Animal Information Import File:", rtrim(fullName),
      "is not an Animal Information File !!!");
}

bool CheckNotificationResultsFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPBIRTH>(
      ctx, fullName, [](const db::IMPBIRTH::Record& r) { return containsUpper(r.REFERENCE.view(), "REFERENCE"); },
      "Warning", "The Selected Import File:", rtrim(fullName), "is not a Notification Results File");
}

bool CheckCancellationResultsFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPCANCL>(
      ctx, fullName, [](const db::IMPCANCL::Record& r) { return IsCancellationHeadingLine(r); }, "Warning",
      "The Selected Import File:", rtrim(fullName), "is not a Cancellation Notification Results File");
}

bool CheckDairyExpressTestDayFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPTSTDX>(
      ctx, fullName,
      [](const db::IMPTSTDX::Record& r) {
        return trimmedUpper(r.BFATPI.view()) == "FAT PI" && trimmedUpper(r.BFATPERC.view()) == "FAT %";
      },
      "Warning", "The Selected file:", ltrimView(rtrimView(fullName)), " is Not a Dairy Express Test-Day Results File");
}

bool CheckQuarterSampleResultsFile(kvr::Context& ctx, const std::string& fullName) {
  if (blankName(fullName)) return true;
  auto& table = ctx.access<db::IMPONDQS>();
  std::string problem;
  switch (readFirstLine(table, fullName, &problem)) {
    case FirstLine::NotOpened:
      return false;
    case FirstLine::None:
      problem = "Record Not Available";
      [[fallthrough]];
    case FirstLine::Unreadable:
      ctx.errors().messageBox("Warning...", "Unable to Read 1st Import File Record?\n\n" + problem,
                              kvr::Icon::Exclamation, {std::string(kvr::button::Ok)}, 1);
      return false;
    case FirstLine::Read:
      break;
  }
  const auto& r = table.rec;
  if (clippedUpper(r.COWNO.view()) == "COW NO" && clippedUpper(r.SCC.view()) == "SCC" &&
      clippedUpper(r.BACTERIOLOGY.view()) == "BACTERIOLOGY")
    return true;
  ctx.errors().messageBox("Warning...",
                          notOfKind("The Selected File:", rtrim(fullName), "Is not a Quarter Sample Results file?"),
                          kvr::Icon::Exclamation, {std::string(kvr::button::Ok)}, 1);
  return false;
}

bool CheckCsvMilkYieldsFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPCSVMK>(
      ctx, fullName, [](const db::IMPCSVMK::Record& r) { return r.EID.view() == "EID" && r.VID.view() == "VID"; },
      "Warning..", "The Selected File Is Not a Valid CSV Milk Yields File");
}

bool CheckDairymasterMilkFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPDMILK>(
      ctx, fullName, [](const db::IMPDMILK::Record& r) { return r.RECDATE.view() == "RecDate"; }, "Warning..",
      "The Selected File Is Not a Valid Dairymaster File");
}

bool CheckTruTestMassFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPTTWGH>(
      ctx, fullName,
      [](const db::IMPTTWGH::Record& r) {
        return trimmedUpper(r.IDENNUMB.view()) == "TAG NUMBER" && trimmedUpper(r.RFID.view()) == "ELECTRONIC ID" &&
               trimmedUpper(r.LIVEMASS.view()) == "LIVE WEIGHT (KG)";
      },
      "Warning", "The Selected CSV File is not a Tru-Test Mass Import File");
}

bool CheckRuddMassFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPRSMAS>(
      ctx, fullName,
      [](const db::IMPRSMAS::Record& r) {
        return trimmedUpper(r.ELECTAG.view()) == "ELECTRONIC TAG" && trimmedUpper(r.ANIMNUMB.view()) == "ANIMAL NUMBER";
      },
      "Warning", "The Selected CSV File is not a Rudd Scale Mass Import File");
}

bool CheckLmiMassFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPLSMAS>(
      ctx, fullName, [](const db::IMPLSMAS::Record& r) { return trimmedUpper(r.ANIMNUMB.view()) == "ANIMAL NUMBER"; },
      "Warning", "The Selected CSV File is not a LMI Scale Mass Import File");
}

bool CheckGallagherMassFile(kvr::Context& ctx, const std::string& fullName) {
  return checkHeading<db::IMPGSMAS>(
      ctx, fullName,
      [](const db::IMPGSMAS::Record& r) {
        return trimmedUpper(r.IDENNUMB.view()) == "TAG NUMBER" && trimmedUpper(r.ELECNUMB.view()) == "ELECTRONIC ID";
      },
      "Warning", "The Selected CSV File is not a Gallagher Scale Mass Import File");
}

bool IsBirthResultsHeadingLine(const db::IMPBIRTH::Record& r) {
  return containsUpper(r.BATCHNO.view(), "BATCH");
}

bool IsCancellationHeadingLine(const db::IMPCANCL::Record& r) {
  return containsUpper(r.CAN_DATE.view(), "CANCEL");
}

bool IsQuarterSampleHeadingLine(const db::IMPONDQS::Record& r) {
  return clippedUpper(r.COWNO.view()) == "COW NO" || clippedUpper(r.SCC.view()) == "SCC" ||
         clippedUpper(r.BACTERIOLOGY.view()) == "BACTERIOLOGY";
}

bool IsPackoHeadingLine(const db::IMPPACKO::Record& r) {
  return r.ANIMNUMB.view() == "Cow #";
}

bool IsSemexHeadingLine(const db::IMPSRSMX::Record& r) {
  return containsUpper(r.SIRE1NAME.view(), "MATE1N");
}

ImportLines readImportLines(kvr::FileManager& table, bool headingRow, const std::function<bool(int line)>& onRecord) {
  ImportLines result;
  table.set(-1);
  for (int line = 1;; ++line) {
    int r = table.next();
    if (line == 1 && headingRow && (r == kvr::Level::Benign || table.errorCode() == kvr::errc::BadLine)) continue;
    if (r == kvr::Level::Benign) {
      ++result.read;
      if (!onRecord(line)) {
        result.stopped = true;
        break;
      }
    } else if (table.errorCode() == kvr::errc::BadLine) {
      result.badLines.push_back(table.errorText());
    } else {
      break;
    }
  }
  return result;
}

}  // namespace kvr::exchange
