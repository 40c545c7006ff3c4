#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace quillbrae {

class DatasetVersionEntity;

// Where a chart's rows come from, as the preview and the exports name it. The parts are joined by
// a blank, a middle dot and a blank; a version without a source name is called "accepted dataset",
// and version numbers are written without digit grouping.

// "papers.csv · version 3 · " and the version's whole content hash (nothing after the last
// separator when it has none): the provenance line of an exported page.
std::string exportProvenance(const DatasetVersionEntity& version);

// "Source: papers.csv · version 3 · hash " and the first 12 characters of the chart's content hash:
// the preview's source line.
QString previewSourceLine(const DatasetVersionEntity& version, std::string_view chartContentHash);

} // namespace quillbrae
