#include "ui/icons.h"

#include <QPushButton>

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cctype>
#include <string>

namespace kvr::ui {

namespace {

QHash<QString, QIcon>& registry() {
  static QHash<QString, QIcon> r;
  return r;
}

QPixmap canvas() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  return p;
}

QIcon drawnTick(const QColor& colour) {
  QPixmap p = canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path;
  path.moveTo(3, 8.5);
  path.lineTo(6.5, 12);
  path.lineTo(13, 4);
  g.drawPath(path);
  return QIcon(p);
}

QIcon drawnCross(const QColor& colour) {
  QPixmap p = canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(4, 4), QPointF(12, 12));
  g.drawLine(QPointF(12, 4), QPointF(4, 12));
  return QIcon(p);
}

QIcon standard(QStyle::StandardPixmap sp) {
  if (!QApplication::instance()) return {};
  return QApplication::style()->standardIcon(sp);
}

QIcon builtIn(const std::string& key) {
  if (key == "ok" || key == "ok2" || key == "check" || key == "select" || key == "tick")
    return drawnTick(QColor(0, 140, 0));
  if (key == "cancel" || key == "clear2" || key == "clear") return drawnCross(QColor(190, 0, 0));
  if (key == "erase01" || key == "erase") return standard(QStyle::SP_DialogResetButton);
  if (key == "filter") return standard(QStyle::SP_FileDialogContentsView);
  if (key == "insert") return standard(QStyle::SP_FileDialogNewFolder);
  if (key == "delete") return standard(QStyle::SP_TrashIcon);
  if (key == "edit" || key == "change") return standard(QStyle::SP_FileDialogDetailedView);
  if (key == "close" || key == "exit") return standard(QStyle::SP_DialogCloseButton);
  if (key == "help") return standard(QStyle::SP_DialogHelpButton);
  if (key == "print") return standard(QStyle::SP_FileIcon);
  return {};
}

}  // namespace

std::string iconKey(std::string_view name) {
  while (!name.empty() && (name.front() == '~' || name.front() == ' ')) name.remove_prefix(1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string key;
  for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

QIcon icon(std::string_view name) {
  if (name.empty()) return {};
  const std::string key = iconKey(name);
  auto& r = registry();
  const QString k = QString::fromStdString(key);
  auto it = r.find(k);
  if (it != r.end()) return *it;
  QIcon i = builtIn(key);
  if (!i.isNull()) r.insert(k, i);
  return i;
}

void registerIcon(std::string_view name, const QIcon& icon) {
  registry().insert(QString::fromStdString(iconKey(name)), icon);
}

QPushButton* iconButton(const QString& text, const QString& tip, std::string_view iconName, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  if (!tip.isEmpty()) b->setToolTip(tip);
  b->setIcon(icon(iconName));
  b->setAutoDefault(false);
  return b;
}

}  // namespace kvr::ui
