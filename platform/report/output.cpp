#include "report/output.h"

#include "core/product.h"
#include "report/textmetrics.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace kvr::report {

namespace {

struct Entry {
  double y = 0;
  bool isLine = false;
  double x0 = 0, x1 = 0;
  QString text;
  Align align = Align::Left;
};

QString rightTrimmed(QString s) {
  int n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  s.truncate(n);
  return s;
}

Qt::Alignment qtAlign(Align a) {
  switch (a) {
    case Align::Right:
      return Qt::AlignRight;
    case Align::Centre:
      return Qt::AlignHCenter;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

QPageLayout pageLayoutOf(const Document& document) {
  return QPageLayout(QPageSize(document.pageSize), document.orientation, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

}  // namespace

QString textDump(const Document& document, const TextDumpOptions& options) {
  const double mm = options.millimetresPerCharacter > 0 ? options.millimetresPerCharacter : 1.6;
  auto column = [&](double x) { return std::max(0, static_cast<int>(std::lround((x - document.left) / mm))); };
  QString out;
  for (const Page& page : document.pages) {
    out += QStringLiteral("=== Page %1 ===\n").arg(page.number);
    std::vector<Entry> entries;
    for (const PlacedItem& item : page.items) {
      if (item.kind == ItemKind::Text) {
        for (int k = 0; k < item.lines.size(); ++k) {
          Entry e;
          e.y = item.rect.top() + k * item.lineHeight;
          e.x0 = item.rect.left();
          e.x1 = item.rect.right();
          e.text = item.lines[k];
          e.align = item.align;
          entries.push_back(e);
        }
      } else if (item.kind == ItemKind::Line && std::abs(item.rect.height()) < 0.001 && item.rect.width() > 0) {
        Entry e;
        e.y = item.rect.top();
        e.isLine = true;
        e.x0 = item.rect.left();
        e.x1 = item.rect.right();
        entries.push_back(e);
      }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (std::abs(a.y - b.y) > 0.001) return a.y < b.y;
      return !a.isLine && b.isLine;
    });
    size_t i = 0;
    while (i < entries.size()) {
      if (entries[i].isLine) {
        const int c0 = column(entries[i].x0);
        const int c1 = std::max(c0 + 1, column(entries[i].x1));
        out += rightTrimmed(QString(c0, u' ') + QString(c1 - c0, u'-')) + u'\n';
        ++i;
        continue;
      }
      size_t j = i;
      const double rowY = entries[i].y;
      while (j < entries.size() && !entries[j].isLine && entries[j].y - rowY <= 0.5) ++j;
      struct Run {
        int start;
        QString text;
      };
      std::vector<Run> runs;
      for (size_t k = i; k < j; ++k) {
        const Entry& e = entries[k];
        const int len = static_cast<int>(e.text.size());
        int start = column(e.x0);
        if (e.align == Align::Right)
          start = column(e.x1) - len;
        else if (e.align == Align::Centre)
          start = (column(e.x0) + column(e.x1)) / 2 - len / 2;
        runs.push_back({std::max(0, start), e.text});
      }
      std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
      QString line;
      for (const Run& r : runs) {
        int start = r.start;
        if (!line.isEmpty() && start < line.size() + 1) start = static_cast<int>(line.size()) + 1;
        if (line.size() < start) line += QString(start - line.size(), u' ');
        line += r.text;
      }
      out += rightTrimmed(line) + u'\n';
      i = j;
    }
  }
  return out;
}

void paintPage(QPainter& painter, const Page& page, double s) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  for (const PlacedItem& item : page.items) {
    const QRectF r(item.rect.left() * s, item.rect.top() * s, item.rect.width() * s, item.rect.height() * s);
    switch (item.kind) {
      case ItemKind::Text: {
        painter.setPen(Qt::black);
        painter.setFont(qtFont(item.font));
        if (item.clip) {
          painter.save();
          painter.setClipRect(r);
        }
        for (int k = 0; k < item.lines.size(); ++k) {
          const QRectF lr(r.left(), (item.rect.top() + k * item.lineHeight) * s, r.width(), item.lineHeight * s);
          Qt::Alignment flags = qtAlign(item.align) | Qt::AlignTop;
          int textFlags = static_cast<int>(flags);
          if (!item.clip) textFlags |= Qt::TextDontClip;
          painter.drawText(lr, textFlags, item.lines[k]);
        }
        if (item.clip) painter.restore();
        break;
      }
      case ItemKind::Line: {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(item.lineWidth * s, 1.0));
        painter.setPen(pen);
        painter.drawLine(QLineF(r.left(), r.top(), r.right(), r.bottom()));
        break;
      }
      case ItemKind::Box: {
        QPen pen(Qt::black);
        pen.setWidthF(std::max(item.lineWidth * s, 1.0));
        painter.setPen(pen);
        painter.drawRect(r);
        break;
      }
    }
  }
  painter.restore();
}

bool printDocument(const Document& document, QPrinter& printer, QString* error) {
  if (document.pages.empty()) {
    if (error) *error = QStringLiteral("The report has no pages to print.");
    return false;
  }
  printer.setFullPage(true);
  printer.setPageLayout(pageLayoutOf(document));
  if (printer.docName().isEmpty()) printer.setDocName(document.title);
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error) *error = QStringLiteral("The printer could not be started.");
    return false;
  }
  const int count = static_cast<int>(document.pages.size());
  int from = printer.fromPage();
  int to = printer.toPage();
  if (from <= 0 || to <= 0) {
    from = 1;
    to = count;
  }
  from = std::clamp(from, 1, count);
  to = std::clamp(to, from, count);
  const double s = printer.resolution() / 25.4;
  for (int n = from; n <= to; ++n) {
    if (n > from) printer.newPage();
    paintPage(painter, document.pages[static_cast<size_t>(n - 1)], s);
  }
  painter.end();
  return true;
}

bool writePdf(const Document& document, const QString& path, QString* error) {
  if (document.pages.empty()) {
    if (error) *error = QStringLiteral("The report has no pages to write.");
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  {
    QPdfWriter writer(&file);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayoutOf(document));
    writer.setTitle(document.title);
    writer.setCreator(QString::fromLatin1(kProductName));
    QPainter painter;
    if (!painter.begin(&writer)) {
      file.cancelWriting();
      if (error) *error = QStringLiteral("Cannot write the file \"%1\".").arg(path);
      return false;
    }
    const double s = writer.resolution() / 25.4;
    bool first = true;
    for (const Page& page : document.pages) {
      if (!first) writer.newPage();
      first = false;
      paintPage(painter, page, s);
    }
    painter.end();
  }
  if (!file.commit()) {
    if (error) *error = QStringLiteral("Cannot write the file \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool previewDocument(const Document& document, QWidget* parent, const PreviewOptions& options) {
  if (document.pages.empty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);
  printer.setPageLayout(pageLayoutOf(document));
  printer.setDocName(document.title);
  printer.setCopyCount(std::max(1, options.copies));
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setWindowTitle(options.title.isEmpty() ? document.title : options.title);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&document](QPrinter* target) { printDocument(document, *target); });
  if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
    view->setViewMode(QPrintPreviewWidget::SinglePageView);
    view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    view->setZoomFactor(options.zoom > 0 ? options.zoom : 1.0);
    view->setCurrentPage(1);
  }
  if (options.maximised) dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace kvr::report
