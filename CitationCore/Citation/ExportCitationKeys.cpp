#include "Citation/ExportCitationKeys.h"

#include <cstddef>
#include <unordered_set>

namespace quillbrae {
namespace {

constexpr std::string_view kEmptyKeyReplacement = "untitled";

// 1 -> "a", 26 -> "z", 27 -> "aa": bijective base 26, so every suffix is distinct.
std::string letterSuffix(std::size_t number)
{
    std::string reversed;
    while (number > 0) {
        --number;
        reversed.push_back(static_cast<char>('a' + number % 26));
        number /= 26;
    }
    return {reversed.rbegin(), reversed.rend()};
}

std::string nonEmpty(const std::string& key)
{
    return key.empty() ? std::string(kEmptyKeyReplacement) : key;
}

} // namespace

std::vector<std::string> exportCitationKeys(const std::vector<std::string>& keys)
{
    std::unordered_set<std::string> heldByACitation;
    for (const auto& key : keys)
        heldByACitation.insert(nonEmpty(key));

    std::unordered_set<std::string> written;
    std::vector<std::string> result;
    result.reserve(keys.size());
    for (const auto& key : keys) {
        std::string base = nonEmpty(key);
        std::string candidate = base;
        std::size_t number = 0;
        while (written.contains(candidate) || (number > 0 && heldByACitation.contains(candidate)))
            candidate = base + letterSuffix(++number);
        written.insert(candidate);
        result.push_back(std::move(candidate));
    }
    return result;
}

} // namespace quillbrae
