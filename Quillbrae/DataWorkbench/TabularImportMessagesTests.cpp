/*
 * Checks localizedImportDescription against a table of cases. Each case throws one failure from a
 * lambda, and the loop catches it as std::exception and compares the returned sentence with the
 * expected one. The table covers every kind of the reader and service errors, all four file error
 * kinds, the two dataset kinds with their own wording and the Arrow error. It also holds two
 * unrelated errors that must get the app's general wording. Expected texts for system errors are
 * built with qt_error_string, so they match whatever the system says for that error number.
 */
#include "DataWorkbench/TabularImportMessages.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "Store/ObjectStoreError.h"

#include "Platform/Cancellation.h"
#include "Platform/RegularFileError.h"
#include "Tabular/ArrowImportError.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace quillbrae {
namespace {

TEST(TabularImportMessages, WordEachImportFailure)
{
    struct MessageCase {
        // Must throw; the loop reports it as a failure when it returns normally.
        std::function<void()> fail;
        QString message;
    };
    // Limits are written with digit separators here but expected unseparated, e.g. 25'000'000 as
    // "25000000". raggedRow(12, 3, 5) expects "has 5 values; expected 3", so its arguments are
    // row, expected, actual. ELOOP and ENOENT both use openFailed, yet only ELOOP gets the
    // symbolic-link sentence. The column "%2 of %1" must come back unchanged. A database failure
    // and a cancellation stand for errors this file does not word itself.
    const MessageCase cases[] = {
        {[] { throw TabularImportError::byteLimitExceeded(25'000'000); },
         "This file exceeds the 25000000-byte import limit."},
        {[] { throw TabularImportError::rowLimitExceeded(100'000); }, "This file exceeds the 100000-row import limit."},
        {[] { throw TabularImportError::columnLimitExceeded(1'000); },
         "This file exceeds the 1000-column import limit."},
        {[] { throw TabularImportError::cellLimitExceeded(25'000'000); },
         "This file exceeds the 25000000-cell import limit."},
        {[] { throw TabularImportError::malformedCSV(7); }, "The CSV file could not be parsed."},
        {[] { throw TabularImportError::raggedRow(12, 3, 5); }, "CSV row 12 has 5 values; expected 3."},
        {[] { throw TabularImportError::nestedJSONValue(4, "address"); },
         "JSON row 4, column address contains an unsupported nested value."},
        {[] { throw TabularImportError::invalidUTF8(); }, "The file is not valid UTF-8 text."},
        {[] { throw TabularImportError::invalidJSON(); }, "The JSON file could not be parsed."},
        {[] { throw TabularImportError::jsonRootMustBeArrayOfObjects(); },
         "The JSON file must contain an array of row objects."},
        {[] { throw TabularImportServiceError(TabularImportServiceError::Kind::unsupportedFormat); },
         "Choose a CSV or row-oriented JSON file."},
        {[] { throw TabularImportServiceError(TabularImportServiceError::Kind::integrityMismatch); },
         "The prepared import no longer matches its reviewed dataset. Preview the file again."},
        {[] { throw TabularImportServiceError(TabularImportServiceError::Kind::noColumns); },
         "The file has no columns to import. Choose a CSV file whose first line names its columns, or a JSON array "
         "of row objects."},
        // A column name of a file is shown as it is, "%2" included.
        {[] { throw TabularImportError::nestedJSONValue(1, "%2 of %1"); },
         "JSON row 1, column %2 of %1 contains an unsupported nested value."},
        {[] { throw TabularDatasetError::emptyColumnName(); }, "The file has a column without a name."},
        {[] { throw TabularDatasetError::duplicateColumn("site"); }, "The file has more than one column named site."},
        {[] { throw RegularFileError(RegularFileError::Kind::notRegularFile); },
         "The chosen item is not a regular file. Choose a CSV or row-oriented JSON file."},
        {[] { throw RegularFileError(RegularFileError::Kind::kernelFile); },
         "The chosen item is a file the system makes up as it is read. Choose a CSV or row-oriented JSON file."},
        {[] { throw RegularFileError(RegularFileError::Kind::openFailed, ELOOP); },
         "The file is a symbolic link. Choose the file it points to."},
        {[] { throw RegularFileError(RegularFileError::Kind::openFailed, ENOENT); },
         "The file could not be opened (" + qt_error_string(ENOENT) + ")."},
        {[] { throw RegularFileError(RegularFileError::Kind::readFailed, EIO); },
         "The file could not be read (" + qt_error_string(EIO) + ")."},
        {[] { throw ArrowImportError::unavailable(); },
         "Arrow and Feather files cannot be imported on this computer. Choose a CSV or row-oriented JSON file."},
        // Everything else is worded as the app words it elsewhere.
        {[] { throw ObjectStoreError(ObjectStoreError::Kind::databaseFailure, {}); },
         "Quillbrae couldn't save its data store."},
        {[] { throw CancellationError(); }, "The operation couldn't be completed."},
    };
    for (const MessageCase& expected : cases) {
        try {
            expected.fail();
            // Reached only when the case threw nothing, so such a case fails instead of passing
            // silently.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& failure) {
            // what() is appended so a failing comparison shows which error produced it.
            EXPECT_EQ(localizedImportDescription(failure), expected.message) << failure.what();
        }
    }
}

} // namespace
} // namespace quillbrae
