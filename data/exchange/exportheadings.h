#pragma once
// The heading rows of the export files. An export table that writes a heading
// row has its captions here, one per column in the columns' order; its writer
// opens the table and calls writeHeadingRow first, then adds its data rows.
//
// Each caption is stored into its column as an assignment would store it:
// cut to the column's width. So the 10-character columns of EXPTAB06 carry
// "Exp Calf D" for "Exp Calf Date", and both of its columns 11 and 25 head
// "Prv Dry Da". Columns without a caption stay empty.

#include <span>
#include <string>
#include <string_view>

#include "table/table.h"

namespace kvr::exchange {

// The heading captions of an export table, in column order; empty for a
// table that writes no heading row (EXPTAB01 to EXPTAB03, EXPTAB05, EXPTAB09,
// EXPTAB10, the text-line tables EXPTAB13 to EXPTAB16, and EXPTAB97, whose
// writers give their own captions).
std::span<const char* const> exportHeadingCaptions(std::string_view label);

// Adds the heading row of an open export table: its captions from
// exportHeadingCaptions. Silent: a failing add answers Level::Notify with the
// table's errorCode() and errorText(), and the writer reports it with its own
// message. A table without captions is a fault of the caller
// (std::invalid_argument).
int writeHeadingRow(kvr::FileManager& table);

// Adds a heading row of the given captions (Windows-1252), for the writers
// of the generic tables that give their own. More captions than the table
// has columns, or a caption for a column that is not text, is a fault of the
// caller (std::invalid_argument); nothing is written then.
int writeHeadingRow(kvr::FileManager& table, std::span<const std::string> captions);

}  // namespace kvr::exchange
