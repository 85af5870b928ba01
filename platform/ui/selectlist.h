// The single-selection list: a browse with "&Select" and "Cancel" that a
// caller runs with the select request. When the user picks a row, the list
// leaves the whole record (and its joined records), read again from the
// table, in the record buffers of the caller's context and answers
// RequestCompleted; otherwise RequestCancelled.
//
//   class SelSystemCode : public kvr::ui::SelectList {
//   public:
//     explicit SelSystemCode(kvr::Context& c) : SelectList(c, "SelSystemCode", GDATA02A::def()) {
//       addTab("Code", GDATA02A::CATEGORYBREEDSYSCODEK, Locator::Incremental, GDATA02A::F_CATEGORY);
//       group("System Defined Code");
//       addColumn("Code", GDATA02A::F_SYSCODE, "@s3");
//       addColumn("Description", GDATA02A::F_SCDESCRIP, "@s68");
//     }
//   };
//
//   ctx.globalRequest = kvr::ui::SelectRecord;
//   if (SelSystemCode(ctx).run() == kvr::ui::RequestCompleted) { ... the GDSCD buffer ... }
#pragma once

#include "ui/browse.h"

namespace kvr::ui {

class SelectList : public Browse {
    Q_OBJECT
public:
    SelectList(kvr::Context& context, std::string procedure, const kvr::TableDef& primary, QWidget* parent = nullptr);
    ~SelectList() override;

    // Runs the list with the select request: true when a record was chosen
    // (it is then in the record buffers).
    bool choose();
};

}  // namespace kvr::ui
