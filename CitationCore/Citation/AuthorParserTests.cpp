#include "Citation/AuthorParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace quillbrae {
namespace {

struct AuthorCase {
    std::string_view input;
    std::vector<CitationAuthor> expected;
};

const AuthorCase kAuthorCases[] = {
    {"", {}},
    {" \t\n \r\n ", {}},
    {"Smith, John and Doe, Jane", {{"Smith", "John"}, {"Doe", "Jane"}}},
    {"John Smith & Jane Doe", {{"Smith", "John"}, {"Doe", "Jane"}}},
    {"Smith, J.; Doe, J.", {{"Smith", "J."}, {"Doe", "J."}}},
    {"Smith, J., Doe, J.", {{"Smith", "J., Doe, J."}}},
    {"Smith AND Jones", {{"Smith"}, {"Jones"}}},
    {"Smith And Jones", {{"Smith"}, {"Jones"}}},
    {"Alexander Anderson", {{"Anderson", "Alexander"}}},
    {"Smith and\tJones", {{"Smith"}, {"Jones"}}},
    {"Smithand Jones", {{"Jones", "Smithand"}}},
    {"Smith&Jones", {{"Smith"}, {"Jones"}}},
    {";;Smith;;", {{"Smith"}}},
    {"Smith,", {{"Smith"}}},
    {", John", {{"", "John"}}},
    {"Plato", {{"Plato"}}},
    {"Jean  Paul   Sartre", {{"Sartre", "Jean Paul"}}},
    {"Smith et al.", {{"al.", "Smith et"}}},
    {"van der Berg, Anna", {{"van der Berg", "Anna"}}},
    {"  Smith ,  John  ", {{"Smith", "John"}}},
    // A tab inside a word does not split it; only spaces separate the words of a name.
    {"Jean\tPaul Sartre", {{"Sartre", "Jean\tPaul"}}},
    {"Müller, Jürgen & 山田 太郎", {{"Müller", "Jürgen"}, {"太郎", "山田"}}},
    // "and" separates only with white space on both sides, so a trailing one stays in the name.
    {"Doe, Jane and", {{"Doe", "Jane and"}}},
    // Comma-separated whole names are people; an inverted name or initials keep one name.
    {"Ann Lee, Bo Chen, Cy Diaz", {{"Lee", "Ann"}, {"Chen", "Bo"}, {"Diaz", "Cy"}}},
    {"Ashish Vaswani, Noam Shazeer and Niki Parmar", {{"Vaswani", "Ashish"}, {"Shazeer", "Noam"}, {"Parmar", "Niki"}}},
    {"J. Smith, K. Doe", {{"Smith", "J."}, {"Doe", "K."}}},
    {"Ludwig van Beethoven, Clara Schumann", {{"Beethoven", "Ludwig van"}, {"Schumann", "Clara"}}},
    {"Ann Lee, Bo Chen,", {{"Lee", "Ann"}, {"Chen", "Bo"}}},
    {"山田 太郎, 李 华", {{"太郎", "山田"}, {"华", "李"}}},
    {"Lee, Ann Marie", {{"Lee", "Ann Marie"}}},
    {"de la Cruz, Juan Pablo", {{"de la Cruz", "Juan Pablo"}}},
    {"Smith JA, Doe K", {{"Smith JA", "Doe K"}}},
    {"Smith, John, Jr.", {{"Smith", "John, Jr."}}},
};

TEST(AuthorParser, ParsesTheDocumentedForms)
{
    for (const auto& c : kAuthorCases)
        EXPECT_EQ(AuthorParser::parse(c.input), c.expected) << c.input;
}

struct NameCase {
    std::string_view input;
    CitationAuthor expected;
};

const NameCase kNameCases[] = {
    {"Smith, John, Jr.", {"Smith", "John, Jr."}},
    // Around a comma only white space is trimmed; a line break stays with the part it belongs to.
    {"Smith ,\u00A0John", {"Smith", "John"}},
    {"Smith,\nJohn", {"Smith", "\nJohn"}},
    {"Smith,   ", {"Smith"}},
};

TEST(AuthorParser, ParseNameTrimsOnlyWhiteSpaceAroundTheComma)
{
    for (const auto& c : kNameCases)
        EXPECT_EQ(AuthorParser::parseName(c.input), c.expected) << c.input;
}

} // namespace
} // namespace quillbrae
