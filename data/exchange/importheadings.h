#pragma once
// The heading rows of the import files. The outside parties' comma-separated
// files start with a heading row; before anything is imported, the file the
// user chose is recognised by that row. Each check below names the import
// table's file (its element of the import file names), opens the table, reads
// the first line, closes the table and compares as its file kind requires.
// When the row is not the expected one it shows the kind's "Warning" message
// (the opening text, two line breaks, the file's full name, two line breaks,
// the closing text) and answers false: the file is not imported.
//
// Common rules of every check:
// - a blank file name answers true without a message (no file was chosen);
// - a file that cannot be opened shows the table layer's "File Access Error"
//   and answers false; no file is created;
// - an empty file answers true without a message (there is nothing to
//   import), except for the quarter-sample results, which are refused with
//   "Unable to Read 1st Import File Record?";
// - a first line that the table's columns cannot hold (a caption in a numeric
//   column, or wider than its column, or fewer or more columns than the
//   table's) is still read: texts cut to their column's width, numbers that
//   are no number as 0, missing columns blank; a first line that cannot be
//   split into columns at all (an open or stray quote) is not a heading row.
//
// Call a check before the importer opens the table: it rewinds and closes
// the table of the given context.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "table/table.h"
#include "tables/IMPBIRTH.h"
#include "tables/IMPCANCL.h"
#include "tables/IMPONDQS.h"
#include "tables/IMPPACKO.h"
#include "tables/IMPSRSMX.h"

namespace kvr::exchange {

// The registry's files (the column, upper-cased, must contain the word).
// Completed lactations, IMPCLACT: column 5 "TERMINATION" or "AFSLUITREDE".
bool CheckImportFileTypeCMPLCT(kvr::Context& ctx, const std::string& fullName);
// Linear classifications, IMPCLASS: column 3 "OBSERV DATE".
bool CheckImportFileTypeLINCLS(kvr::Context& ctx, const std::string& fullName);
// Test-day results, IMPTSTDR: column 4 "MEASURE DATE".
bool CheckImportFileTypeTSTDAY(kvr::Context& ctx, const std::string& fullName);
// Animal information, IMPPEDIG: column 2 "ANIMAL_NUMBER".
bool CheckImportFileTypeANIMAL(kvr::Context& ctx, const std::string& fullName);
// Birth notification results, IMPBIRTH: column 2 "REFERENCE".
bool CheckNotificationResultsFile(kvr::Context& ctx, const std::string& fullName);
// Cancellation notification results, IMPCANCL: column 5 "CANCEL".
bool CheckCancellationResultsFile(kvr::Context& ctx, const std::string& fullName);

// Laboratory and milk-recording files (whole columns compared).
// Dairy Express test-day results, IMPTSTDX: column 6 "FAT PI" and column 9
// "FAT %" (upper-cased, leading and trailing blanks removed).
bool CheckDairyExpressTestDayFile(kvr::Context& ctx, const std::string& fullName);
// Quarter-sample results, IMPONDQS: column 3 "COW NO", column 6 "SCC" and
// column 8 "BACTERIOLOGY" (upper-cased, trailing blanks removed).
bool CheckQuarterSampleResultsFile(kvr::Context& ctx, const std::string& fullName);

// Milking-system files (letter case counts, trailing blanks do not).
// Hand-made milk yields, IMPCSVMK: column 1 "EID" and column 2 "VID".
bool CheckCsvMilkYieldsFile(kvr::Context& ctx, const std::string& fullName);
// Dairymaster milkings, IMPDMILK: column 2 "RecDate".
bool CheckDairymasterMilkFile(kvr::Context& ctx, const std::string& fullName);

// Scale files (upper-cased, leading and trailing blanks removed).
// Tru-Test, IMPTTWGH: "TAG NUMBER", "ELECTRONIC ID", column 5 "LIVE WEIGHT (KG)".
bool CheckTruTestMassFile(kvr::Context& ctx, const std::string& fullName);
// Rudd, IMPRSMAS: "ELECTRONIC TAG", "ANIMAL NUMBER".
bool CheckRuddMassFile(kvr::Context& ctx, const std::string& fullName);
// LMI, IMPLSMAS: "ANIMAL NUMBER".
bool CheckLmiMassFile(kvr::Context& ctx, const std::string& fullName);
// Gallagher, IMPGSMAS: "TAG NUMBER", "ELECTRONIC ID".
bool CheckGallagherMassFile(kvr::Context& ctx, const std::string& fullName);

// Heading lines that the importers skip wherever they stand in the file.
// Birth notification results: column 1, upper-cased, contains "BATCH".
bool IsBirthResultsHeadingLine(const kvr::db::IMPBIRTH::Record& r);
// Cancellation results: column 5, upper-cased, contains "CANCEL".
bool IsCancellationHeadingLine(const kvr::db::IMPCANCL::Record& r);
// Quarter-sample results: column 3 "COW NO", column 6 "SCC" or column 8
// "BACTERIOLOGY" (upper-cased, trailing blanks removed).
bool IsQuarterSampleHeadingLine(const kvr::db::IMPONDQS::Record& r);
// Packo milk file: column 2 reads "Cow #".
bool IsPackoHeadingLine(const kvr::db::IMPPACKO::Record& r);
// Semex sire recommendations: column 2, upper-cased, contains "MATE1N".
bool IsSemexHeadingLine(const kvr::db::IMPSRSMX::Record& r);

// Reads an open import table from its first line to the end: `onRecord` is
// called for every line read (the record in the table's buffer) with the
// line's number, and may answer false to stop. A line that cannot be read is
// kept in `badLines` as the table layer tells it ("Line 3: column 2 (WEIGHT):
// "12x" is not a number") and reading goes on with the next line. With
// `headingRow` the first line is the file's heading row (checked before): it
// is passed over, whether or not the table's columns can hold it.
struct ImportLines {
  std::size_t read = 0;               // lines read and handed to onRecord
  std::vector<std::string> badLines;  // lines that could not be read
  bool stopped = false;               // onRecord answered false
};
ImportLines readImportLines(kvr::FileManager& table, bool headingRow, const std::function<bool(int line)>& onRecord);

}  // namespace kvr::exchange
