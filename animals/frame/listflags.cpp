#include "animals/frame/listflags.h"

#include <atomic>

namespace kvr::animals {

namespace {
std::atomic<int> counts[2];
std::atomic<int>& countOf(AnimalList list) {
  return counts[list == AnimalList::InHerdFemales ? 0 : 1];
}
}  // namespace

bool listOpen(AnimalList list) {
  return countOf(list).load() > 0;
}
bool FemaleListOpen() {
  return listOpen(AnimalList::InHerdFemales);
}
bool MaleListOpen() {
  return listOpen(AnimalList::Males);
}

ListOpenMark::ListOpenMark(AnimalList list) : list_(list) {
  ++countOf(list_);
}
ListOpenMark::~ListOpenMark() {
  --countOf(list_);
}

}  // namespace kvr::animals
