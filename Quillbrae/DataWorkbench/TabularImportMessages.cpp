/*
 * Turns an import failure into the sentence shown to the user. localizedImportDescription tries
 * each known error type in turn with dynamic_cast and hands the first match to its describe
 * overload. That overload switches on the error's kind and fills in the limit, row, column or
 * system error text. Kinds without wording of their own, and all other exceptions, fall back to
 * localizedDescription. Every sentence here is translated in the TabularImport context.
 */
#include "DataWorkbench/TabularImportMessages.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "Foundation/FailureDescription.h"

#include "Platform/RegularFileError.h"
#include "Tabular/ArrowImportError.h"
#include "Tabular/TabularDatasetError.h"
#include "Tabular/TabularImportError.h"

#include <QCoreApplication>

#include <cerrno>

namespace quillbrae {
namespace {

class Texts {
    // Gives this file's strings the TabularImport translation context through Texts::tr, without
    // needing a QObject.
    Q_DECLARE_TR_FUNCTIONS(TabularImport)
};

// Plain decimal with no digit grouping, so a limit of 25000000 shows as "25000000".
QString number(std::int64_t value)
{
    return QString::number(value);
}

QString describe(const TabularImportError& error)
{
    switch (error.kind()) {
    case TabularImportError::Kind::byteLimitExceeded:
        return Texts::tr("This file exceeds the %1-byte import limit.").arg(number(error.limit()));
    case TabularImportError::Kind::rowLimitExceeded:
        return Texts::tr("This file exceeds the %1-row import limit.").arg(number(error.limit()));
    case TabularImportError::Kind::columnLimitExceeded:
        return Texts::tr("This file exceeds the %1-column import limit.").arg(number(error.limit()));
    case TabularImportError::Kind::cellLimitExceeded:
        return Texts::tr("This file exceeds the %1-cell import limit.").arg(number(error.limit()));
    case TabularImportError::Kind::malformedCSV:
        return Texts::tr("The CSV file could not be parsed.");
    case TabularImportError::Kind::raggedRow:
        // The arguments go row, actual, expected: row 12, expected 3, actual 5 gives "CSV row 12
        // has 5 values; expected 3."
        return Texts::tr("CSV row %1 has %2 values; expected %3.")
            .arg(number(error.row()), number(error.actual()), number(error.expected()));
    case TabularImportError::Kind::nestedJSONValue:
        // The multi-argument arg fills %1 and %2 in one pass, so a column name that itself
        // contains "%1" or "%2" is shown as it is and not substituted again.
        return Texts::tr("JSON row %1, column %2 contains an unsupported nested value.")
            .arg(number(error.row()), QString::fromStdString(error.column()));
    case TabularImportError::Kind::invalidUTF8:
        return Texts::tr("The file is not valid UTF-8 text.");
    case TabularImportError::Kind::invalidJSON:
        return Texts::tr("The JSON file could not be parsed.");
    case TabularImportError::Kind::jsonRootMustBeArrayOfObjects:
        return Texts::tr("The JSON file must contain an array of row objects.");
    }
    // Reached only when the kind matches no case above; the app's general wording is used instead.
    return localizedDescription(error);
}

QString describe(const TabularImportServiceError& error)
{
    switch (error.kind()) {
    case TabularImportServiceError::Kind::unsupportedFormat:
        return Texts::tr("Choose a CSV or row-oriented JSON file.");
    case TabularImportServiceError::Kind::integrityMismatch:
        return Texts::tr("The prepared import no longer matches its reviewed dataset. Preview the file again.");
    case TabularImportServiceError::Kind::noColumns:
        return Texts::tr("The file has no columns to import. Choose a CSV file whose first line names its "
                         "columns, or a JSON array of row objects.");
    }
    return localizedDescription(error);
}

QString describe(const RegularFileError& error)
{
    switch (error.kind()) {
    case RegularFileError::Kind::openFailed:
        // The file is opened without following a symbolic link, so a link fails here.
        if (error.errorNumber() == ELOOP)
            return Texts::tr("The file is a symbolic link. Choose the file it points to.");
        // qt_error_string gives the system's text for the stored error number.
        return Texts::tr("The file could not be opened (%1).").arg(qt_error_string(error.errorNumber()));
    case RegularFileError::Kind::notRegularFile:
        return Texts::tr("The chosen item is not a regular file. Choose a CSV or row-oriented JSON file.");
    case RegularFileError::Kind::kernelFile:
        return Texts::tr("The chosen item is a file the system makes up as it is read. Choose a CSV or "
                         "row-oriented JSON file.");
    case RegularFileError::Kind::readFailed:
        // As with opening, the error number is shown through the system's own text.
        return Texts::tr("The file could not be read (%1).").arg(qt_error_string(error.errorNumber()));
    }
    return localizedDescription(error);
}

// The importers check the header's names through the dataset itself; its other kinds cannot come
// from a file.
QString describe(const TabularDatasetError& error)
{
    switch (error.kind()) {
    case TabularDatasetError::Kind::emptyColumnName:
        return Texts::tr("The file has a column without a name.");
    case TabularDatasetError::Kind::duplicateColumn:
        return Texts::tr("The file has more than one column named %1.").arg(QString::fromStdString(error.column()));
    case TabularDatasetError::Kind::rowWidth:
    // These kinds get no wording of their own and leave the switch for the general wording.
    case TabularDatasetError::Kind::incompatibleValue:
        break;
    }
    return localizedDescription(error);
}

} // namespace

QString localizedImportDescription(const std::exception& failure)
{
    // The checks run in this order and the first matching type wins, so an error of more than one
    // of these types would get the earliest type's wording.
    if (const auto* error = dynamic_cast<const TabularImportError*>(&failure))
        return describe(*error);
    if (const auto* error = dynamic_cast<const TabularImportServiceError*>(&failure))
        return describe(*error);
    if (const auto* error = dynamic_cast<const RegularFileError*>(&failure))
        return describe(*error);
    if (const auto* error = dynamic_cast<const TabularDatasetError*>(&failure))
        return describe(*error);
    // Every ArrowImportError gets this one sentence, whatever else it carries.
    if (dynamic_cast<const ArrowImportError*>(&failure))
        return Texts::tr("Arrow and Feather files cannot be imported on this computer. Choose a CSV or row-oriented "
                         "JSON file.");
    // Anything else, such as a store failure or a cancellation, gets the app's general wording.
    return localizedDescription(failure);
}

} // namespace quillbrae
