#include "report/worklist.h"

namespace kvr::report {

WorkListLayout::WorkListLayout(Orientation orientation) : orientation_(orientation) {}

double WorkListLayout::width() const {
  return a4BandWidth(orientation_);
}

WorkListLayout& WorkListLayout::heading(const QString& text, double x, double y, Align align, double width) {
  header_.push_back(label(text, x, y, width, align));
  return *this;
}

WorkListLayout& WorkListLayout::field(const QString& name, const QString& picture, double x, Align align, double width,
                                      double y) {
  Item item = report::field(name, picture, x, y, width, align);
  item.height = 4;
  row_.push_back(item);
  return *this;
}

WorkListLayout& WorkListLayout::column(const QString& heading, const QString& name, const QString& picture, double x,
                                       Align align, double width) {
  return column(QString(), heading, name, picture, x, align, width);
}

WorkListLayout& WorkListLayout::column(const QString& upper, const QString& lower, const QString& name,
                                       const QString& picture, double x, Align align, double width) {
  if (!upper.isEmpty()) heading(upper, x, kUpperHeading);
  if (!lower.isEmpty()) heading(lower, x, kLowerHeading);
  return field(name, picture, x, align, width);
}

WorkListLayout& WorkListLayout::remarks(const QString& name, double y) {
  row_.push_back(memo(name, 1, y, orientation_ == Orientation::Portrait ? 183 : 268));
  return *this;
}

WorkListLayout& WorkListLayout::rowHeight(double height) {
  rowHeight_ = height;
  return *this;
}

WorkListLayout& WorkListLayout::headerItem(const Item& item) {
  header_.push_back(item);
  return *this;
}

WorkListLayout& WorkListLayout::rowItem(const Item& item) {
  row_.push_back(item);
  return *this;
}

WorkListLayout& WorkListLayout::name(const QString& title) {
  name_ = title;
  return *this;
}

ReportDeclaration WorkListLayout::declaration() const {
  const bool portrait = orientation_ == Orientation::Portrait;
  const double w = width();
  ReportDeclaration r;
  r.title = name_;
  r.page = a4Page(orientation_);  // Arial 8

  r.pageHeader = Band(QStringLiteral("HEADER"), 20);
  r.pageHeader.add(
      variable(QString::fromLatin1(kTitle), QStringLiteral("s80"), 0, 0, w, Align::Centre).withFont(titleFont(10)));
  FontSpec subtitle;
  subtitle.pointSize = 10;
  r.pageHeader.add(variable(QString::fromLatin1(kSubtitle), QStringLiteral("s80"), 2, 7, 148).withFont(subtitle));
  for (const Item& item : header_) r.pageHeader.add(item);
  r.pageHeader.add(hline(0, 19, w));

  Band detail1(QStringLiteral("DETAIL1"), rowHeight_);
  for (const Item& item : row_) detail1.add(item);
  r.detail.push_back(detail1);

  Band detail2(QStringLiteral("DETAIL2"), 2);
  detail2.add(hline(0, 1, portrait ? 184 : 270));
  r.detail.push_back(detail2);

  Total records;
  records.name = QString::fromLatin1(kRecords);
  records.kind = Total::Kind::Count;
  r.totals.push_back(records);

  r.closing = Band(QStringLiteral("GRPFOOTER"), 5);
  r.closing.add(label(QStringLiteral("Records Printed .:"), portrait ? 136 : 224, 0));
  r.closing.add(total(QString::fromLatin1(kRecords), QStringLiteral("n13"), portrait ? 160 : 248, 0, 0, Align::Right));
  r.closing.add(hline(0, 4, w));

  r.pageFooter = Band(QStringLiteral("FOOTER"), 10);
  r.pageFooter.add(reportDate(QStringLiteral("d06"), 1, 1));
  r.pageFooter.add(label(QStringLiteral("Page:"), portrait ? 163 : 254, 1));
  r.pageFooter.add(pageNumber(QStringLiteral("n3"), portrait ? 174 : 263, 1));
  return r;
}

Values workListTitles(const QString& head00, const QString& head01) {
  Values v;
  v.insert(QString::fromLatin1(WorkListLayout::kTitle), head00.left(128));
  v.insert(QString::fromLatin1(WorkListLayout::kSubtitle), head01.left(80));
  return v;
}

}  // namespace kvr::report
