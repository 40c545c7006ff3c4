#include "Library/CitationLibraryModel.h"

#include "Foundation/FailureDescription.h"
#include "Library/ExportFile.h"
#include "ResearchEntities/ProjectCitationScope.h"
#include "Resolution/ReviewCoordinator.h"
#include "Store/ObjectStoreError.h"

#include "Citation/Citation.h"
#include "Platform/SystemFileOperations.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace quillbrae {
namespace {

// The library compares texts as people read them: by the language's rules, letter case ignored.
// The texts are folded as well, since a collator of the C locale compares code points whatever
// case sensitivity it is given.
QCollatorSortKey readingKey(const QCollator& collator, const QString& text)
{
    return collator.sortKey(text.toCaseFolded());
}

QString sortText(const DocumentEntity& document, LibraryColumn column)
{
    switch (column) {
    case LibraryColumn::author:
        return document.authorText();
    case LibraryColumn::year:
        return document.yearText();
    case LibraryColumn::citation:
    case LibraryColumn::source:
        break;
    }
    return document.displayTitle();
}

// Where a sortable column's keys are kept.
std::size_t sortKeySlot(LibraryColumn column)
{
    switch (column) {
    case LibraryColumn::author:
        return 1;
    case LibraryColumn::year:
        return 2;
    case LibraryColumn::citation:
    case LibraryColumn::source:
        break;
    }
    return 0;
}

QSet<QUuid> idsOf(const CitationLibraryModel::Documents& documents)
{
    QSet<QUuid> ids;
    for (const auto& document : documents)
        ids.insert(document->id());
    return ids;
}

CitationLibraryModel::Documents selectedAmong(const CitationLibraryModel::Documents& shown, const QSet<QUuid>& ids)
{
    CitationLibraryModel::Documents selected;
    std::ranges::copy_if(shown, std::back_inserter(selected),
                         [&](const auto& document) { return ids.contains(document->id()); });
    return selected;
}

} // namespace

QString LibraryModeTexts::title(LibraryMode mode)
{
    switch (mode) {
    case LibraryMode::citations:
        return tr("Citations");
    case LibraryMode::review:
        return tr("Review Queue");
    case LibraryMode::consolidated:
        return tr("Consolidated Library");
    case LibraryMode::exports:
        break;
    }
    return tr("Exports");
}

SystemSymbol LibraryModeTexts::systemImage(LibraryMode mode)
{
    switch (mode) {
    case LibraryMode::citations:
        return SystemSymbol::booksVertical;
    case LibraryMode::review:
        return SystemSymbol::checklist;
    case LibraryMode::consolidated:
        return SystemSymbol::folder;
    case LibraryMode::exports:
        break;
    }
    return SystemSymbol::squareAndArrowUp;
}

QString LibraryModeTexts::emptyMessage(LibraryMode mode)
{
    switch (mode) {
    case LibraryMode::citations:
        return tr("Citations you accept will appear here. Scan a batch, then accept the ones that are real "
                  "citations.");
    case LibraryMode::review:
        return tr("Uncertain citations that need confirmation will collect here.");
    case LibraryMode::consolidated:
        return tr("Documents copied into your library will appear here after you consolidate a batch.");
    case LibraryMode::exports:
        break;
    }
    return tr("Once you have accepted citations, export them as BibTeX, RIS, CSL-JSON, or CSV.");
}

CitationLibraryModel::CitationLibraryModel(LibraryMode mode, CitationLibraryEnvironment environment, QObject* parent)
    : QObject(parent), mode_(mode), environment_(std::move(environment)),
      documents_(environment_.context, environment_.storeChanges,
                 [](const DocumentEntity&, const DocumentEntity&) { return false; }),
      projects_(environment_.context, environment_.storeChanges,
                [](const ResearchProject& lhs, const ResearchProject& rhs) { return lhs.name() < rhs.name(); })
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    connect(&documents_, &LiveStoreQueryBase::changed, this, [this] {
        takeDocuments();
        rowsHaveChanged();
    });
    connect(&projects_, &LiveStoreQueryBase::changed, this, &CitationLibraryModel::changed);
    for (LiveStoreQueryBase* query : std::initializer_list<LiveStoreQueryBase*>{&documents_, &projects_})
        connect(query, &LiveStoreQueryBase::failed, this, &CitationLibraryModel::setErrorMessage);
    documents_.start();
    projects_.start();
}

bool CitationLibraryModel::shows(const DocumentEntity& document) const
{
    switch (mode_) {
    case LibraryMode::review:
        return document.needsReview();
    case LibraryMode::consolidated:
        return document.isAccepted() && document.consolidationOutcome() == QStringLiteral("copied");
    case LibraryMode::citations:
    case LibraryMode::exports:
        break;
    }
    return document.isAccepted();
}

bool CitationLibraryModel::isSearching() const
{
    // Spaces and tabs only: a line break typed into the field is part of the search.
    qsizetype start = 0;
    qsizetype end = searchText_.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(searchText_[start]))
        ++start;
    while (end > start && blank(searchText_[end - 1]))
        --end;
    return end > start;
}

void CitationLibraryModel::takeDocuments()
{
    modeDocuments_.clear();
    for (const auto& document : documents_.objects()) {
        if (shows(*document))
            modeDocuments_.push_back(document);
    }
    for (auto& keys : sortKeys_)
        keys.clear();
    sortRows();
}

void CitationLibraryModel::sortRows()
{
    const LibrarySortOrder order = sortOrder_.value_or(LibrarySortOrder{});
    std::vector<QCollatorSortKey>& keys = sortKeys_[sortKeySlot(order.column)];
    if (keys.empty()) {
        keys.reserve(modeDocuments_.size());
        for (const auto& document : modeDocuments_)
            keys.push_back(readingKey(collator_, sortText(*document, order.column)));
    }
    sorted_.resize(modeDocuments_.size());
    std::iota(sorted_.begin(), sorted_.end(), std::size_t(0));
    std::ranges::stable_sort(sorted_, [&](std::size_t lhs, std::size_t rhs) {
        const int compared = keys[lhs].compare(keys[rhs]);
        return order.ascending ? compared < 0 : compared > 0;
    });
    filterRows();
}

void CitationLibraryModel::filterRows()
{
    QString search = searchText_;
    while (!search.isEmpty() && (search.front() == u' ' || search.front() == u'\t'))
        search.remove(0, 1);
    while (!search.isEmpty() && (search.back() == u' ' || search.back() == u'\t'))
        search.chop(1);

    shown_.clear();
    shown_.reserve(sorted_.size());
    for (const std::size_t index : sorted_) {
        const auto& document = modeDocuments_[index];
        if (search.isEmpty() || document->matches(search))
            shown_.push_back(document);
    }
}

void CitationLibraryModel::setSearchText(QString text)
{
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    filterRows();
    rowsHaveChanged();
}

void CitationLibraryModel::setSortOrder(std::optional<LibrarySortOrder> order)
{
    if (order && order->column == LibraryColumn::source)
        return;
    sortOrder_ = order;
    sortRows();
    rowsHaveChanged();
}

QString CitationLibraryModel::sourceLabel(const DocumentEntity& document) const
{
    if (mode_ == LibraryMode::consolidated)
        return document.consolidatedFilename().value_or(QStringLiteral("\u2014"));
    if (document.needsReview())
        return tr("needs review");
    if (document.enrichmentSource() == QStringLiteral("general-cleanup"))
        return tr("cleanup");
    return document.enrichmentSource().value_or(tr("local"));
}

QString CitationLibraryModel::countText(int count)
{
    if (count == 1)
        return tr("1 item");
    return tr("%n items", nullptr, count);
}

void CitationLibraryModel::setReviewSelection(QSet<QUuid> ids)
{
    if (ids == reviewSelection_)
        return;
    reviewSelection_ = std::move(ids);
    emit changed();
}

CitationLibraryModel::Documents CitationLibraryModel::selectedReviewDocuments() const
{
    return selectedAmong(filteredDocuments(), reviewSelection_);
}

bool CitationLibraryModel::canSelectAll() const
{
    const Documents& shown = filteredDocuments();
    return !shown.empty() && qsizetype(shown.size()) != reviewSelection_.size();
}

void CitationLibraryModel::selectAll()
{
    setReviewSelection(idsOf(filteredDocuments()));
}

void CitationLibraryModel::review()
{
    const Documents selected = selectedReviewDocuments();
    if (selected.size() != 1)
        return;
    reviewingDocument_ = selected.front();
    emit changed();
}

void CitationLibraryModel::editorClosed()
{
    if (!reviewingDocument_)
        return;
    reviewingDocument_.reset();
    emit changed();
}

void CitationLibraryModel::decide(const Documents& documents, const std::function<void()>& save)
{
    if (documents.empty())
        return;
    try {
        save();
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
        return;
    }
    reviewSelection_ -= idsOf(documents);
    // The decided documents leave the queue now, not when the store's signal comes round.
    takeDocuments();
    rowsHaveChanged();
}

void CitationLibraryModel::acceptSelected()
{
    const Documents selected = selectedReviewDocuments();
    decide(selected, [&] { ReviewCoordinator::accept(selected, environment_.context); });
}

void CitationLibraryModel::dismissSelected()
{
    const Documents selected = selectedReviewDocuments();
    decide(selected, [&] { ReviewCoordinator::setExcluded(selected, true, environment_.context); });
}

void CitationLibraryModel::setCitationSelection(QSet<QUuid> ids)
{
    if (ids == citationSelection_)
        return;
    citationSelection_ = std::move(ids);
    emit changed();
}

CitationLibraryModel::Documents CitationLibraryModel::selectedCitations() const
{
    return selectedAmong(filteredDocuments(), citationSelection_);
}

std::vector<std::shared_ptr<ResearchProject>> CitationLibraryModel::activeProjects() const
{
    std::vector<std::shared_ptr<ResearchProject>> active;
    std::ranges::copy_if(projects_.objects(), std::back_inserter(active),
                         [](const auto& project) { return !project->archivedAt(); });
    return active;
}

bool CitationLibraryModel::canAddToProject() const
{
    return offersAddToProject() && !citationSelection_.isEmpty() && !activeProjects().empty();
}

void CitationLibraryModel::addSelectedToProject(ResearchProject& project)
{
    try {
        addAcceptedDocuments(selectedCitations(), project, environment_.context);
    } catch (const ObjectStoreError& error) {
        setErrorMessage(localizedDescription(error));
        return;
    }
    setCitationSelection({});
}

QCoro::Task<> CitationLibraryModel::exportDocuments(CitationExportFormat format)
{
    std::vector<Citation> citations;
    for (const auto& document : filteredDocuments())
        citations.push_back(document->citation());
    return runExport(QPointer(this), environment_, LibraryModeTexts::title(mode_), format, std::move(citations));
}

QCoro::Task<> CitationLibraryModel::runExport(QPointer<CitationLibraryModel> model,
                                              CitationLibraryEnvironment environment, QString suggestedName,
                                              CitationExportFormat format, std::vector<Citation> citations)
{
    const CitationExportOutcome outcome =
        co_await exportCitations(environment.chooseExportDestination, std::move(suggestedName), format,
                                 std::move(citations), std::make_shared<SystemFileOperations>());
    // A successful export shows nothing; a failure shows in the library, if it is still there.
    if (model && outcome.errorMessage)
        model->setErrorMessage(*outcome.errorMessage);
}

void CitationLibraryModel::rowsHaveChanged()
{
    emit rowsChanged();
    emit changed();
}

void CitationLibraryModel::setErrorMessage(QString text)
{
    errorMessage_ = std::move(text);
    emit changed();
}

void CitationLibraryModel::dismissError()
{
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

} // namespace quillbrae
