// A report is a declaration: the page (size, orientation, the places of the
// page header, the report area and the page footer), its bands (page header
// and footer, group headers and footers on a break field, the detail bands
// printed for each row, the closing band) and the totals that its fields
// print. Coordinates are millimetres from the top left corner of the band.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kvr::report {

enum class Align { Left, Right, Centre };

struct FontSpec {
  QString family = QStringLiteral("Arial");
  double pointSize = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  bool operator==(const FontSpec&) const = default;
};

// Arial 10 bold underlined: the title lines of the reports.
FontSpec titleFont(double pointSize = 10);

enum class ItemKind { Text, Line, Box };

// Where a text item takes its value from.
enum class Source {
  Literal,     // the item's text
  Field,       // a field of the current row, by name
  Variable,    // a report variable (title lines and other locals)
  PageNumber,  // the number of the page, counted from 1
  Total,       // a declared total, by name
  ReportDate,  // the date the report was opened (the date stamp)
};

struct Item {
  ItemKind kind = ItemKind::Text;
  Source source = Source::Literal;
  QString text;     // the literal text, or the name of the field, variable or total
  QString picture;  // display picture of the value (see picture.h)
  double x = 0, y = 0;
  double width = 0;   // 0: the width of the picture, or of the text
  double height = 0;  // 0: one line of the font
  Align align = Align::Left;
  bool hasFont = false;
  FontSpec font;           // when hasFont; otherwise the report font
  bool multiLine = false;  // wraps at the width; the band grows with the text
  bool clip = false;       // cuts what does not fit in width and height
  double lineWidth = 0.2;  // lines and boxes, in millimetres

  Item& withFont(const FontSpec& f) {
    hasFont = true;
    font = f;
    return *this;
  }
  Item& aligned(Align a) {
    align = a;
    return *this;
  }
  Item& sized(double w, double h = 0) {
    width = w;
    height = h;
    return *this;
  }
  Item& clipped() {
    clip = true;
    return *this;
  }
  Item& wrapping() {
    multiLine = true;
    return *this;
  }
};

Item label(const QString& text, double x, double y, double width = 0, Align align = Align::Left);
Item field(const QString& name, const QString& picture, double x, double y, double width = 0,
           Align align = Align::Left);
Item variable(const QString& name, const QString& picture, double x, double y, double width = 0,
              Align align = Align::Left);
Item total(const QString& name, const QString& picture, double x, double y, double width = 0,
           Align align = Align::Left);
Item pageNumber(const QString& picture, double x, double y, double width = 0, Align align = Align::Left);
Item reportDate(const QString& picture, double x, double y, double width = 0, Align align = Align::Left);
// A text block of several lines: wraps at `width`; the band grows with it.
Item memo(const QString& fieldName, double x, double y, double width);
Item hline(double x, double y, double width, double lineWidth = 0.2);
Item vline(double x, double y, double height, double lineWidth = 0.2);
Item box(double x, double y, double width, double height, double lineWidth = 0.2);

struct Band {
  QString name;
  double height = 0;
  std::vector<Item> items;
  bool newPageBefore = false;  // the band always starts a page
  bool newPageAfter = false;   // the next band starts a new page

  Band() = default;
  Band(QString n, double h) : name(std::move(n)), height(h) {}
  Band& add(const Item& item) {
    items.push_back(item);
    return *this;
  }
  bool empty() const { return items.empty() && height <= 0; }
};

struct Total {
  enum class Kind { Count, Sum, Average, Minimum, Maximum };
  enum class Reset { Report, Group, Page };
  QString name;
  Kind kind = Kind::Count;
  QString field;  // summed field (not for Count)
  Reset reset = Reset::Report;
  QString group;  // with Reset::Group: the group whose break resets it
};

// Rows that share the value of `breakField` form a group. Its header prints
// before the group's first row and its footer after its last row (with the
// values of that last row).
struct Group {
  QString name;
  QString breakField;
  Band header;
  Band footer;
  bool newPage = false;  // each group but the first starts on a new page
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PageLayout {
  QPageSize::PageSizeId pageSize = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  Rect header;    // page header, on every page
  Rect detail;    // the report area: detail, group and closing bands
  Rect footer;    // page footer, on every page
  FontSpec font;  // the report font
};

// The A4 page frame that the printed reports declare: bands 185 mm wide
// (portrait) or 270 mm (landscape) from 10 mm left, the page header of 20 mm
// from 10 mm down, the report area of `areaHeight` under it and the page
// footer of 10 mm right under the area; the report font Arial 8.
enum class PageOrientation { Portrait, Landscape };
inline constexpr double kA4PortraitArea = 240;           // footer at 270 mm
inline constexpr double kA4LandscapeArea = 160;          // footer at 190 mm
inline constexpr double kA4LandscapeRegisterArea = 155;  // footer at 185 mm
double a4BandWidth(PageOrientation orientation);
PageLayout a4Page(PageOrientation orientation, double areaHeight);
// The usual frame: the area of kA4PortraitArea or kA4LandscapeArea.
PageLayout a4Page(PageOrientation orientation);

struct ReportDeclaration {
  QString title;
  PageLayout page;
  Band pageHeader;
  Band pageFooter;
  std::vector<Group> groups;  // outermost first
  std::vector<Band> detail;   // printed for every row, in this order
  Band closing;               // after the last row (totals, counts)
  std::vector<Total> totals;

  // The row fields that the bands, groups and totals read.
  QStringList fields() const;
  // Every band by name (detail, group headers and footers, closing, page
  // header and footer); nullptr when there is none of that name.
  const Band* band(const QString& name) const;
  // Throws std::invalid_argument naming the first fault: an unknown
  // picture, a total or group reference that is not declared, a report
  // area outside the page.
  void validate() const;
};

}  // namespace kvr::report
