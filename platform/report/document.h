// The laid-out pages of a report: every item with its place on the page (in
// millimetres from the page's top left corner) and its final text, split
// into lines. The preview, the printer, the PDF file and the text dump all
// draw these same pages.
#pragma once

#include "report/declaration.h"

#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <vector>

namespace kvr::report {

struct PlacedItem {
  ItemKind kind = ItemKind::Text;
  QRectF rect;        // millimetres on the page
  QStringList lines;  // text items: the lines to print, top to bottom
  FontSpec font;
  Align align = Align::Left;
  bool clip = false;
  double lineHeight = 0;  // millimetres between text lines
  double lineWidth = 0.2;
};

struct Page {
  int number = 0;
  std::vector<PlacedItem> items;
};

struct Document {
  QString title;
  QPageSize::PageSizeId pageSize = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double left = 0;  // left edge of the report area: column 0 of the text dump
  std::vector<Page> pages;

  // Width and height of the page in millimetres, as oriented.
  QSizeF pageSizeMillimetres() const;
};

}  // namespace kvr::report
