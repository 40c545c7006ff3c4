#pragma once

// Readable test failures for citations: GoogleTest finds this printer by argument-dependent
// lookup. Header only; include it from every test file of a program that compares citations.

#include "Citation/Citation.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace quillbrae {

inline void PrintTo(const Citation& citation, std::ostream* stream)
{
    *stream << citation.toJSON().dump();
}

inline void PrintTo(const CitationAuthor& author, std::ostream* stream)
{
    *stream << author.toJSON().dump();
}

} // namespace quillbrae
