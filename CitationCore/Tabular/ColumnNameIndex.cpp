/*
 * Keys the map by NFC form, so insert and find agree on canonically equivalent names.
 */
#include "Tabular/ColumnNameIndex.h"

#include "Platform/Text.h"

namespace quillbrae {

std::pair<std::size_t, bool> ColumnNameIndex::insert(std::string_view name)
{
    // The size is read before insertion, so new names get 0, 1, 2 in turn; a duplicate keeps its
    // first number.
    const auto [position, inserted] = indices_.try_emplace(normalizedNFC(name), indices_.size());
    return {position->second, inserted};
}

std::optional<std::size_t> ColumnNameIndex::find(std::string_view name) const
{
    const auto position = indices_.find(normalizedNFC(name));
    if (position == indices_.end())
        return std::nullopt;
    return position->second;
}

} // namespace quillbrae
