/*
 * Refuses every input, whatever its bytes, with ArrowImportError::unavailable.
 */
#include "Tabular/UnavailableArrowDecoder.h"

#include "Tabular/ArrowImportError.h"

namespace quillbrae {

TabularDataset UnavailableArrowDecoder::decode(std::string_view) const
{
    throw ArrowImportError::unavailable();
}

} // namespace quillbrae
