// What the udder and hoof records share: the reading of the animal and its
// herd/breed parameters when a form opens, the look-up joins that show a
// record's system code numbers as their codes, the opening of a topic browse
// by its registration, and the stamp of the last change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animals/frame/topicbrowse.h"
#include "tables/ADATA01A.h"
#include "tables/HDATA01B.h"
#include "ui/declare.h"

namespace kvr::animals::udder {

struct FormAnimal {
  db::ADATA01A::Record animal{};
  std::optional<db::HDATA01B::Record> herdBreed{};  // none when the animal has no breed
};
// The animal and, when it has a breed, its herd/breed parameters; none
// after the warning when either cannot be read (the form then closes).
std::optional<FormAnimal> readFormAnimal(Context& ctx, std::uint32_t animal);

// The title of a form for the animal: the text, the identity and " - " name.
QString titleFor(const QString& text, const db::ADATA01A::Record& animal);

// A look-up join per code field of the list's table on the system code
// aliases GDSCDE01, GDSCDE02 ... in that order; `first` is the index of the
// first alias used.
std::vector<ui::JoinDecl> codeJoins(const std::vector<int>& fields, int first = 1);
// The code (or description) column of the system code alias `alias`
// (1: GDSCDE01).
ui::FieldRef codeOf(int alias, bool description = false);

// Stamps the record in `file` with the login, today and the time.
void stampChange(FileManager& file, int userName, int userDate, int userTime);

// A registration that opens the topic browse T for the call (none when it
// refuses to open).
template <class T>
QWidget* openTopic(Context& ctx, const ProcedureCall& call) {
  auto* w = new T(ctx, call);
  if (!w->open()) {
    delete w;
    return nullptr;
  }
  return w;
}

}  // namespace kvr::animals::udder
