// The page frame of the printed registration forms, registers, pedigrees and
// notification logs: A4, portrait or landscape as a whole, the page header
// on top, the report area under it and the page footer (a line, the date
// stamp and "Page: " with the page number) on every page. Base font Arial 8
// (the portrait notification forms use Arial 10); titles Arial 10 bold
// underlined.
//
// A report adds its own header texts, detail bands, groups and totals to the
// declaration it starts from:
//
//   RegisterLayout frame(RegisterLayout::Orientation::Landscape);
//   ReportDeclaration r = frame.declaration();
//   r.pageHeader.add(RegisterLayout::title("LOC:HEAD00", frame.width()));
#pragma once

#include "report/declaration.h"

namespace kvr::report {

class RegisterLayout {
 public:
  using Orientation = PageOrientation;

  static constexpr const char* kTitle = "LOC:HEAD00";

  explicit RegisterLayout(Orientation orientation = Orientation::Portrait, double baseFontSize = 8);

  Orientation orientation() const { return orientation_; }
  // Width of the bands: 185 mm portrait, 270 mm landscape.
  double width() const;

  // The title line: the variable's text centred over the width, Arial 10
  // (or the given size) bold underlined.
  static Item title(const QString& variableName, double width, double y = 0, double pointSize = 10);
  // The page footer: a line over the width, the date stamp (dd/mm/yyyy)
  // and "Page: " with the page number.
  Band pageFooter() const;

  // Page geometry, base font, an empty page header and the page footer.
  ReportDeclaration declaration(const QString& name = QString()) const;

 private:
  Orientation orientation_;
  double baseFontSize_;
};

}  // namespace kvr::report
