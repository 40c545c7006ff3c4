#pragma once

#include "Charts/VisualizationExportFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbrae::VisualizationExportService {

// The slug's limit in bytes of UTF-8. With the hash, the extension and what the safe write adds for
// its hidden partial file (a dot, a UUID and ".partial"), the longest name stays well within the
// 255 bytes a file name may have.
inline constexpr std::size_t kMaximumSlugBytes = 120;

// The name the save panel proposes: the title lower-cased and without diacritics, every run of
// characters other than letters, marks and digits turned into one "-" (none at either end), cut
// to whole characters within kMaximumSlugBytes, or "visualization" when nothing is left; then "-",
// the first 8 characters of the content hash in lower case, "." and the format's extension.
// "Café Olé!" with a hash beginning 3fa9b2c1 as png gives "cafe-ole-3fa9b2c1.png".
std::string defaultFileName(std::string_view title, std::string_view contentHash, VisualizationExportFormat format);

// One character of the title as it stands in the slug: itself when it is a letter, mark or digit,
// else "-".
char32_t slugCharacter(char32_t character);

} // namespace quillbrae::VisualizationExportService
