/*
 * Provides the live file functions: open wraps one RegularFile in a shared pointer that the
 * returned read function captures, so the size and every later read come from the same open file,
 * which stays open as long as that function lives. start and stop pass the path, converted to a
 * QString, to BookmarkRecord's access calls.
 */
#include "DataWorkbench/TabularFileAccess.h"

#include "Foundation/BookmarkRecord.h"

#include "Platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace quillbrae {
namespace {

QString pathText(const std::filesystem::path& path)
{
    // decodeName turns the path's native 8-bit bytes into a QString, the form BookmarkRecord's
    // calls take.
    return QFile::decodeName(path.c_str());
}

} // namespace

TabularFileAccess TabularFileAccess::live()
{
    return {
        .open =
            [](const std::filesystem::path& path) {
                auto file = std::make_shared<const RegularFile>(RegularFile::open(path));
                return TabularOpenedFile{
                    .size = static_cast<std::int64_t>(file->byteCount()),
                    .readBounded =
                        [file](std::int64_t maximumBytes, const std::stop_token& stopToken) {
                            // A negative limit reads as zero. One byte beyond the limit is asked
                            // for: a limit of 100 reads at most 101 bytes, and getting 101 back
                            // shows the file is now larger than allowed.
                            const auto allowed = static_cast<std::size_t>(std::max<std::int64_t>(maximumBytes, 0));
                            return file->readPrefix(allowed + 1, stopToken);
                        },
                };
            },
        .start = [](const std::filesystem::path& path) { return BookmarkRecord::startAccessing(pathText(path)); },
        .stop = [](const std::filesystem::path& path) { BookmarkRecord::stopAccessing(pathText(path)); },
    };
}

} // namespace quillbrae
