#include "DataWorkbench/TabularImportWorker.h"

#include "DataWorkbench/TabularImportServiceError.h"
#include "Foundation/OffMainThread.h"
#include "ResearchEntities/AcceptedDatasetVersionWriter.h"

#include "Platform/Cancellation.h"
#include "Platform/Text.h"
#include "Tabular/TabularImportError.h"
#include "Tabular/TabularImporter.h"
#include "Tabular/UnavailableArrowDecoder.h"

#include <QFile>

#include <optional>
#include <string>
#include <utility>

namespace quillbrae {
namespace {

// Stops access that the run started, on whichever way the run ends.
class StartedAccess {
public:
    StartedAccess(const TabularImportWorker& worker, const std::filesystem::path& file) : worker_(worker), file_(file)
    {
    }
    StartedAccess(const StartedAccess&) = delete;
    StartedAccess& operator=(const StartedAccess&) = delete;
    ~StartedAccess()
    {
        worker_.didExecute("scopeStop");
        worker_.fileAccess.stop(file_);
    }

private:
    const TabularImportWorker& worker_;
    const std::filesystem::path& file_;
};

struct ParsedFile {
    TabularImportFormat format;
    TabularDataset dataset;
};

ParsedFile parse(const TabularImportWorker& worker, const std::filesystem::path& file, std::string_view data,
                 const TabularImportLimits& limits, const std::stop_token& stopToken)
{
    // The extension alone decides, in any letter case; the contents are never sniffed.
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension = lowercased(std::string_view(extension).substr(1));
    if (extension == "csv")
        return {TabularImportFormat::csv, TabularImporter::parseCSV(data, limits, stopToken)};
    if (extension == "json")
        return {TabularImportFormat::json, TabularImporter::parseJSON(data, limits, stopToken)};
    // The decoder takes the bytes alone, without limits.
    if (extension == "arrow" || extension == "feather")
        return {TabularImportFormat::arrow, worker.arrowDecoder->decode(data)};
    throw TabularImportServiceError(TabularImportServiceError::Kind::unsupportedFormat);
}

QString decodedName(const std::filesystem::path& name)
{
    return QFile::decodeName(name.c_str());
}

} // namespace

TabularImportWorker TabularImportWorker::live()
{
    return {
        .fileAccess = TabularFileAccess::live(),
        .arrowDecoder = std::make_shared<const UnavailableArrowDecoder>(),
        .checkpoint = [](TabularImportPhase, const std::stop_token& stopToken) { throwIfCancelled(stopToken); },
        .didExecute = [](std::string_view) {},
    };
}

QCoro::Task<TabularImportPreview> TabularImportWorker::preview(std::filesystem::path file, TabularImportLimits limits,
                                                               Progress progress, std::stop_token stopToken) const
{
    // The worker is copied before the first suspension: the caller's value need not outlive the run.
    auto work = [worker = *this, file = std::move(file), limits, progress = std::move(progress),
                 stopToken = std::move(stopToken)] { return worker.run(file, limits, progress, stopToken); };
    co_return co_await offMainThread(std::move(work));
}

TabularImportPreview TabularImportWorker::run(const std::filesystem::path& file, const TabularImportLimits& limits,
                                              const Progress& progress, const std::stop_token& stopToken) const
{
    const auto begin = [&](TabularImportPhase phase) {
        checkpoint(phase, stopToken);
        progress(phase);
    };

    begin(TabularImportPhase::authorizing);
    didExecute("scopeStart");
    // Declared before the opened file, so the file is closed before access ends.
    std::optional<StartedAccess> access;
    if (fileAccess.start(file))
        access.emplace(*this, file);

    begin(TabularImportPhase::sizing);
    didExecute("size");
    const TabularOpenedFile opened = fileAccess.open(file);
    // An oversized file is refused before any of it is read.
    if (opened.size > limits.maximumBytes)
        throw TabularImportError::byteLimitExceeded(limits.maximumBytes);

    begin(TabularImportPhase::reading);
    didExecute("read");
    std::string data = opened.readBounded(limits.maximumBytes, stopToken);
    // The file may have grown since it was sized, or its size may not have been known.
    if (static_cast<std::int64_t>(data.size()) > limits.maximumBytes)
        throw TabularImportError::byteLimitExceeded(limits.maximumBytes);

    begin(TabularImportPhase::parsing);
    didExecute("parse");
    auto [format, dataset] = parse(*this, file, data, limits, stopToken);
    // A header without rows is a table of no rows; a file without even a header is no table.
    if (dataset.columns().empty())
        throw TabularImportServiceError(TabularImportServiceError::Kind::noColumns);
    // The file's bytes are not needed past this point, and a large file's are worth returning.
    std::string().swap(data);

    begin(TabularImportPhase::preparing);
    didExecute("hash");
    std::string contentHash = dataset.canonicalHash(stopToken);
    throwIfCancelled(stopToken);
    didExecute("rowsJSON");
    // Written straight into the buffer the preview keeps: a large table's records are held once.
    QByteArray recordsData = AcceptedDatasetVersionWriter::recordsOf(dataset, stopToken);
    throwIfCancelled(stopToken);
    didExecute("schemaJSON");
    std::string schemaData = dataset.canonicalSchemaBytes(stopToken);
    TabularPreviewTable table = TabularPreviewTable::make(dataset, stopToken);

    TabularImportPreview preview{
        .name = decodedName(file.stem()),
        .format = format,
        .dataset = std::move(dataset),
        .sourceName = decodedName(file.filename()),
        .contentHash = QString::fromStdString(contentHash),
        .recordsData = std::move(recordsData),
        .schemaData = QByteArray::fromStdString(schemaData),
        .table = std::move(table),
    };
    begin(TabularImportPhase::complete);
    return preview;
}

} // namespace quillbrae
