#include "report/register.h"

namespace kvr::report {

RegisterLayout::RegisterLayout(Orientation orientation, double baseFontSize)
    : orientation_(orientation), baseFontSize_(baseFontSize) {}

double RegisterLayout::width() const {
  return a4BandWidth(orientation_);
}

Item RegisterLayout::title(const QString& variableName, double width, double y, double pointSize) {
  return variable(variableName, QStringLiteral("s100"), 0, y, width, Align::Centre).withFont(titleFont(pointSize));
}

Band RegisterLayout::pageFooter() const {
  const double w = width();
  Band footer(QStringLiteral("FOOTER"), 10);
  footer.add(hline(0, 0, w));
  footer.add(reportDate(QStringLiteral("d06B"), 1, 1.5));
  footer.add(pageNumber(QStringLiteral("pPage: <<<#p"), w - 25, 1.5));
  return footer;
}

ReportDeclaration RegisterLayout::declaration(const QString& name) const {
  ReportDeclaration r;
  r.title = name;
  r.page = orientation_ == Orientation::Portrait ? a4Page(Orientation::Portrait)
                                                 : a4Page(Orientation::Landscape, kA4LandscapeRegisterArea);
  r.page.font.pointSize = baseFontSize_;
  r.pageHeader = Band(QStringLiteral("HEADER"), 20);
  r.pageFooter = pageFooter();
  return r;
}

}  // namespace kvr::report
