/*
 * Finds an entity type's field by name: the first match in declaration order, or null when none
 * matches.
 */
#include "Store/EntityType.h"

#include <algorithm>

namespace quillbrae {

const FieldMapping* EntityType::field(std::string_view fieldName) const
{
    const auto found = std::ranges::find(fields, fieldName, &FieldMapping::name);
    return found == fields.end() ? nullptr : &*found;
}

} // namespace quillbrae
