#include "Tabular/TabularValue.h"

#include "Platform/Text.h"

namespace quillbrae {

bool operator==(const TabularValue& lhs, const TabularValue& rhs)
{
    if (lhs.kind() == TabularValue::Kind::string && rhs.kind() == TabularValue::Kind::string)
        return canonicallyEquivalent(lhs.stringValue(), rhs.stringValue());
    return lhs.storage_ == rhs.storage_;
}

} // namespace quillbrae
