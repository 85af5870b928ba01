#include "ui/settings.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include "core/inifile.h"

namespace kvr::ui {

namespace {

IniFile* gSettings = nullptr;

// The widget whose geometry is the window's: the MDI sub-window holding it,
// or the window itself.
QWidget* frameOf(QWidget* w) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
  return w;
}
const QWidget* frameOf(const QWidget* w) {
  return frameOf(const_cast<QWidget*>(w));
}

bool onSomeScreen(const QPoint& p, const QWidget* w) {
  if (w->parentWidget()) return true;  // inside a frame: the frame keeps it visible
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().contains(p)) return true;
  return false;
}

}  // namespace

void setSettingsFile(IniFile* ini) {
  gSettings = ini;
}
IniFile* settingsFile() {
  return gSettings;
}

std::string readSetting(std::string_view procedure, std::string_view key) {
  if (!gSettings || procedure.empty()) return {};
  return gSettings->getString(procedure, key);
}

bool writeSetting(std::string_view procedure, std::string_view key, std::string_view value) {
  if (!gSettings || procedure.empty()) return false;
  if (!gSettings->set(procedure, key, value)) return false;
  if (gSettings->path().empty()) return true;  // a file held in memory only
  return gSettings->save();
}

bool restoreGeometry(QWidget* window, std::string_view procedure) {
  if (!gSettings || !window || procedure.empty() || !gSettings->hasKey(procedure, "Width")) return false;
  QWidget* f = frameOf(window);
  const int x = static_cast<int>(gSettings->getInt(procedure, "XPos", f->x()));
  const int y = static_cast<int>(gSettings->getInt(procedure, "YPos", f->y()));
  const int w = static_cast<int>(gSettings->getInt(procedure, "Width", f->width()));
  const int h = static_cast<int>(gSettings->getInt(procedure, "Height", f->height()));
  if (w > 0 && h > 0) f->resize(QSize(w, h).expandedTo(f->minimumSizeHint()));
  if (onSomeScreen(QPoint(x + 8, y + 8), f)) f->move(x, y);
  if (gSettings->getString(procedure, "Maximize") == "Yes") f->setWindowState(f->windowState() | Qt::WindowMaximized);
  return true;
}

void saveGeometry(const QWidget* window, std::string_view procedure) {
  if (!gSettings || !window || procedure.empty()) return;
  const QWidget* f = frameOf(window);
  const bool max = f->isMaximized();
  const QRect g = max ? f->normalGeometry() : f->geometry();
  const QPoint p = f->isWindow() ? f->pos() : g.topLeft();
  gSettings->setInt(procedure, "XPos", p.x());
  gSettings->setInt(procedure, "YPos", p.y());
  gSettings->setInt(procedure, "Width", g.width());
  gSettings->setInt(procedure, "Height", g.height());
  gSettings->set(procedure, "Maximize", max ? "Yes" : "No");
  if (!gSettings->path().empty()) gSettings->save();
}

}  // namespace kvr::ui
