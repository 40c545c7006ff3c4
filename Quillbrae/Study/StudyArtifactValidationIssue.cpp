/*
 * Row 2, column 3 and message "Empty" give "2-3-Empty"; with no row, "header-3-Empty".
 */
#include "Study/StudyArtifactValidationIssue.h"

namespace quillbrae {

QString StudyArtifactValidationIssue::id() const
{
    const QString rowText = row ? QString::number(*row) : QStringLiteral("header");
    return rowText + '-' + QString::number(column) + '-' + message;
}

} // namespace quillbrae
