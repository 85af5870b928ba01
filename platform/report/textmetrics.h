// Fonts and text widths of the report engine (millimetres).
#pragma once

#include "report/declaration.h"

#include <QFont>
#include <QStringList>

namespace kvr::report {

QFont qtFont(const FontSpec& spec);
// Width of the text in the font, measured at print resolution.
double textWidth(const FontSpec& font, const QString& text);
// The width that a picture's widest value takes in the font, from the
// advance widths of the report face (digits all equally wide), so that
// columns line up the same on every machine.
double pictureTemplateWidth(const FontSpec& font, const QString& picture);
// Splits the text into lines: at its line breaks, and at the last blank
// before the width (a word wider than the width is cut).
QStringList wrapText(const FontSpec& font, const QString& text, double width);

}  // namespace kvr::report
