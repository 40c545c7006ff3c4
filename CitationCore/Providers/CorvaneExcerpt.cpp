/*
 * Two excerpts are equal when their pages match exactly and their kinds and texts are canonically
 * equivalent.
 */
#include "Providers/CorvaneExcerpt.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const CorvaneExcerpt& lhs, const CorvaneExcerpt& rhs)
{
    return lhs.page == rhs.page && canonicallyEquivalent(lhs.kind, rhs.kind)
        && canonicallyEquivalent(lhs.text, rhs.text);
}

} // namespace quillbrae
