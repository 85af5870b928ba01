// Whether the in-herd female list or the male list is open anywhere in the
// program. The two lists hold a mark for as long as they are open; the topic
// browses read the counts when they step to the previous or next animal
// (while a list is open, stepping passes over the animals it does not show).
// The counts are process-wide settings of the run, not a value handed from
// one window to another.
#pragma once

namespace kvr::animals {

enum class AnimalList { InHerdFemales, Males };

// Whether at least one list of the kind is open.
bool listOpen(AnimalList list);
bool FemaleListOpen();
bool MaleListOpen();

// Held by a list while it is open (counted, so that two open lists of one
// kind keep the mark until both close).
class ListOpenMark {
 public:
  explicit ListOpenMark(AnimalList list);
  ~ListOpenMark();
  ListOpenMark(const ListOpenMark&) = delete;
  ListOpenMark& operator=(const ListOpenMark&) = delete;

 private:
  AnimalList list_;
};

}  // namespace kvr::animals
