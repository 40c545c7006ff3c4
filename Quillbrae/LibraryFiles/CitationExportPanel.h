#pragma once

#include "Citation/Citation.h"
#include "Citation/CitationExportFormat.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QWidget;

namespace quillbrae {

// Why an export file was not written. The file that was there before, if any, is unchanged.
class CitationExportError final : public std::exception {
public:
    enum class Kind {
        notRegularFile, // the chosen name is a folder, device, pipe or socket
        writeFailed, // the file could not be written (`detail` has the system's reason)
    };

    CitationExportError(Kind kind, QString path, QString detail = {})
        : kind_(kind), path_(std::move(path)), detail_(std::move(detail))
    {
    }

    Kind kind() const noexcept { return kind_; }
    const char* what() const noexcept override;
    QString message() const;

private:
    Kind kind_;
    QString path_;
    QString detail_;
};

// The one save panel of citation exports, whichever view exports, and the writing of the file.
namespace CitationExportPanel {

// The MIME type the panel offers for the format: the system's type of the format's extension for
// BibTeX and RIS (plain text where the system knows none), JSON, and comma-separated text.
QString exportContentType(CitationExportFormat format);

// A save panel, not yet shown, that offers only the format's kind of file, proposes
// `suggestedName` (given without extension; the panel adds the format's), has the button
// "Export", lets the user make folders, and asks before replacing an existing file.
std::unique_ptr<QFileDialog> makeExportSavePanel(const QString& suggestedName, CitationExportFormat format,
                                                 QWidget* parent = nullptr);

// Runs the export's save panel, modal to the application: the file the user chose, or nothing when
// they cancelled.
std::optional<QString> chooseExportFile(QWidget* parent, const QString& suggestedName, CitationExportFormat format);

// Writes the format's text of the citations, in their order, as UTF-8 to `path`, through a
// temporary file that replaces the old one only once complete: a failed write leaves the old file
// as it was and nothing else behind. Refuses anything but a regular file (or a new name), so a
// device or pipe is never replaced by a file. Throws CitationExportError, or the CSL-JSON
// writer's error.
void writeCitationExport(const QString& path, CitationExportFormat format, const std::vector<Citation>& citations);

// The whole export as both views run it: the panel, modal to the application; then the file, or
// the alert "Couldn’t Complete" with what went wrong. The file written; nothing when the user
// cancelled or the write failed (after the alert was closed).
std::optional<QString> exportCitations(QWidget* parent, const QString& suggestedName, CitationExportFormat format,
                                       const std::vector<Citation>& citations);

} // namespace CitationExportPanel
} // namespace quillbrae
