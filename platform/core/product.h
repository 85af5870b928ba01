// The product's names, as the program shows them (window titles, captions,
// the settings it writes, the documents it makes).
#pragma once

namespace kvr {

// The product: "Backup VELDRA Tables", the frame's title picture.
inline constexpr char kProductName[] = "VELDRA";
// The title of the frame's window and of the login.
inline constexpr char kProductTitle[] = "Veldrana";

}  // namespace kvr
