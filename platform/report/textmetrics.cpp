#include "report/textmetrics.h"

#include "report/picture.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include <stdexcept>

namespace kvr::report {

namespace {

constexpr double kReferenceDpi = 1200.0;
constexpr double kMmPerInch = 25.4;

const QImage& referenceDevice() {
  static QImage image = [] {
    QImage i(4, 4, QImage::Format_RGB32);
    const int dpm = static_cast<int>(kReferenceDpi / kMmPerInch * 1000.0 + 0.5);
    i.setDotsPerMeterX(dpm);
    i.setDotsPerMeterY(dpm);
    return i;
  }();
  return image;
}

void requireApplication() {
  if (!QGuiApplication::instance())
    throw std::logic_error("the report engine measures text and needs a running QGuiApplication");
}

// Advance widths of the report face in em, for the picture templates.
double advance(QChar c) {
  if (c.isDigit() || c == u'#' || c == u'<') return 0.556;
  if (c == u',' || c == u'.' || c == u'/' || c == u':' || c == u' ') return 0.278;
  if (c == u'-') return 0.333;
  if (c.isUpper()) return 0.667;
  return 0.556;
}

}  // namespace

QFont qtFont(const FontSpec& spec) {
  QFont f(spec.family);
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(spec.pointSize);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);
  f.setKerning(false);
  return f;
}

double textWidth(const FontSpec& font, const QString& text) {
  if (text.isEmpty()) return 0;
  requireApplication();
  const QFontMetricsF fm(qtFont(font), &referenceDevice());
  return fm.horizontalAdvance(text) * kMmPerInch / kReferenceDpi;
}

double pictureTemplateWidth(const FontSpec& font, const QString& picture) {
  QString p = picture.trimmed();
  if (p.startsWith(u'@')) p.remove(0, 1);
  const int width = pictureWidth(picture);
  if (width <= 0) return 0;
  QString sample;
  const QChar kind = p.isEmpty() ? QChar() : p[0].toLower();
  if (kind == u'd') {
    const QString t = formatPicture(picture, QDate(2000, 12, 31));
    sample = t.isEmpty() ? QString(width, u'0') : t;
  } else if (kind == u't') {
    sample = QStringLiteral("00:00");
  } else if (kind == u'p') {
    const int close = p.lastIndexOf(u'p', -1, Qt::CaseInsensitive);
    sample = p.mid(1, close - 1);
  } else {
    sample = QString(width, u'0');
  }
  double em = 0;
  for (QChar c : sample) em += advance(c);
  return em * font.pointSize * kMmPerInch / 72.0;
}

QStringList wrapText(const FontSpec& font, const QString& text, double width) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  QStringList out;
  const QStringList paragraphs = t.split(u'\n');
  requireApplication();
  const QFontMetricsF fm(qtFont(font), &referenceDevice());
  const double limit = width * kReferenceDpi / kMmPerInch;
  for (const QString& paragraphRaw : paragraphs) {
    QString paragraph = paragraphRaw;
    while (!paragraph.isEmpty() && paragraph.back().isSpace()) paragraph.chop(1);
    if (paragraph.isEmpty()) {
      out.append(QString());
      continue;
    }
    while (!paragraph.isEmpty()) {
      if (fm.horizontalAdvance(paragraph) <= limit) {
        out.append(paragraph);
        break;
      }
      // The longest beginning that fits.
      int fit = 0;
      int lo = 1, hi = static_cast<int>(paragraph.size());
      while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fm.horizontalAdvance(paragraph.left(mid)) <= limit) {
          fit = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      if (fit == 0) fit = 1;
      int cut = fit;
      const int blank = paragraph.left(fit + 1).lastIndexOf(u' ');
      if (blank > 0) cut = blank;
      QString line = paragraph.left(cut);
      while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
      out.append(line);
      paragraph = paragraph.mid(cut);
      while (!paragraph.isEmpty() && paragraph.front() == u' ') paragraph.remove(0, 1);
    }
  }
  while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
  return out;
}

}  // namespace kvr::report
