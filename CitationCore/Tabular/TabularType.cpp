/*
 * Maps each TabularType to its stored text and back. tabularTypeFromRawValue tries the four types
 * in turn and returns nullopt for any text none of them produce. The match is exact, so "Integer"
 * or " integer" finds nothing.
 */
#include "Tabular/TabularType.h"

namespace quillbrae {

std::string_view rawValue(TabularType type)
{
    switch (type) {
    case TabularType::string:
        return "string";
    case TabularType::integer:
        return "integer";
    case TabularType::double_:
        return "double";
    case TabularType::boolean:
        return "boolean";
    }
    return {};
}

std::optional<TabularType> tabularTypeFromRawValue(std::string_view rawValue)
{
    for (const TabularType type : {TabularType::string, TabularType::integer, TabularType::double_,
                                   TabularType::boolean}) {
        if (quillbrae::rawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

} // namespace quillbrae
