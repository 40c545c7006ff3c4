/*
 * Builds the text's grapheme boundaries only when a delimiter first sits beside non-ASCII bytes,
 * and reuses them afterwards.
 */
#include "Tabular/CSVTokenizer.h"

namespace quillbrae {

bool CSVTokenizer::isCharacterOfItsOwnBesideNonASCII(std::size_t index, bool afterASCII, bool beforeASCII) const
{
    if (!boundaries_)
        boundaries_.emplace(text_);
    return (afterASCII || boundaries_->isBoundary(index)) && (beforeASCII || boundaries_->isBoundary(index + 1));
}

} // namespace quillbrae
