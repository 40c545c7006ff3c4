/*
 * Loads stored dataset versions as tabular datasets and writes visualization specifications bound
 * to them. visualizationDataset decodes the schema JSON and imports the records JSON. It reorders
 * and retypes the record columns to the schema, then requires the dataset's canonical hash to
 * equal the stored content hash. Before a write, checkBinding requires the specification's version
 * to be in the store and belong to a dataset of the same project. That version must also load,
 * validate the specification's columns, and match its content hash. Staleness and summaries read
 * the specification from its stored JSON, treating data that fails to decode as stale or
 * unreadable.
 */
#include "Studio/VisualizationPersistence.h"

#include "Foundation/StoredEntityUUID.h"
#include "Platform/JSONReader.h"
#include "Platform/Text.h"
#include "Store/StoreContext.h"
#include "Studio/VisualizationPersistenceError.h"
#include "Tabular/TabularImporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <set>

namespace quillbrae {

namespace {

using Failure = VisualizationPersistenceError::Kind;

std::vector<TabularColumn> decodedSchema(const QByteArray& schemaData)
{
    return detail::readValue<std::vector<TabularColumn>>(parseJSON(schemaData.toStdString()), {});
}

bool holdsNoValue(const TabularDataset& dataset, std::size_t column)
{
    const TabularColumnCells& cells = dataset.cells(column);
    // Zero rows count as holding no value, so the loop falls through to true.
    for (std::size_t row = 0; row < dataset.rowCount(); ++row) {
        if (!cells.isNull(row))
            return false;
    }
    return true;
}

// The records are typed by the importer from their values alone, which cannot show every type: it
// reads a whole number as an integer and gives a column without values the text type. Where the
// values leave the type open, the schema's type holds; the content hash then proves the result.
bool recordsFitSchemaType(const TabularDataset& records, std::size_t column, TabularType schemaType)
{
    const TabularType recordsType = records.columns()[column].type;
    // For example, integer records fit a double schema column. A text column whose every cell is
    // null fits any schema type. A text column holding a value does not fit an integer schema.
    if (recordsType == schemaType)
        return true;
    if (recordsType == TabularType::integer && schemaType == TabularType::double_)
        return true;
    return holdsNoValue(records, column);
}

// The records' cells of a double column of the schema, whole numbers read as integers made doubles.
TabularColumnCells asDoubles(const TabularColumnCells& cells, std::size_t rowCount)
{
    TabularColumnCells converted;
    converted.reserve(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        // Only integer cells change, so 3 becomes 3.0. Doubles, nulls and any other cells are
        // appended as recorded.
        if (cells.kind(row) == TabularValue::Kind::integer)
            converted.appendDouble(static_cast<double>(cells.integerValue(row)));
        else
            converted.appendCell(cells, row);
    }
    return converted;
}

std::set<std::string> namesOf(const std::vector<TabularColumn>& columns)
{
    std::set<std::string> names;
    for (const TabularColumn& column : columns)
        names.insert(column.name);
    return names;
}

// The records' columns in the schema's column order and types. Records without rows name no
// columns at all; the schema alone then describes the version.
std::vector<TabularColumnCells> cellsInSchemaOrder(TabularDataset records, const std::vector<TabularColumn>& schema)
{
    // With no rows, the result is one empty cell column per schema column.
    if (records.rowCount() == 0)
        return std::vector<TabularColumnCells>(schema.size());
    // The name sets must be equal, in any order. A column missing on either side fails as
    // missingSchema.
    if (namesOf(records.columns()) != namesOf(schema))
        throw VisualizationPersistenceError(Failure::missingSchema);

    std::vector<std::size_t> positions;
    positions.reserve(schema.size());
    for (const TabularColumn& column : schema) {
        // Always found, since the name sets are equal. position indexes the records' columns.
        const auto match = std::ranges::find_if(
            records.columns(), [&column](const TabularColumn& candidate) { return candidate.name == column.name; });
        const auto position = static_cast<std::size_t>(match - records.columns().begin());
        if (!recordsFitSchemaType(records, position, column.type))
            throw VisualizationPersistenceError(Failure::missingSchema);
        positions.push_back(position);
    }

    // The records' cells are taken over, not copied: only a column converted to doubles is new.
    const std::size_t rowCount = records.rowCount();
    // Positions are computed first, because takeCells consumes the records.
    std::vector<TabularColumnCells> taken = std::move(records).takeCells();
    std::vector<TabularColumnCells> cells;
    cells.reserve(schema.size());
    for (std::size_t column = 0; column < schema.size(); ++column) {
        TabularColumnCells& recorded = taken[positions[column]];
        // Every double column of the schema is rebuilt through asDoubles, including one already
        // recorded as doubles.
        if (schema[column].type == TabularType::double_)
            cells.push_back(asDoubles(recorded, rowCount));
        else
            cells.push_back(std::move(recorded));
    }
    return cells;
}

// The stored specification, or none when its data do not decode.
std::optional<VisualizationSpec> decodableSpecification(const VisualizationSpecEntity& visualization)
{
    // Only JSONReadError becomes none. Any other exception from decoding propagates.
    try {
        return decodedSpecification(visualization);
    } catch (const JSONReadError&) {
        return std::nullopt;
    }
}

std::string hashOf(const DatasetVersionEntity& version)
{
    // An absent hash becomes an empty string. Callers that must fail on an absent hash test
    // contentHash() first.
    return version.contentHash().value_or(QString()).toStdString();
}

// The checks every write of a specification passes, against the owning project.
void checkBinding(const VisualizationSpec& specification, const std::shared_ptr<ResearchProject>& project,
                  const std::vector<std::shared_ptr<DatasetVersionEntity>>& versions)
{
    // The specification's version is looked up by UUID among every version the context fetched.
    const auto version = std::ranges::find_if(versions, [&specification](const auto& candidate) {
        return uuidOf(candidate->id()) == specification.datasetVersionID;
    });
    if (version == versions.end())
        throw VisualizationPersistenceError(Failure::datasetIdentityMismatch);
    const auto& dataset = (*version)->dataset();
    // An absent project, dataset or dataset project, or a project of another ID, counts as an
    // identity mismatch.
    if (!project || !dataset || !dataset->project() || dataset->project()->id() != project->id())
        throw VisualizationPersistenceError(Failure::datasetIdentityMismatch);

    // Loading the rows can itself throw unacceptedDataset, missingSchema or staleDataset. validate
    // then checks the specification against the loaded columns.
    const TabularDataset rows = visualizationDataset(**version);
    specification.validate(rows.columns());
    if (!(*version)->contentHash() || hashOf(**version) != specification.datasetContentHash)
        throw VisualizationPersistenceError(Failure::staleDataset);
}

} // namespace

TabularDataset visualizationDataset(const DatasetVersionEntity& version)
{
    return visualizationDataset(StoredDatasetRows::of(version));
}

StoredDatasetRows StoredDatasetRows::of(const DatasetVersionEntity& version)
{
    // Only a version whose acceptance compares equal to true is read.
    if (version.isAccepted() != true)
        throw VisualizationPersistenceError(Failure::unacceptedDataset);
    std::optional<QByteArray> schemaData = version.schemaData();
    if (!schemaData)
        throw VisualizationPersistenceError(Failure::missingSchema);
    // A version without a content hash yields an empty hash, which visualizationDataset rejects as
    // staleDataset.
    return {.schemaData = std::move(*schemaData), .recordsData = version.recordsData(), .contentHash = hashOf(version)};
}

TabularDataset visualizationDataset(const StoredDatasetRows& stored)
{
    std::vector<TabularColumn> schema = decodedSchema(stored.schemaData);

    std::optional<TabularDataset> records;
    {
        const QByteArray& recordsData = stored.recordsData;
        // The records repeat every column's name in every row, so those of a table imported within
        // the byte limit can exceed it; the limit is the file's, and these bytes are already held.
        // Rows and columns stay within their limits, and the content hash proves the rest.
        TabularImportLimits limits = kStandardTabularImportLimits;
        // The byte limit is raised to the size of the held records, never lowered below the
        // standard limit.
        limits.maximumBytes = std::max<std::int64_t>(limits.maximumBytes, recordsData.size());
        records = TabularImporter::parseJSON(
            std::string_view(recordsData.constData(), static_cast<std::size_t>(recordsData.size())), limits, {});
    }
    // Read before the records are moved into cellsInSchemaOrder.
    const std::size_t rowCount = records->rowCount();
    std::vector<TabularColumnCells> cells = cellsInSchemaOrder(std::move(*records), schema);
    // Releases the records emptied by the move.
    records.reset();
    TabularDataset dataset{std::move(schema), rowCount, std::move(cells), {}};

    // The dataset is rebuilt in schema order and types before hashing, so a result that differs
    // from what was stored fails here as staleDataset.
    if (stored.contentHash.empty() || dataset.canonicalHash({}) != stored.contentHash)
        throw VisualizationPersistenceError(Failure::staleDataset);
    return dataset;
}

bool isVisualizable(const DatasetVersionEntity& version)
{
    // Accepted versions qualify unless they hold citation records. Acceptance is compared with
    // true as in StoredDatasetRows::of.
    return version.isAccepted() == true && version.format() != DatasetVersionFormat::citationRecords;
}

VisualizationSpec decodedSpecification(const VisualizationSpecEntity& visualization)
{
    return VisualizationSpec::fromJSON(JSONReader(parseJSON(visualization.specificationData().toStdString())));
}

std::shared_ptr<VisualizationSpecEntity>
VisualizationPersistence::saveNew(const VisualizationSpec& specification,
                                  const std::shared_ptr<ResearchProject>& project, StoreContext& context)
{
    // checkBinding throws before anything is inserted, so a failed save leaves the context
    // unchanged.
    checkBinding(specification, project, context.fetchAll<DatasetVersionEntity>());
    auto visualization = std::make_shared<VisualizationSpecEntity>(
        project, QString::fromStdString(specification.title), QByteArray::fromStdString(specification.canonicalData()));
    context.insert(visualization);
    return visualization;
}

void VisualizationPersistence::update(VisualizationSpecEntity& visualization, const VisualizationSpec& specification,
                                      StoreContext& context)
{
    // All versions are fetched before the project check, and checkBinding searches them.
    const auto versions = context.fetchAll<DatasetVersionEntity>();
    if (!visualization.project())
        throw VisualizationPersistenceError(Failure::datasetIdentityMismatch);
    checkBinding(specification, visualization.project(), versions);
    // Encoded before anything is written, so that a specification that cannot be written leaves
    // the visualization as it was.
    QByteArray data = QByteArray::fromStdString(specification.canonicalData());
    visualization.setTitle(QString::fromStdString(specification.title));
    visualization.setSpecificationData(std::move(data));
    // The update time is set in UTC, after the data.
    visualization.setUpdatedAt(QDateTime::currentDateTimeUtc());
}

std::shared_ptr<VisualizationSpecEntity>
VisualizationPersistence::duplicate(const VisualizationSpecEntity& visualization, const QString& title,
                                    StoreContext& context)
{
    // Decoding happens before the project check, so undecodable data throws its own error first.
    VisualizationSpec copy = decodedSpecification(visualization);
    copy.title = title.toStdString();
    if (!visualization.project())
        throw VisualizationPersistenceError(Failure::datasetIdentityMismatch);
    // The copy goes through saveNew, so it is checked against its dataset again and can fail as
    // stale.
    return saveNew(copy, visualization.project(), context);
}

void VisualizationPersistence::rename(VisualizationSpecEntity& visualization, const QString& title,
                                      StoreContext& context)
{
    // A title that is empty after trimming leaves the visualization untouched and raises nothing.
    std::string trimmed = trimmedWhitespaceAndNewlines(title.toStdString());
    if (trimmed.empty())
        return;
    VisualizationSpec renamed = decodedSpecification(visualization);
    renamed.title = std::move(trimmed);
    // Renaming rewrites through update, so a specification whose dataset hash no longer matches
    // cannot be renamed.
    update(visualization, renamed, context);
}

bool VisualizationPersistence::isStale(const VisualizationSpecEntity& visualization,
                                       const DatasetVersionEntity& version)
{
    const std::optional<VisualizationSpec> specification = decodableSpecification(visualization);
    // A specification that cannot be decoded counts as stale.
    return !specification || isStale(*specification, version);
}

bool VisualizationPersistence::isStale(const VisualizationSpec& specification, const DatasetVersionEntity& version)
{
    // Stale when the version ID differs, when the version has no hash, or when the hashes differ.
    return specification.datasetVersionID != uuidOf(version.id()) || !version.contentHash()
        || hashOf(version) != specification.datasetContentHash;
}

QString VisualizationPersistence::summary(const VisualizationSpecEntity& visualization)
{
    const std::optional<VisualizationSpec> specification = decodableSpecification(visualization);
    if (!specification)
        return QCoreApplication::translate("VisualizationPersistence", "Unreadable visualization specification");

    std::vector<VisualizationMapping> mappings = specification->mappings;
    // A copy is sorted by channel raw name. The stable sort keeps stored order among mappings of
    // the same channel.
    std::ranges::stable_sort(mappings, {},
                             [](const VisualizationMapping& mapping) { return rawValue(mapping.channel); });
    QStringList mappingTexts;
    for (const VisualizationMapping& mapping : mappings) {
        mappingTexts << QString::fromUtf8(rawValue(mapping.channel)) + QStringLiteral(": ")
                + QString::fromStdString(mapping.field);
    }
    QString templateName = QString::fromUtf8(rawValue(specification->template_));
    // Only the first character of the template's raw name is raised to upper case.
    templateName[0] = templateName[0].toUpper();
    // One arg() call fills every place at once, so a field name holding "%2" stays as it is.
    return QCoreApplication::translate("VisualizationPersistence", "%1 · %2 · dataset %3 · hash %4")
        .arg(templateName, mappingTexts.join(QStringLiteral(" · ")),
             QString::fromStdString(specification->datasetVersionID.lowercaseString()),
             QString::fromStdString(specification->datasetContentHash));
}

std::vector<std::shared_ptr<DatasetVersionEntity>>
VisualizationPersistence::availableVersions(const DatasetVersionEntity& reference,
                                            const std::vector<std::shared_ptr<DatasetVersionEntity>>& candidates)
{
    const auto datasetID = [](const DatasetVersionEntity& version) {
        // The dataset's ID, or none for a version without a dataset.
        return version.dataset() ? std::optional<QUuid>(version.dataset()->id()) : std::nullopt;
    };
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    for (const auto& candidate : candidates) {
        // Two versions without datasets compare equal through nullopt. The reference itself is
        // included when accepted.
        if (datasetID(*candidate) == datasetID(reference) && candidate->isAccepted() == true)
            versions.push_back(candidate);
    }
    // Ascending by versionNumber. The stable sort keeps the candidates' order among equal numbers.
    std::ranges::stable_sort(versions, {}, [](const auto& version) { return version->versionNumber(); });
    return versions;
}

} // namespace quillbrae
