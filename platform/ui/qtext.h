// Text between record buffers (Windows-1252) and the windows (Unicode).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/text.h"

namespace kvr::ui {

inline QString toQ(std::string_view cp1252) {
  return QString::fromStdString(kvr::cp1252ToUtf8(cp1252));
}
// Characters without a Windows-1252 form become '?' (and *lossless false).
inline std::string fromQ(const QString& text, bool* lossless = nullptr) {
  return kvr::utf8ToCp1252(text.toStdString(), lossless);
}

}  // namespace kvr::ui
