#pragma once

// Rows like those of a bibliography, generated the same in every run, for the benchmarks that read
// tables: integers, doubles, booleans, short and long texts (some quoted with commas and quotation
// marks, some with accents), and an often-empty column.

#include <cstddef>
#include <iterator>
#include <locale>
#include <random>
#include <sstream>
#include <string>

namespace quillbrae::bench {

// One generated bibliography-like row: integers, doubles, booleans, short and long texts (some
// quoted with commas and quotation marks, some with accents), and an often-empty column.
struct GeneratedRow {
    long long id;
    std::string title;
    int year;
    double score;
    bool open;
    std::string author;
    std::string doi;
    long long citations;
    std::string note;
};

inline GeneratedRow generatedRow(std::mt19937_64& random, long long id)
{
    static const char* const kWords[] = {"analysis", "of",   "tabular", "data",  "citation", "graphs", "in",      "the",
                                         "wild",     "Über", "café",    "naïve", "model",    "survey", "learning"};
    static const char* const kAuthors[] = {"Müller, Jörg", "Smith, Jane",  "Łukasiewicz, Jan", "García, Ana",
                                           "Nguyễn, Văn",  "O'Brien, Pat", "Zhang, Wei"};
    const auto word = [&] { return std::string{kWords[random() % std::size(kWords)]}; };
    GeneratedRow row;
    row.id = id;
    const auto appendWords = [&](std::string& text, int count) {
        for (int i = 0; i < count; ++i) {
            if (i != 0)
                text += ' ';
            text += word();
        }
    };
    appendWords(row.title, 6 + static_cast<int>(random() % 6));
    if (random() % 4 == 0)
        row.title += ", \"revisited\"";
    row.year = 1900 + static_cast<int>(random() % 125);
    row.score = static_cast<double>(random() % 1'000'000) / 997.0;
    row.open = random() % 2 == 0;
    row.author = kAuthors[random() % std::size(kAuthors)];
    row.doi = "10." + std::to_string(1000 + random() % 9000) + "/j.x." + std::to_string(random() % 100'000'000);
    row.citations = static_cast<long long>(random() % 50'000);
    if (random() % 3 != 0)
        appendWords(row.note, 21 + static_cast<int>(random() % 10));
    return row;
}

inline std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

inline std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

inline std::string shortestText(double value)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(17);
    stream << value;
    return stream.str();
}

// The header and rows of generated bibliography rows as CSV, as many as fit `maximumBytes` and
// `maximumRows`.
inline std::string generatedBibliographyCSV(std::size_t maximumBytes, long long maximumRows)
{
    std::mt19937_64 random{20240613};
    std::string csv = "id,title,year,score,open,author,doi,citations,note\n";
    for (long long id = 1; id <= maximumRows; ++id) {
        const GeneratedRow row = generatedRow(random, id);
        std::string line = std::to_string(row.id) + ',' + csvField(row.title) + ',' + std::to_string(row.year) + ','
            + shortestText(row.score) + ',' + (row.open ? "true" : "false") + ',' + csvField(row.author) + ',' + row.doi
            + ',' + std::to_string(row.citations) + ',' + csvField(row.note) + '\n';
        if (csv.size() + line.size() > maximumBytes)
            break;
        csv += line;
    }
    return csv;
}

} // namespace quillbrae::bench
