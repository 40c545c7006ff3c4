#pragma once

#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ResearchProject.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Tabular/TabularDataset.h"
#include "Visualization/VisualizationSpec.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace quillbrae {

class StoreContext;

// The rows of an accepted dataset version for charting, in the schema's column order, proven to be
// the rows whose hash the version records: the stored records are parsed and hashed again on every
// call. The schema decides what the records cannot show: a version without rows has the schema's
// columns, a column of the records without any value takes the schema's type, and whole numbers in
// a double column are doubles. Throws VisualizationPersistenceError (unacceptedDataset,
// missingSchema, staleDataset), and passes on the errors of decoding the schema (JSONReadError),
// of the importer (TabularImportError), of the table's checks (TabularDatasetError) and of the
// store (ObjectStoreError).
TabularDataset visualizationDataset(const DatasetVersionEntity& version);

// What an accepted dataset version stores of its rows, read from it on the main thread (the store
// loads them there), to be proven and parsed on any other.
struct StoredDatasetRows {
    QByteArray schemaData;
    QByteArray recordsData;
    std::string contentHash; // empty when the version records none

    // Throws as visualizationDataset does for a version that is not accepted or has no schema, and
    // ObjectStoreError.
    static StoredDatasetRows of(const DatasetVersionEntity& version);
};

// The rows of visualizationDataset(version) from what `StoredDatasetRows::of(version)` read, on any
// thread; throws the same errors.
TabularDataset visualizationDataset(const StoredDatasetRows& stored);

// Accepted and not the citation-records snapshot, which is never charted.
bool isVisualizable(const DatasetVersionEntity& version);

// The stored specification. Throws JSONReadError for data that do not decode, ObjectStoreError.
VisualizationSpec decodedSpecification(const VisualizationSpecEntity& visualization);

// Keeps every saved visualization bound to the dataset version its specification names: each save
// re-checks against the store that the version exists, belongs to the owning project, loads with
// its hash proven, has the columns the specification reads and still has the specification's hash.
//
// Runs on the main thread with the window's context. The operations insert or change entities and
// never save: the caller saves after a call that returned, and that one save writes the whole
// operation in one transaction. Every check and the encoding come before the first change, so a
// call that fails leaves the context as it found it.
class VisualizationPersistence {
public:
    VisualizationPersistence() = delete;

    // A new saved visualization of the specification for the project, inserted into the context.
    // Throws VisualizationPersistenceError, the load's errors, VisualizationSpecError,
    // JSONWriteError and ObjectStoreError.
    static std::shared_ptr<VisualizationSpecEntity> saveNew(const VisualizationSpec& specification,
                                                            const std::shared_ptr<ResearchProject>& project,
                                                            StoreContext& context);

    // Rewrites the saved visualization with the specification, checked against the visualization's
    // own project; its id, creation time and project stay. Throws as saveNew.
    static void update(VisualizationSpecEntity& visualization, const VisualizationSpec& specification,
                       StoreContext& context);

    // A new saved visualization of the same specification under the title, taken as given, for the
    // visualization's project. Throws as saveNew and as decodedSpecification.
    static std::shared_ptr<VisualizationSpecEntity> duplicate(const VisualizationSpecEntity& visualization,
                                                              const QString& title, StoreContext& context);

    // Retitles the saved visualization with the title trimmed of white space and line breaks; a
    // title of nothing else changes nothing. Throws as update and as decodedSpecification.
    static void rename(VisualizationSpecEntity& visualization, const QString& title, StoreContext& context);

    // True when the saved visualization is not bound to this version with its current content
    // hash, or cannot be decoded. Reads no rows; acceptance and projects play no part.
    static bool isStale(const VisualizationSpecEntity& visualization, const DatasetVersionEntity& version);
    // The same of a specification already decoded.
    static bool isStale(const VisualizationSpec& specification, const DatasetVersionEntity& version);

    // One line naming the template, the mappings, the dataset version and its content hash.
    static QString summary(const VisualizationSpecEntity& visualization);

    // The accepted versions among the candidates of the reference's dataset (two versions without
    // a dataset count as the same one), by version number; equal numbers keep the candidates' order.
    static std::vector<std::shared_ptr<DatasetVersionEntity>>
    availableVersions(const DatasetVersionEntity& reference,
                      const std::vector<std::shared_ptr<DatasetVersionEntity>>& candidates);
};

} // namespace quillbrae
