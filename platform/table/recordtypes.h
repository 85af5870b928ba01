#pragma once
// What a generated record structure needs: the field types of the tables.
#include <cstdint>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/text.h"
#include "table/tabledef.h"
