#pragma once

#include "Tabular/TabularDataset.h"

#include <string_view>

namespace quillbrae {

// Reads an Arrow or Feather file into a table. The import worker hands such files to whatever
// decoder it holds, so they are recognised even where no decoder is available.
class ArrowTabularDecoding {
public:
    virtual ~ArrowTabularDecoding() = default;
    virtual TabularDataset decode(std::string_view data) const = 0;
};

} // namespace quillbrae
