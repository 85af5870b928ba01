#include "report/declaration.h"

#include "report/picture.h"

#include <QSet>
#include <QSizeF>

#include <stdexcept>

namespace kvr::report {

namespace {

Item textItem(Source source, const QString& text, const QString& picture, double x, double y, double width,
              Align align) {
  Item item;
  item.kind = ItemKind::Text;
  item.source = source;
  item.text = text;
  item.picture = picture;
  item.x = x;
  item.y = y;
  item.width = width;
  item.align = align;
  return item;
}

[[noreturn]] void fault(const QString& text) {
  throw std::invalid_argument(text.toStdString());
}

}  // namespace

FontSpec titleFont(double pointSize) {
  FontSpec f;
  f.pointSize = pointSize;
  f.bold = true;
  f.underline = true;
  return f;
}

Item label(const QString& text, double x, double y, double width, Align align) {
  return textItem(Source::Literal, text, QString(), x, y, width, align);
}

Item field(const QString& name, const QString& picture, double x, double y, double width, Align align) {
  return textItem(Source::Field, name, picture, x, y, width, align);
}

Item variable(const QString& name, const QString& picture, double x, double y, double width, Align align) {
  return textItem(Source::Variable, name, picture, x, y, width, align);
}

Item total(const QString& name, const QString& picture, double x, double y, double width, Align align) {
  return textItem(Source::Total, name, picture, x, y, width, align);
}

Item pageNumber(const QString& picture, double x, double y, double width, Align align) {
  return textItem(Source::PageNumber, QString(), picture, x, y, width, align);
}

Item reportDate(const QString& picture, double x, double y, double width, Align align) {
  return textItem(Source::ReportDate, QString(), picture, x, y, width, align);
}

Item memo(const QString& fieldName, double x, double y, double width) {
  Item item = textItem(Source::Field, fieldName, QString(), x, y, width, Align::Left);
  item.multiLine = true;
  return item;
}

namespace {

Item lineItem(double x, double y, double width, double height, double lineWidth) {
  Item item;
  item.kind = ItemKind::Line;
  item.x = x;
  item.y = y;
  item.width = width;
  item.height = height;
  item.lineWidth = lineWidth;
  return item;
}

}  // namespace

Item hline(double x, double y, double width, double lineWidth) {
  return lineItem(x, y, width, 0, lineWidth);
}

Item vline(double x, double y, double height, double lineWidth) {
  return lineItem(x, y, 0, height, lineWidth);
}

Item box(double x, double y, double width, double height, double lineWidth) {
  Item item;
  item.kind = ItemKind::Box;
  item.x = x;
  item.y = y;
  item.width = width;
  item.height = height;
  item.lineWidth = lineWidth;
  return item;
}

QStringList ReportDeclaration::fields() const {
  QStringList out;
  QSet<QString> seen;
  auto addName = [&](const QString& name) {
    if (!name.isEmpty() && !seen.contains(name)) {
      seen.insert(name);
      out.append(name);
    }
  };
  auto addBand = [&](const Band& band) {
    for (const Item& item : band.items)
      if (item.kind == ItemKind::Text && item.source == Source::Field) addName(item.text);
  };
  addBand(pageHeader);
  addBand(pageFooter);
  for (const Group& g : groups) {
    addName(g.breakField);
    addBand(g.header);
    addBand(g.footer);
  }
  for (const Band& b : detail) addBand(b);
  addBand(closing);
  for (const Total& t : totals)
    if (t.kind != Total::Kind::Count) addName(t.field);
  return out;
}

const Band* ReportDeclaration::band(const QString& name) const {
  for (const Band& b : detail)
    if (b.name == name) return &b;
  for (const Group& g : groups) {
    if (g.header.name == name) return &g.header;
    if (g.footer.name == name) return &g.footer;
  }
  if (closing.name == name) return &closing;
  if (pageHeader.name == name) return &pageHeader;
  if (pageFooter.name == name) return &pageFooter;
  return nullptr;
}

void ReportDeclaration::validate() const {
  QSet<QString> totalNames;
  QSet<QString> groupNames;
  for (const Group& g : groups) {
    if (g.breakField.isEmpty())
      fault(QStringLiteral("report \"%1\": group \"%2\" has no break field").arg(title, g.name));
    groupNames.insert(g.name);
  }
  for (const Total& t : totals) {
    if (t.name.isEmpty()) fault(QStringLiteral("report \"%1\": a total has no name").arg(title));
    if (t.kind != Total::Kind::Count && t.field.isEmpty())
      fault(QStringLiteral("report \"%1\": total \"%2\" names no field").arg(title, t.name));
    if (t.reset == Total::Reset::Group && !groupNames.contains(t.group))
      fault(QStringLiteral("report \"%1\": total \"%2\" is reset by group \"%3\", which is not declared")
                .arg(title, t.name, t.group));
    totalNames.insert(t.name);
  }
  auto checkBand = [&](const Band& band) {
    for (const Item& item : band.items) {
      if (item.kind != ItemKind::Text) continue;
      if (!isValidPicture(item.picture))
        fault(QStringLiteral("report \"%1\", band \"%2\": unknown display picture \"%3\"")
                  .arg(title, band.name, item.picture));
      if (item.source == Source::Total && !totalNames.contains(item.text))
        fault(QStringLiteral("report \"%1\", band \"%2\": total \"%3\" is not declared")
                  .arg(title, band.name, item.text));
      if ((item.source == Source::Field || item.source == Source::Variable) && item.text.isEmpty())
        fault(QStringLiteral("report \"%1\", band \"%2\": a field item names no field").arg(title, band.name));
      if (item.multiLine && item.width <= 0)
        fault(QStringLiteral("report \"%1\", band \"%2\": the text block \"%3\" has no width")
                  .arg(title, band.name, item.text));
    }
  };
  checkBand(pageHeader);
  checkBand(pageFooter);
  for (const Group& g : groups) {
    checkBand(g.header);
    checkBand(g.footer);
  }
  for (const Band& b : detail) checkBand(b);
  checkBand(closing);
  const QSizeF paper = QPageSize(page.pageSize).size(QPageSize::Millimeter);
  const QSizeF size = page.orientation == QPageLayout::Landscape ? paper.transposed() : paper;
  if (page.detail.height <= 0 || page.detail.width <= 0 || page.detail.x + page.detail.width > size.width() + 0.01 ||
      page.detail.y + page.detail.height > size.height() + 0.01)
    fault(QStringLiteral("report \"%1\": the report area does not lie on the page").arg(title));
}

double a4BandWidth(PageOrientation orientation) {
  return orientation == PageOrientation::Portrait ? 185 : 270;
}

PageLayout a4Page(PageOrientation orientation, double areaHeight) {
  const double w = a4BandWidth(orientation);
  PageLayout page;
  page.pageSize = QPageSize::A4;
  page.orientation = orientation == PageOrientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
  page.header = Rect{10, 10, w, 20};
  page.detail = Rect{10, 30, w, areaHeight};
  page.footer = Rect{10, 30 + areaHeight, w, 10};
  page.font = FontSpec{};
  return page;
}

PageLayout a4Page(PageOrientation orientation) {
  return a4Page(orientation, orientation == PageOrientation::Portrait ? kA4PortraitArea : kA4LandscapeArea);
}

}  // namespace kvr::report
