#include "Tabular/TabularColumn.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const TabularColumn& lhs, const TabularColumn& rhs)
{
    return lhs.type == rhs.type && canonicallyEquivalent(lhs.name, rhs.name);
}

} // namespace quillbrae
