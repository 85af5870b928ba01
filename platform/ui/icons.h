// Icons by the names the windows give them ("Select.Ico", "~Ok2.Ico",
// "Cancel.Ico" ...). Names are compared without a leading "~", without the
// extension and without regard to case. A name that was not registered gets a
// drawn or standard icon of its kind, or none.
#pragma once

#include <QIcon>
#include <string_view>

namespace kvr::ui {

QIcon icon(std::string_view name);
// Registers (or replaces) the icon of a name.
void registerIcon(std::string_view name, const QIcon& icon);
// The key a name is registered under: "~Ok2.Ico" -> "ok2".
std::string iconKey(std::string_view name);

}  // namespace kvr::ui
