// The procedures of the common library in the directory. Each file that
// holds a procedure's code registers it there, one line per procedure beside
// its code, so that the name leads to the code and the code to its
// registration:
//
//   const LibraryProcedure registration[] = {
//       modalProcedure(decl::SelBreedCode, SelBreedCode),
//       modalProcedure(decl::SelUserCode, [](Context& c, const ProcedureCall& a) { SelUserCode(c, a.arg(0)); }),
//   };
//
// Started by name, such a procedure runs its window modally in the context it
// is given, with the scope of a list taken from the call's text arguments
// (ProcedureCall::arg, ::number), and answers null: it leaves no window
// behind in the frame. Its chosen record stays in that context's buffers.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "core/library.h"
#include "login/procedures.h"
#include "ui/declare.h"

class QWidget;

namespace kvr::common {

// `open` takes the context, or the context and the call. Registered in
// `library` (another area's library registers its own modal procedures so).
template <class F>
LibraryProcedure modalProcedure(Library& library, std::string name, F open, std::string accessItems = "Access") {
  return LibraryProcedure(library, std::move(name), std::move(accessItems),
                          [open](Context& ctx, const ProcedureCall& call) -> QWidget* {
                            if constexpr (std::is_invocable_v<const F&, Context&>)
                              open(ctx);
                            else
                              open(ctx, call);
                            return nullptr;
                          });
}

// A procedure of the common library.
template <class F>
LibraryProcedure modalProcedure(std::string name, F open, std::string accessItems = "Access") {
  return modalProcedure(lib::kvr02(), std::move(name), std::move(open), std::move(accessItems));
}

// A declared list, under the procedure name of its declaration.
template <class F>
LibraryProcedure modalProcedure(const ui::ListDecl& decl, F open, std::string accessItems = "Access") {
  return modalProcedure(decl.procedure, std::move(open), std::move(accessItems));
}

}  // namespace kvr::common
