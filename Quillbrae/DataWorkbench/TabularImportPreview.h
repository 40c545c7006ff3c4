#pragma once

#include "DataWorkbench/TabularImportFormat.h"
#include "DataWorkbench/TabularPreviewTable.h"

#include "Tabular/TabularDataset.h"

#include <QByteArray>
#include <QString>

namespace quillbrae {

// One prepared import that nothing has stored yet: the whole parsed dataset with its three
// canonical encodings, made once off the main thread so that acceptance need not make them there
// again, and the bounded table the user reviews. The encodings are made from `dataset`;
// acceptance checks that this still holds before it stores them.
struct TabularImportPreview {
    // The file's name without its extension; the dataset's name once accepted.
    QString name;
    TabularImportFormat format = TabularImportFormat::csv;
    TabularDataset dataset;
    // The file's name with its extension.
    QString sourceName;
    // SHA-256 of the dataset's canonical bytes, 64 lower-case hexadecimal characters.
    QString contentHash;
    // The dataset's rows as the analysis service reads them (TabularDataset::talvikRowsJSON).
    QByteArray recordsData;
    // The dataset's canonical schema bytes.
    QByteArray schemaData;
    TabularPreviewTable table;
};

} // namespace quillbrae
