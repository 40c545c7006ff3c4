/*
 * Gathers what file work on a batch needs from its documents: the accepted ones, an index of
 * documents by id, and stored optional text turned into a year number or a std::string, where a
 * missing value gives none.
 */
#include "LibraryFiles/BatchFileWork.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/StoredEntityUUID.h"

#include "Platform/NumberText.h"

namespace quillbrae::BatchFileWork {

std::vector<std::shared_ptr<DocumentEntity>> acceptedDocuments(const BatchEntity& batch)
{
    std::vector<std::shared_ptr<DocumentEntity>> accepted = batch.documents();
    // Removes the others in place, so the accepted documents keep the batch's order.
    std::erase_if(accepted, [](const auto& document) { return !document->isAccepted(); });
    return accepted;
}

DocumentsByID documentsByID(const BatchEntity& batch)
{
    return documentsByID(batch.documents());
}

DocumentsByID documentsByID(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    DocumentsByID byID;
    // try_emplace leaves an existing entry alone, so a later document whose id was already seen is
    // dropped.
    for (const auto& document : documents)
        byID.try_emplace(uuidOf(document->id()), document);
    return byID;
}

std::optional<std::int64_t> yearValue(const DocumentEntity& document)
{
    return yearValue(document.extractedYear());
}

std::optional<std::int64_t> yearValue(const std::optional<QString>& year)
{
    return year ? readDecimalInteger(year->toStdString()) : std::nullopt;
}

std::optional<std::string> stdText(const std::optional<QString>& value)
{
    return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
}

} // namespace quillbrae::BatchFileWork
