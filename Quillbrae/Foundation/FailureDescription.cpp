/*
 * Words the app's known exception types as translated sentences for the user. withReason adds the
 * system's text for a nonzero errno in parentheses. localizedDescription tries each known error
 * type in turn, and the first match picks the sentence and where its errno comes from.
 */
#include "Foundation/FailureDescription.h"

#include "Foundation/BookmarkRecord.h"
#include "Foundation/SourceBookmarkArchive.h"
#include "Store/ObjectStoreError.h"

#include "Inventory/FolderScanError.h"

#include <QCoreApplication>

#include <filesystem>

namespace quillbrae {

QString withReason(const QString& sentence, int errorNumber)
{
    // Zero stands for no recorded system error, so the sentence just gets a period; any other
    // number adds qt_error_string's text, as in "Sentence (reason).".
    if (errorNumber == 0)
        return sentence + QLatin1Char('.');
    return QStringLiteral("%1 (%2).").arg(sentence, qt_error_string(errorNumber));
}

QString localizedDescription(const std::exception& failure)
{
    // The casts are tried in this order and the first match wins, so an exception deriving from
    // two of these types gets the earlier sentence.
    if (const auto* scan = dynamic_cast<const FolderScanError*>(&failure))
        return withReason(QCoreApplication::translate("FailureDescription",
                                                      "Quillbrae couldn't read the contents of one of the folders"),
                          scan->errorNumber());
    if (const auto* bookmark = dynamic_cast<const BookmarkRecordError*>(&failure))
        return withReason(
            QCoreApplication::translate("FailureDescription", "Quillbrae couldn't keep access to that folder"),
            bookmark->errorNumber());
    // This error offers no errno here, so its sentence is fixed and already ends in a period.
    if (dynamic_cast<const SourceBookmarkArchiveError*>(&failure))
        return QCoreApplication::translate("FailureDescription",
                                           "Quillbrae couldn't read the folders recorded for this batch.");
    if (const auto* store = dynamic_cast<const ObjectStoreError*>(&failure))
        return withReason(QCoreApplication::translate("FailureDescription", "Quillbrae couldn't save its data store"),
                          store->details().systemError);
    if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
        return withReason(QCoreApplication::translate("FailureDescription", "The folder couldn't be created"),
                          file->code().value());
    // Any other exception, a plain std::exception included, gets this generic sentence with no
    // reason.
    return QCoreApplication::translate("FailureDescription", "The operation couldn't be completed.");
}

} // namespace quillbrae
