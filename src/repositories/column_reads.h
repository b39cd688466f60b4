// Shared by the row mappers: reads one column into a field or returns the column's error.
#pragma once

#include <utility>

#include "support/result.h"

#define TSR_READ_COLUMN(field, read)              \
    do {                                          \
        auto tsr_column_ = (read);                \
        TSR_TRY(tsr_column_);                     \
        (field) = std::move(tsr_column_).value(); \
    } while (0)
