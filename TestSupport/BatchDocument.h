#pragma once

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"

#include <QString>

#include <memory>

namespace quillbrae::testing {

// A document of the batch at the path, as a scan finds a small PDF; not inserted into any context.
inline std::shared_ptr<DocumentEntity> documentInBatch(const std::shared_ptr<BatchEntity>& batch, const QString& path)
{
    auto document = std::make_shared<DocumentEntity>(path, "com.adobe.pdf", "pdf", 10, QString(64, 'f'), 0);
    document->setBatch(batch);
    return document;
}

} // namespace quillbrae::testing
