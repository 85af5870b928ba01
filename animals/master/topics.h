// Starting another procedure by its name for one animal: the windows of a
// topic, the read-only views, the animal form. The animal and its herd
// travel in the call, so two open windows never act on each other's animal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace kvr {
class Context;
}

namespace kvr::animals {

// Whether a procedure of that name is registered.
bool procedureAvailable(std::string_view name);

// Starts the procedure in a context of its own (kept as long as its window
// lives) with the animal and herd in the call. Its window, or null when it
// ran without one, is not registered or refused to open.
QWidget* startForAnimal(std::string_view name, std::uint32_t animal, std::uint16_t herd);

// Runs the procedure modally in the caller's context (the animal form, a view
// called from a window) with the request, the animal and the herd in the
// call; answers the context's response (cancelled when not registered).
int runForAnimal(Context& ctx, std::string_view name, int request, std::uint32_t animal, std::uint16_t herd);

}  // namespace kvr::animals

namespace kvr::animals {

// Makes and opens a window of the procedure; null (and nothing left behind)
// when it refused to open.
template <class W, class... A>
QWidget* openWindow(Context& ctx, A&&... args) {
  auto* w = new W(ctx, std::forward<A>(args)...);
  if (!w->open()) {
    delete w;
    return nullptr;
  }
  return w;
}

}  // namespace kvr::animals
