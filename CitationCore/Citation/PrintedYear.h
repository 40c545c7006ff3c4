#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// The year a work's first page prints as its year of publication, which a PDF's creation date
// often is not (a scan or a conversion made years later). Read from the page's text, in this
// order of trust: a "Published" or "Available online" date; a copyright line; the journal's
// volume line ("Vol. 12 ... 1998", "12(3):45-67, 1998", "(2015) 41:112", "171, 737-738 (1953)");
// a conference's line ("QUILL '15, June 3-7, 2015"); an "Accepted", then a "Received" date; a
// date beside a DOI, ISSN or ISBN; the year and month of an arXiv identifier; a line that holds
// only a date, as title pages of theses and books print it. Years before 1800 or after next year
// are no publication years. Years in running text, such as those of citations, count for nothing.
namespace PrintedYear {

std::optional<std::int64_t> find(std::string_view pageText);

// Over a document's pages: its first page, or the page after a repository's cover sheet and then
// the cover sheet.
std::optional<std::int64_t> find(const std::vector<std::string>& pages);

} // namespace PrintedYear

} // namespace quillbrae
