#include "report/engine.h"

#include "report/picture.h"
#include "report/textmetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kvr::report {

namespace {

constexpr double kEpsilon = 0.001;

QString oneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

double numberOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) {
    QString t = v.toString().trimmed();
    t.remove(u',');
    return t.toDouble();
  }
  return v.toDouble();
}

}  // namespace

double lineHeight(const FontSpec& font) {
  // Ascent, descent and line gap of the report face: 1.15 em.
  return font.pointSize * 1.15 * 25.4 / 72.0;
}

QSizeF Document::pageSizeMillimetres() const {
  const QSizeF paper = QPageSize(pageSize).size(QPageSize::Millimeter);
  return orientation == QPageLayout::Landscape ? paper.transposed() : paper;
}

// ---------------------------------------------------------------- PageWriter

PageWriter::PageWriter(const ReportDeclaration& declaration, QDate reportDate)
    : decl_(declaration), reportDate_(reportDate) {
  decl_.validate();
  for (const Total& t : decl_.totals) totals_[t.name] = TotalState{};
}

void PageWriter::setVariables(const Values& values) {
  for (auto it = values.begin(); it != values.end(); ++it) variables_[it.key()] = it.value();
}

void PageWriter::accumulate(const Values& row) {
  for (const Total& t : decl_.totals) {
    TotalState& s = totals_[t.name];
    ++s.count;
    if (t.kind == Total::Kind::Count) continue;
    const double v = numberOf(row.value(t.field));
    s.sum += v;
    if (!s.any || v < s.min) s.min = v;
    if (!s.any || v > s.max) s.max = v;
    s.any = true;
  }
}

void PageWriter::resetTotals(Total::Reset scope, const QString& group) {
  for (const Total& t : decl_.totals) {
    if (t.reset != scope) continue;
    if (scope == Total::Reset::Group && t.group != group) continue;
    totals_[t.name] = TotalState{};
  }
}

QVariant PageWriter::totalValue(const QString& name) const {
  const auto it = totals_.find(name);
  if (it == totals_.end()) return QVariant();
  const TotalState& s = it->second;
  for (const Total& t : decl_.totals) {
    if (t.name != name) continue;
    switch (t.kind) {
      case Total::Kind::Count:
        return QVariant::fromValue<qlonglong>(s.count);
      case Total::Kind::Sum:
        return s.sum;
      case Total::Kind::Average:
        return s.count ? s.sum / static_cast<double>(s.count) : 0.0;
      case Total::Kind::Minimum:
        return s.any ? s.min : 0.0;
      case Total::Kind::Maximum:
        return s.any ? s.max : 0.0;
    }
  }
  return QVariant();
}

QString PageWriter::textOf(const Item& item) const {
  QVariant value;
  switch (item.source) {
    case Source::Literal:
      return item.picture.isEmpty() ? item.text : formatPicture(item.picture, item.text);
    case Source::Field:
      value = row_.value(item.text);
      break;
    case Source::Variable:
      value = variables_.value(item.text);
      break;
    case Source::PageNumber:
      value = pageNumber_;
      break;
    case Source::Total:
      value = totalValue(item.text);
      break;
    case Source::ReportDate:
      value = reportDate_;
      break;
  }
  return formatPicture(item.picture, value);
}

PageWriter::Laid PageWriter::layout(const Band& band) const {
  Laid laid;
  double bottom = band.height;
  for (const Item& item : band.items) {
    PlacedItem p;
    p.kind = item.kind;
    p.font = item.hasFont ? item.font : decl_.page.font;
    p.align = item.align;
    p.clip = item.clip;
    p.lineWidth = item.lineWidth;
    if (item.kind != ItemKind::Text) {
      p.rect = QRectF(item.x, item.y, item.width, item.height);
      if (band.height <= 0) bottom = std::max(bottom, item.y + item.height);
      laid.items.push_back(p);
      continue;
    }
    const QString text = textOf(item);
    p.lineHeight = lineHeight(p.font);
    double width = item.width;
    if (item.multiLine) {
      p.lines = wrapText(p.font, text, width);
      const double h = p.lines.size() * p.lineHeight;
      p.rect = QRectF(item.x, item.y, width, h);
      bottom = std::max(bottom, item.y + h);
    } else {
      const QString line = oneLine(text);
      if (width <= 0) {
        width = pictureTemplateWidth(p.font, item.picture);
        if (width <= 0) width = textWidth(p.font, line);
      }
      if (!line.isEmpty()) p.lines.append(line);
      const double h = item.height > 0 ? item.height : p.lineHeight;
      p.rect = QRectF(item.x, item.y, width, h);
      if (band.height <= 0) bottom = std::max(bottom, item.y + h);
    }
    if (!p.lines.isEmpty()) laid.items.push_back(p);
  }
  laid.height = bottom;
  return laid;
}

void PageWriter::place(const std::vector<PlacedItem>& items, double dx, double dy) {
  Page& page = pages_.back();
  for (PlacedItem p : items) {
    p.rect.translate(dx, dy);
    page.items.push_back(std::move(p));
  }
}

void PageWriter::place(const Band& band, const Rect& at) {
  if (band.items.empty()) return;
  place(layout(band).items, at.x, at.y);
}

void PageWriter::openPage() {
  Page page;
  page.number = ++pageNumber_;
  pages_.push_back(std::move(page));
  pageOpen_ = true;
  cursor_ = 0;
  place(decl_.pageHeader, decl_.page.header);
}

void PageWriter::closePage() {
  if (!pageOpen_) return;
  place(decl_.pageFooter, decl_.page.footer);
  pageOpen_ = false;
  resetTotals(Total::Reset::Page);
}

double PageWriter::remaining() const {
  return pageOpen_ ? decl_.page.detail.height - cursor_ : decl_.page.detail.height;
}

void PageWriter::print(const QString& bandName) {
  const Band* band = decl_.band(bandName);
  if (!band)
    throw std::invalid_argument(
        QStringLiteral("report \"%1\" has no band \"%2\"").arg(decl_.title, bandName).toStdString());
  print(*band);
}

void PageWriter::print(const Band& band) {
  const Rect& area = decl_.page.detail;
  if (band.newPageBefore && pageOpen_ && cursor_ > kEpsilon) closePage();
  Laid laid = layout(band);
  if (!pageOpen_) openPage();
  if (cursor_ > kEpsilon && cursor_ + laid.height > area.height + kEpsilon) {
    closePage();
    openPage();
  }
  if (laid.height <= area.height - cursor_ + kEpsilon) {
    place(laid.items, area.x, area.y + cursor_);
    cursor_ += laid.height;
  } else {
    // Taller than a whole report area: the band goes on over as many
    // pages as it needs; text blocks are split between their lines, so
    // nothing of them is lost.
    std::vector<PlacedItem> pending = std::move(laid.items);
    double offset = 0;
    double end = laid.height;
    while (true) {
      const double boundary = offset + area.height;
      std::vector<PlacedItem> here, later;
      for (PlacedItem& p : pending) {
        if (p.rect.bottom() <= boundary + kEpsilon) {
          here.push_back(p);
        } else if (p.kind == ItemKind::Text && p.lines.size() > 1 && p.rect.top() < boundary) {
          const int fit = static_cast<int>(std::floor((boundary - p.rect.top() + kEpsilon) / p.lineHeight));
          if (fit <= 0) {
            later.push_back(p);
            continue;
          }
          PlacedItem first = p;
          first.lines = p.lines.mid(0, fit);
          first.rect.setHeight(fit * p.lineHeight);
          here.push_back(first);
          PlacedItem rest = p;
          rest.lines = p.lines.mid(fit);
          rest.rect = QRectF(p.rect.left(), p.rect.top() + fit * p.lineHeight, p.rect.width(),
                             rest.lines.size() * p.lineHeight);
          later.push_back(rest);
        } else if (p.rect.top() < offset + kEpsilon) {
          here.push_back(p);  // cannot fit on any page: printed cut at the area's end
        } else {
          later.push_back(p);
        }
      }
      place(here, area.x, area.y + cursor_ - offset);
      if (later.empty()) {
        cursor_ += end - offset;
        break;
      }
      double next = std::numeric_limits<double>::max();
      for (const PlacedItem& p : later) next = std::min(next, p.rect.top());
      offset = next;
      pending = std::move(later);
      closePage();
      openPage();
    }
    if (cursor_ > area.height) cursor_ = area.height;
  }
  if (band.newPageAfter) closePage();
}

void PageWriter::newPage() {
  closePage();
}

Document PageWriter::finish() {
  closePage();
  Document doc;
  doc.title = decl_.title;
  doc.pageSize = decl_.page.pageSize;
  doc.orientation = decl_.page.orientation;
  doc.left = decl_.page.detail.x;
  doc.pages = std::move(pages_);
  pages_.clear();
  return doc;
}

// ------------------------------------------------------------ ReportProcess

ReportProcess::ReportProcess(const ReportDeclaration& declaration, DataSource& source, ProcessOptions options)
    : decl_(declaration), source_(source), options_(std::move(options)), writer_(declaration, options_.reportDate) {
  fields_ = decl_.fields();
  for (const QString& f : options_.extraFields)
    if (!fields_.contains(f)) fields_.append(f);
  writer_.setVariables(options_.variables);
  sortLimits_ = source_.sortLimits();
}

void ReportProcess::printGroupFooters(size_t from) {
  for (size_t i = decl_.groups.size(); i-- > from;) {
    const Group& g = decl_.groups[i];
    if (!g.footer.empty()) writer_.print(g.footer);
    writer_.resetTotals(Total::Reset::Group, g.name);
  }
}

void ReportProcess::printGroupHeaders(size_t from) {
  for (size_t i = from; i < decl_.groups.size(); ++i) {
    const Group& g = decl_.groups[i];
    if (g.newPage && havePrevious_) writer_.newPage();
    if (!g.header.empty()) writer_.print(g.header);
  }
}

bool ReportProcess::step() {
  if (finished_) return false;
  while (true) {
    if (!source_.next()) {
      closeReport();
      return false;
    }
    ++read_;
    currentSort_ = source_.sortText();
    if (options_.filter && !options_.filter(source_)) continue;
    break;
  }
  Values row;
  for (const QString& f : fields_) row.insert(f, source_.value(f));

  // Group breaks: the first group whose break value changed, and all
  // groups inside it, end with the previous row and start with this one.
  size_t breakAt = decl_.groups.size();
  if (!havePrevious_) {
    breakAt = 0;
  } else {
    for (size_t i = 0; i < decl_.groups.size(); ++i) {
      const QString& f = decl_.groups[i].breakField;
      if (row.value(f) != previous_.value(f)) {
        breakAt = i;
        break;
      }
    }
  }
  if (havePrevious_ && breakAt < decl_.groups.size()) printGroupFooters(breakAt);
  writer_.setRow(row);
  if (breakAt < decl_.groups.size()) printGroupHeaders(breakAt);

  writer_.accumulate(row);
  ++printed_;
  if (options_.onRow) {
    options_.onRow(source_, row, writer_);
    writer_.setRow(row);
  }
  for (const Band& band : decl_.detail) writer_.print(band);
  previous_ = row;
  havePrevious_ = true;
  return true;
}

void ReportProcess::closeReport() {
  finished_ = true;
  if (!havePrevious_) return;  // nothing printed: no closing bands, no pages
  printGroupFooters(0);
  if (!decl_.closing.empty()) writer_.print(decl_.closing);
}

int ReportProcess::run(int rows) {
  int done = 0;
  while (done < rows && step()) ++done;
  return done;
}

void ReportProcess::runToEnd() {
  while (step()) {
  }
}

int ReportProcess::percent() const {
  if (finished_) return 100;
  if (const auto total = source_.count(); total && *total > 0)
    return static_cast<int>(std::min<qint64>(100, read_ * 100 / *total));
  if (sortLimits_ && !currentSort_.isEmpty())
    return sortTextPercent(sortLimits_->first, sortLimits_->second, currentSort_);
  return 0;
}

Document ReportProcess::takeDocument() {
  return writer_.finish();
}

Document buildReport(const ReportDeclaration& declaration, DataSource& source, ProcessOptions options) {
  ReportProcess process(declaration, source, std::move(options));
  process.runToEnd();
  return process.takeDocument();
}

}  // namespace kvr::report
