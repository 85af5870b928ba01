// Where laid-out pages go: the text dump (for tests and logs), a PDF file, a
// printer, and the print preview from which the user prints.
#pragma once

#include "report/document.h"

#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace kvr::report {

struct TextDumpOptions {
  double millimetresPerCharacter = 1.6;
};

// Each page's texts in reading order, one text line per printed line, the
// items of a line at their columns (a column is 1.6 mm from the left edge of
// the report area); a horizontal line prints as dashes over its length.
// Every page starts with the line "=== Page n ===".
QString textDump(const Document& document, const TextDumpOptions& options = {});

// Draws one page with the painter; `dotsPerMillimetre` maps the page's
// millimetres to the device (the painter's origin is the paper's corner).
void paintPage(QPainter& painter, const Page& page, double dotsPerMillimetre);

// Paints the pages onto a printer (from its first to its last chosen page,
// all when none is chosen), with the page size and orientation of the
// report. False, with a message in `error`, when the printer cannot start.
bool printDocument(const Document& document, QPrinter& printer, QString* error = nullptr);

// Writes the pages to a PDF file. The file appears complete or not at all.
bool writePdf(const Document& document, const QString& path, QString* error = nullptr);

struct PreviewOptions {
  QString title;      // window title; the report's title when empty
  double zoom = 1.0;  // 1.0 = 100 %
  bool maximised = true;
  int copies = 1;  // copies printed when the user prints
};

// Shows the pages in the print preview, from page 1, one page at a time.
// True when the user printed them from there.
bool previewDocument(const Document& document, QWidget* parent = nullptr, const PreviewOptions& options = {});

}  // namespace kvr::report
