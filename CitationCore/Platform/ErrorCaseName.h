#pragma once

// What what() says, for every error type of the core, the service and the app.
//
// An error answers what() with "TypeName.caseName": the type's own name, a dot, and the name of
// its kind exactly as the enumeration spells it ("TabularImportError.rowLimitExceeded"). A type
// nested in a class is named with that class ("LocalAnalysisExecutor.ServiceFailure.timeout"); a
// type without kinds answers its bare name ("CancellationError"). The text only names the failure,
// for logs, test output and debuggers. It carries none of the values an error holds (key paths,
// fields, file names, errno): those come from outside and are read through the type's own
// accessors. So what() is a literal that never allocates, and it is never a user's sentence: the
// app words each failure itself, and a stored code is the kind's raw value, never what().
//
// Kept apart are the errors whose description is user text by design, written where the failure
// happens because part of it is another program's own message: OllamaManagerError (Ollama's
// reason), APIKeyMutationError and SecretServiceError (the Secret Service's reason). Their what()
// is that description.
//
// Most types spell their cases out in a switch. errorCaseName builds the texts for a kind that
// already names its cases in RawValues, so that those names are written once.

#include "Platform/RawValues.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace quillbrae {

// A type's name as a template argument: errorCaseName<"WorkbenchValidationError">(kind).
template <std::size_t Size>
struct ErrorTypeName {
    constexpr ErrorTypeName(const char (&name)[Size]) { std::copy_n(name, Size, text); }
    char text[Size];
};

namespace detail {

template <RawValueEnum Kind>
constexpr std::size_t longestCaseName()
{
    std::size_t longest = 0;
    for (const std::string_view name : RawValues<Kind>::names)
        longest = std::max(longest, name.size());
    return longest;
}

} // namespace detail

// "TypeName.caseName" for the kind, from texts made at compile time.
template <ErrorTypeName Type, RawValueEnum Kind>
const char* errorCaseName(Kind kind) noexcept
{
    constexpr std::size_t typeLength = sizeof(Type.text) - 1;
    using Text = std::array<char, typeLength + 1 + detail::longestCaseName<Kind>() + 1>;
    static constexpr auto texts = [] {
        std::array<Text, RawValues<Kind>::names.size()> made{};
        for (std::size_t index = 0; index < made.size(); ++index) {
            const std::string_view name = RawValues<Kind>::names[index];
            auto end = std::copy_n(Type.text, typeLength, made[index].begin());
            *end++ = '.';
            std::copy(name.begin(), name.end(), end);
        }
        return made;
    }();
    return texts[static_cast<std::size_t>(kind)].data();
}

} // namespace quillbrae
