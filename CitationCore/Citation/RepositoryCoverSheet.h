#pragma once

#include <string_view>

namespace quillbrae {

// A page that a repository puts before the article it holds: its name, a citation of the
// published version, terms of use, a take-down notice. The article's own first page follows it.
namespace RepositoryCoverSheet {

// True when the page's text carries three or more of the notices such sheets print.
bool isCoverSheet(std::string_view pageText);

} // namespace RepositoryCoverSheet

} // namespace quillbrae
