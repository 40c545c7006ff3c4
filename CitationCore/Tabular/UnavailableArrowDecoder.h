#pragma once

#include "Tabular/ArrowTabularDecoding.h"

namespace quillbrae {

// The decoder of this build: Arrow and Feather files are recognised and refused with
// ArrowImportError::unavailable.
class UnavailableArrowDecoder final : public ArrowTabularDecoding {
public:
    TabularDataset decode(std::string_view data) const override;
};

} // namespace quillbrae
