// The frame of the printed work lists and logs: one row per work-table row,
// portrait as a rule, landscape where a list says so.
//
//  - page header: the first title line (variable LOC:HEAD00, at most 80
//    characters, centred, Arial 10 bold underlined), the second title line
//    (LOC:HEAD01, Arial 10), the column headings in two lines at y 12 and
//    y 15, and a line at y 19 over the full width;
//  - DETAIL1: the row's columns on y 0 and, in most lists, the row's remarks
//    as a text block under them, whose height follows the text;
//  - DETAIL2: a separator line;
//  - GRPFOOTER, once after the last row: "Records Printed .:" and the count
//    of rows printed (LOC:RECORDS), and a line;
//  - page footer on every page: the date stamp (dd/mm/yyyy), "Page:" and the
//    page number.
//
// A list is a short declaration over it:
//
//   WorkListLayout list;
//   list.column("Exp", "Calf Date", "WRK1:EXPCALFDATE", "d05B", 1)
//       .column("Identity No.", "WRK1:IDENNUMB", "s14", 32)
//       .remarks();
//   ReportDeclaration report = list.declaration();
#pragma once

#include "report/datasource.h"
#include "report/declaration.h"

namespace kvr::report {

class WorkListLayout {
 public:
  using Orientation = PageOrientation;

  static constexpr const char* kTitle = "LOC:HEAD00";
  static constexpr const char* kSubtitle = "LOC:HEAD01";
  static constexpr const char* kRecords = "LOC:RECORDS";
  static constexpr const char* kRemarks = "WRK1:REMARKS";
  static constexpr double kUpperHeading = 12;
  static constexpr double kLowerHeading = 15;

  explicit WorkListLayout(Orientation orientation = Orientation::Portrait);

  Orientation orientation() const { return orientation_; }
  // Width of the bands: 185 mm portrait, 270 mm landscape.
  double width() const;

  // A heading text of the page header.
  WorkListLayout& heading(const QString& text, double x, double y = kLowerHeading, Align align = Align::Left,
                          double width = 0);
  // A column of the row (DETAIL1) with no heading of its own.
  WorkListLayout& field(const QString& name, const QString& picture, double x, Align align = Align::Left,
                        double width = 0, double y = 0);
  // A column with a heading of one line (on the lower heading line) at the
  // column's x.
  WorkListLayout& column(const QString& heading, const QString& name, const QString& picture, double x,
                         Align align = Align::Left, double width = 0);
  // A column with a heading of two lines (upper text at y 12, lower at
  // y 15), at the column's x; an empty upper text is left out (a text that
  // spans two columns is given once, with heading()).
  WorkListLayout& column(const QString& upper, const QString& lower, const QString& name, const QString& picture,
                         double x, Align align = Align::Left, double width = 0);
  // The row's remarks as a text block under its columns, at (1, y), 183 mm
  // wide portrait (268 landscape).
  WorkListLayout& remarks(const QString& name = QString::fromLatin1(kRemarks), double y = 4);
  // Height of the row's own lines (4 mm: one line of columns).
  WorkListLayout& rowHeight(double height);
  // Any further item of the page header or of the row.
  WorkListLayout& headerItem(const Item& item);
  WorkListLayout& rowItem(const Item& item);
  // The title of the declaration (for the preview window and the PDF).
  WorkListLayout& name(const QString& title);

  ReportDeclaration declaration() const;

 private:
  Orientation orientation_;
  QString name_;
  std::vector<Item> header_;
  std::vector<Item> row_;
  double rowHeight_ = 4;
};

// The title line values: the texts longer than the title places are cut
// there (80 characters for the first line, 80 for the second).
Values workListTitles(const QString& head00, const QString& head01);

}  // namespace kvr::report
