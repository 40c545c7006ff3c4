/*
 * Builds the capture reference store from three system callbacks: start access, stop access, and
 * an existence check. Each receives a filesystem path; the first two pass it on as a QString
 * decoded with QFile::decodeName.
 */
#include "Capture/SystemCaptureReferences.h"

#include "Foundation/BookmarkRecord.h"

#include "Workbench/CaptureReferenceStore.h"

#include <QFile>

#include <sys/stat.h>

namespace quillbrae {

std::shared_ptr<CaptureReferenceStore> makeSystemCaptureReferenceStore()
{
    return std::make_shared<CaptureReferenceStore>(
        [](const std::filesystem::path& file) {
            return BookmarkRecord::startAccessing(QFile::decodeName(file.c_str()));
        },
        [](const std::filesystem::path& file) { BookmarkRecord::stopAccessing(QFile::decodeName(file.c_str())); },
        [](const std::filesystem::path& file) {
            struct stat status { };
            // Any successful stat counts as existing; the filled-in status itself is discarded.
            return ::stat(file.c_str(), &status) == 0;
        });
}

} // namespace quillbrae
