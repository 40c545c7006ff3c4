#include "Library/ExportFile.h"

#include "Platform/SystemFileOperations.h"

#include <QFile>

#include <fcntl.h>
#include <span>

namespace quillbrae {

void writeExportFile(const QString& path, const std::string& text)
{
    SystemFileOperations files;
    const FileDescriptor file =
        files.openAt(AT_FDCWD, QFile::encodeName(path).toStdString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    files.writeAll(file.get(), std::as_bytes(std::span(text)));
}

} // namespace quillbrae
