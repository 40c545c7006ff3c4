/*
 * Decides which documents make up a project's citation scope and turns them into input for the
 * shared citation analysis. Memberships link documents to projects, and addAcceptedDocuments,
 * memberships and removeDocument read or change them through the context. acceptedDocuments joins
 * the memberships with every stored document. analysisInput maps each document to a
 * CitationAnalysisInput, and citationScope hands the whole list to the record builder. isStale
 * runs that same pipeline again and compares only the resulting hash.
 */
#include "ResearchEntities/ProjectCitationScope.h"

#include "Foundation/StoredEntityUUID.h"
#include "Store/StoreContext.h"

#include "Platform/NumberText.h"
#include "Platform/Text.h"
#include "Platform/UUID.h"

#include <QDateTime>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillbrae {
namespace {

// Keeps the difference between an absent text and an empty one: only an absent value becomes
// nullopt.
std::optional<std::string> text(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    return value->toStdString();
}

std::vector<std::string> authorsOf(const std::optional<QString>& authorText)
{
    std::vector<std::string> authors;
    if (!authorText)
        return authors;
    const std::string joined = authorText->toStdString();
    std::string_view rest = joined;
    // Each pass takes the text up to the next ';'. For example, " Ada\t;Bo ; " gives the pieces "
    // Ada\t", "Bo " and " ", which become "Ada", "Bo" and "". A trailing ';' adds nothing, because
    // the loop stops once nothing is left.
    while (!rest.empty()) {
        const std::size_t separator = rest.find(';');
        const std::string_view piece = rest.substr(0, separator);
        // A piece of only spaces is a listed author without a name and stays; nothing between two
        // separators is no author at all.
        if (!piece.empty())
            authors.push_back(trimmedWhitespace(piece));
        if (separator == std::string_view::npos)
            break;
        rest.remove_prefix(separator + 1);
    }
    return authors;
}

std::map<std::string, std::string> identifiersOf(const DocumentEntity& document)
{
    std::map<std::string, std::string> identifiers;
    // The accessors return references, so the table holds pointers to the document's own
    // optionals. The std::map sorts by key, so the order of this table does not matter.
    const std::pair<const char*, const std::optional<QString>*> pairs[] = {
        {"doi", &document.extractedDOI()},
        {"arxiv", &document.extractedArxiv()},
        {"pmid", &document.extractedPMID()},
        {"isbn", &document.extractedISBN()},
    };
    for (const auto& [key, value] : pairs) {
        // Only a present, non-empty text counts as an identifier; a single space still counts.
        if (*value && !(*value)->isEmpty())
            identifiers.emplace(key, (*value)->toStdString());
    }
    return identifiers;
}

std::set<QUuid> memberDocumentIDs(const ResearchProject& project, StoreContext& context)
{
    // A set, so a document linked by several memberships appears once.
    std::set<QUuid> ids;
    for (const auto& membership : memberships(project, context))
        ids.insert(membership->documentID());
    return ids;
}

} // namespace

int addAcceptedDocuments(const std::vector<std::shared_ptr<DocumentEntity>>& documents, ResearchProject& project,
                         StoreContext& context)
{
    std::set<QUuid> members = memberDocumentIDs(project, context);
    int added = 0;
    for (const auto& document : documents) {
        // The condition short-circuits, so a document that is not accepted is never added to the
        // set. A document that is already a member, or was given earlier in this call, fails
        // insert().second and is skipped. For example, {accepted, accepted, second} links 2.
        if (!document->isAccepted() || !members.insert(document->id()).second)
            continue;
        context.insert(std::make_shared<ProjectDocumentMembership>(project.id(), document->id()));
        ++added;
    }
    // With nothing added, the project keeps its date and nothing is saved.
    if (added > 0) {
        project.setUpdatedAt(QDateTime::currentDateTimeUtc());
        context.save();
    }
    return added;
}

std::vector<std::shared_ptr<DocumentEntity>> acceptedDocuments(const ResearchProject& project, StoreContext& context)
{
    const std::set<QUuid> members = memberDocumentIDs(project, context);
    // Every stored document is fetched and then filtered, so the result keeps store order and
    // ignores membership order.
    std::vector<std::shared_ptr<DocumentEntity>> scope = context.fetchAll<DocumentEntity>();
    std::erase_if(scope,
                  [&](const auto& document) { return !members.contains(document->id()) || !document->isAccepted(); });
    return scope;
}

std::vector<std::shared_ptr<ProjectDocumentMembership>> memberships(const ResearchProject& project,
                                                                    StoreContext& context)
{
    // Every membership in the store is fetched; only those whose project id matches are kept.
    std::vector<std::shared_ptr<ProjectDocumentMembership>> linked = context.fetchAll<ProjectDocumentMembership>();
    std::erase_if(linked, [&](const auto& membership) { return membership->projectID() != project.id(); });
    return linked;
}

void removeDocument(const QUuid& documentID, ResearchProject& project, StoreContext& context)
{
    for (const auto& membership : memberships(project, context)) {
        // Every matching membership is removed, duplicates included.
        if (membership->documentID() == documentID)
            context.remove(membership);
    }
    // The date is set and the context saved even when nothing was removed.
    project.setUpdatedAt(QDateTime::currentDateTimeUtc());
    context.save();
}

CitationAnalysisInput analysisInput(const DocumentEntity& document)
{
    const QString& sha256 = document.sha256();
    // The title goes in untrimmed and becomes "" when absent. An empty sha256 is still passed as
    // the duplicate hash but gives no duplicate group.
    return CitationAnalysisInput(
        uuidOf(document.id()), document.extractedTitle().value_or(QString()).toStdString(),
        authorsOf(document.extractedAuthor()),
        document.extractedYear() ? readDecimalInteger(document.extractedYear()->toStdString()) : std::nullopt,
        text(document.extractedContainer()), text(document.extractedPublisher()), document.contentType().toStdString(),
        document.category().toStdString(), document.byteCount(), identifiersOf(document),
        text(document.enrichmentSource()), document.isVerified(), sha256.toStdString(),
        sha256.isEmpty() ? std::nullopt : std::optional(sha256.toStdString()), document.isAccepted());
}

CitationAnalysisScope citationScope(const ResearchProject& project, StoreContext& context)
{
    std::vector<CitationAnalysisInput> inputs;
    for (const auto& document : acceptedDocuments(project, context))
        inputs.push_back(analysisInput(*document));
    // The builder returns the records with their JSON and hash; see the header for how the hash
    // behaves.
    return CitationAnalysisRecordBuilder::build(inputs);
}

bool isStale(const DatasetVersionEntity& version, const ResearchProject& project, StoreContext& context)
{
    // The scope is rebuilt from the context each time, including unsaved edits to objects it
    // already holds.
    return QString::fromStdString(citationScope(project, context).scopeHash) != version.scopeHash();
}

} // namespace quillbrae
