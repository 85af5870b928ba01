#include "report/register.h"

namespace kvr::report {

RegisterLayout::RegisterLayout(Orientation orientation, double baseFontSize)
    : orientation_(orientation), baseFontSize_(baseFontSize)
{
}

double RegisterLayout::width() const
{
    return orientation_ == Orientation::Portrait ? 185 : 270;
}

Item RegisterLayout::title(const QString& variableName, double width, double y, double pointSize)
{
    return variable(variableName, QStringLiteral("s100"), 0, y, width, Align::Centre)
        .withFont(titleFont(pointSize));
}

Band RegisterLayout::pageFooter() const
{
    const double w = width();
    Band footer(QStringLiteral("FOOTER"), 10);
    footer.add(hline(0, 0, w));
    footer.add(reportDate(QStringLiteral("d06B"), 1, 1.5));
    footer.add(pageNumber(QStringLiteral("pPage: <<<#p"), w - 25, 1.5));
    return footer;
}

ReportDeclaration RegisterLayout::declaration(const QString& name) const
{
    const bool portrait = orientation_ == Orientation::Portrait;
    const double w = width();
    ReportDeclaration r;
    r.title = name;
    r.page.pageSize = QPageSize::A4;
    r.page.orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    r.page.header = Rect{10, 10, w, 20};
    r.page.detail = Rect{10, 30, w, portrait ? 240.0 : 155.0};
    r.page.footer = Rect{10, portrait ? 270.0 : 185.0, w, 10};
    r.page.font.pointSize = baseFontSize_;
    r.pageHeader = Band(QStringLiteral("HEADER"), 20);
    r.pageFooter = pageFooter();
    return r;
}

}  // namespace kvr::report
