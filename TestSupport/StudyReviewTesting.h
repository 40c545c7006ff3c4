#pragma once

#include "Study/StudyArtifactReviewError.h"
#include "Tabular/TabularDataset.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace quillbrae::testing {

// The kind of review error the operation throws; none when it succeeds.
template <class Operation>
std::optional<StudyArtifactReviewError::Kind> reviewFailure(Operation operation)
{
    try {
        operation();
    } catch (const StudyArtifactReviewError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// A grid as a candidate stores it: the table's canonical bytes.
inline QByteArray canonicalGrid(const std::vector<TabularColumn>& columns, const std::vector<TabularRow>& rows)
{
    return QByteArray::fromStdString(TabularDataset(columns, rows, {}).canonicalBytes({}));
}

} // namespace quillbrae::testing
