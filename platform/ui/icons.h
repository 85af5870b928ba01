// Icons by the names the windows give them ("Select.Ico", "~Ok2.Ico",
// "Cancel.Ico" ...). Names are compared without a leading "~", without the
// extension and without regard to case. A name that was not registered gets a
// drawn or standard icon of its kind, or none.
#pragma once

#include <QIcon>
#include <QString>
#include <string_view>

class QPushButton;
class QWidget;

namespace kvr::ui {

QIcon icon(std::string_view name);
// Registers (or replaces) the icon of a name.
void registerIcon(std::string_view name, const QIcon& icon);
// The key a name is registered under: "~Ok2.Ico" -> "ok2".
std::string iconKey(std::string_view name);

// A push button of a window's own with its tip and icon; it is never the
// default button of its window by taking the focus.
QPushButton* iconButton(const QString& text, const QString& tip, std::string_view iconName, QWidget* parent);

}  // namespace kvr::ui
