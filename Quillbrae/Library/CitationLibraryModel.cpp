/*
 * Keeps the rows for one library mode over a live query of all documents and a live query of
 * projects sorted by name. A store change, or a view coming back after missing one, runs
 * `takeDocuments`, which keeps the mode's documents and drops cached per-row keys. Then `sortRows`
 * builds collation keys for the sort column, in place or on a pool thread when many are missing,
 * and sorts row indexes, and `filterRows` applies the trimmed, case-folded search to fill the
 * shown rows. The review and citation selections are id sets resolved against the shown rows.
 * Decisions, project additions and exports write through the environment, and a store failure
 * becomes the error message views show.
 */
#include "Library/CitationLibraryModel.h"

#include "Foundation/FailureDescription.h"
#include "Foundation/OffMainThread.h"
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

// So many keys are made in well under a millisecond; more go to a pool thread.
constexpr std::size_t kSortKeysMadeInPlace = 64;

// The library compares texts as people read them: by the language's rules, letter case ignored.
// The texts are folded as well, since a collator of the C locale compares code points whatever
// case sensitivity it is given.
QCollatorSortKey readingKey(const QCollator& collator, const QString& text)
{
    // Folding first means "Émile" and "émile" get equal keys even under the C locale.
    return collator.sortKey(text.toCaseFolded());
}

// The citation and source columns fall back to the title.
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

// Repeated documents add one id, since the result is a set.
QSet<QUuid> idsOf(const CitationLibraryModel::Documents& documents)
{
    QSet<QUuid> ids;
    for (const auto& document : documents)
        ids.insert(document->id());
    return ids;
}

// Keeps the shown order and drops any selected id that is filtered out, so actions only touch rows
// the user can see.
CitationLibraryModel::Documents selectedAmong(const CitationLibraryModel::Documents& shown, const QSet<QUuid>& ids)
{
    CitationLibraryModel::Documents selected;
    std::ranges::copy_if(shown, std::back_inserter(selected),
                         [&](const auto& document) { return ids.contains(document->id()); });
    return selected;
}

} // namespace

// The exports case breaks out so every mode, including exports, reaches a return.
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

// Uses the environment's shared document query when it has one, otherwise starts a query of its
// own.
CitationLibraryModel::CitationLibraryModel(LibraryMode mode, CitationLibraryEnvironment environment, QObject* parent)
    : QObject(parent), mode_(mode), environment_(std::move(environment)),
      documents_(environment_.documents
                     ? environment_.documents
                     : CitationLibraryEnvironment::allDocuments(environment_.context, environment_.storeChanges)),
      projects_(environment_.context, environment_.storeChanges,
                [](const ResearchProject& lhs, const ResearchProject& rhs) { return lhs.name() < rhs.name(); })
{
    // Case is ignored twice: by the collator here, and by folding in `readingKey`.
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    connect(documents_.get(), &LiveStoreQueryBase::changed, this, [this] {
        // A library kept hidden reads the documents again when it shows.
        documentsChangedWhileHidden_ = !followsStore_;
        if (documentsChangedWhileHidden_)
            return;
        takeDocuments();
        rowsHaveChanged();
    });
    // Projects affect no rows, so their changes only emit `changed`.
    connect(&projects_, &LiveStoreQueryBase::changed, this, &CitationLibraryModel::changed);
    for (LiveStoreQueryBase* query : std::initializer_list<LiveStoreQueryBase*>{documents_.get(), &projects_})
        connect(query, &LiveStoreQueryBase::failed, this, &CitationLibraryModel::setErrorMessage);
    // The first rows are read here, not when the query first signals.
    takeDocuments();
    projects_.start();
}

CitationLibraryModel::~CitationLibraryModel()
{
    // The list may outlive this model; forgetting it may fetch, and this model takes no part.
    documents_->disconnect(this);
    // Disconnecting first means nothing the shared query does while forgetting this model can
    // reach its slots.
    documents_->forget(this);
}

// The comparator calls every pair equal, so row order is left to `sortRows`.
std::shared_ptr<LiveStoreQuery<DocumentEntity>>
CitationLibraryEnvironment::allDocuments(StoreContext& context, StoreChangeNotifier& storeChanges)
{
    auto documents = std::make_shared<LiveStoreQuery<DocumentEntity>>(
        context, storeChanges, [](const DocumentEntity&, const DocumentEntity&) { return false; });
    documents->start();
    return documents;
}

// The consolidated mode needs an accepted document whose outcome is "copied"; citations and
// exports show every accepted one.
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

// For example, " \n " counts as searching, since only spaces and tabs are trimmed.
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

// Both queries learn whether this model is on screen. On showing again, rows are read once if a
// change was missed; `exchange` clears the flag in the same step.
void CitationLibraryModel::setFollowsStore(bool follows)
{
    followsStore_ = follows;
    for (LiveStoreQueryBase* query : std::initializer_list<LiveStoreQueryBase*>{documents_.get(), &projects_})
        query->setShown(this, follows);
    if (follows && std::exchange(documentsChangedWhileHidden_, false)) {
        takeDocuments();
        rowsHaveChanged();
    }
}

// Row indexes change with the documents, so per-row keys and search texts go, while `keysByText_`
// keeps keys for texts seen before.
void CitationLibraryModel::takeDocuments()
{
    modeDocuments_.clear();
    for (const auto& document : documents_->objects()) {
        if (shows(*document))
            modeDocuments_.push_back(document);
    }
    for (auto& keys : rowKeys_)
        keys.clear();
    searchedTexts_.clear();
    sortRows();
}

// Returns true once the slot's per-row keys match the documents, or when there is nothing to sort;
// false when keys are being made on a pool thread and the rows must wait.
bool CitationLibraryModel::takeRowKeys(std::size_t slot, LibraryColumn column)
{
    std::vector<QCollatorSortKey>& rowKeys = rowKeys_[slot];
    if (!rowKeys.empty() || modeDocuments_.empty())
        return true;
    QHash<QString, QCollatorSortKey>& keys = keysByText_[slot];
    std::vector<QString> texts;
    texts.reserve(modeDocuments_.size());
    // Texts repeat (authors, years); each one's key is made once.
    std::vector<QString> missing;
    for (const auto& document : modeDocuments_) {
        QString text = sortText(*document, column);
        if (!keys.contains(text))
            missing.push_back(text);
        texts.push_back(std::move(text));
    }
    if (missing.size() > kSortKeysMadeInPlace) {
        // Raising `preparation_` marks this request as the latest, so answers to older ones do not
        // sort.
        makeSortKeys(QPointer(this), ++preparation_, slot, collator_.locale(), std::move(missing));
        return false;
    }
    for (const QString& text : missing) {
        if (!keys.contains(text))
            keys.insert(text, readingKey(collator_, text));
    }
    rowKeys.reserve(texts.size());
    for (const QString& text : texts)
        rowKeys.push_back(*keys.constFind(text));
    // Keys of texts no document shows any more are let go once they are as many as those in use.
    if (std::size_t(keys.size()) > 2 * texts.size() + kSortKeysMadeInPlace) {
        QHash<QString, QCollatorSortKey> used;
        used.reserve(qsizetype(texts.size()));
        for (std::size_t row = 0; row < texts.size(); ++row)
            used.insert(texts[row], rowKeys[row]);
        keys = std::move(used);
    }
    return true;
}

void CitationLibraryModel::sortRows()
{
    // With no order chosen, the default order is used.
    const LibrarySortOrder order = sortOrder_.value_or(LibrarySortOrder{});
    const std::size_t slot = sortKeySlot(order.column);
    preparing_ = !takeRowKeys(slot, order.column);
    if (preparing_) {
        // The rows shown stay until the new order is known; the indexes into the documents do not.
        sorted_.clear();
        return;
    }
    const std::vector<QCollatorSortKey>& keys = rowKeys_[slot];
    sorted_.resize(modeDocuments_.size());
    std::iota(sorted_.begin(), sorted_.end(), std::size_t(0));
    // A stable sort keeps documents with equal keys in the query's order; descending flips the
    // comparison, not the keys.
    std::ranges::stable_sort(sorted_, [&](std::size_t lhs, std::size_t rhs) {
        const int compared = keys[lhs].compare(keys[rhs]);
        return order.ascending ? compared < 0 : compared > 0;
    });
    filterRows();
}

// Holds the model weakly, because the page may close while keys are made.
QCoro::Task<> CitationLibraryModel::makeSortKeys(QPointer<CitationLibraryModel> model, int preparation,
                                                 std::size_t slot, QLocale locale, std::vector<QString> texts)
{
    // A collator of its own: one is not to be shared between threads.
    auto make = [locale = std::move(locale), texts = std::move(texts)] {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QHash<QString, QCollatorSortKey> keys;
        keys.reserve(qsizetype(texts.size()));
        for (const QString& text : texts) {
            if (!keys.contains(text))
                keys.insert(text, readingKey(collator, text));
        }
        return keys;
    };
    auto making = offMainThread(std::move(make));
    const QHash<QString, QCollatorSortKey> keys = co_await making;
    if (!model)
        co_return;
    // The keys hold whatever asked for them since; only the latest request sorts the rows.
    model->keysByText_[slot].insert(keys);
    if (preparation != model->preparation_)
        co_return;
    // The rows are sorted again from the start; with the keys now present, `takeRowKeys` normally
    // finishes in place.
    model->sortRows();
    model->rowsHaveChanged();
}

// While keys are prepared, the old shown rows stay.
void CitationLibraryModel::filterRows()
{
    if (preparing_)
        return;
    // Trims exactly as `isSearching` does, so the two agree on what counts as a search.
    QString search = searchText_;
    while (!search.isEmpty() && (search.front() == u' ' || search.front() == u'\t'))
        search.remove(0, 1);
    while (!search.isEmpty() && (search.back() == u' ' || search.back() == u'\t'))
        search.chop(1);

    shown_.clear();
    shown_.reserve(sorted_.size());
    if (search.isEmpty()) {
        for (const std::size_t index : sorted_)
            shown_.push_back(modeDocuments_[index]);
        return;
    }
    takeSearchedTexts();
    const QString folded = search.toCaseFolded();
    for (const std::size_t index : sorted_) {
        const auto& texts = searchedTexts_[index];
        // A row matches when the folded search occurs in any of its four folded texts.
        if (std::ranges::any_of(texts, [&](const QString& text) { return text.contains(folded); }))
            shown_.push_back(modeDocuments_[index]);
    }
}

// Built on the first search after `takeDocuments` and kept while only the search changes, indexed
// like `modeDocuments_`.
void CitationLibraryModel::takeSearchedTexts()
{
    if (!searchedTexts_.empty())
        return;
    searchedTexts_.reserve(modeDocuments_.size());
    // The texts DocumentEntity::matches looks in, folded as its case-insensitive comparison folds
    // each character.
    for (const auto& document : modeDocuments_)
        searchedTexts_.push_back({document->displayTitle().toCaseFolded(), document->authorText().toCaseFolded(),
                                  document->doiText().toCaseFolded(), document->relativePath().toCaseFolded()});
}

void CitationLibraryModel::setSearchText(QString text)
{
    // An unchanged text neither filters nor signals.
    if (text == searchText_)
        return;
    searchText_ = std::move(text);
    filterRows();
    rowsHaveChanged();
}

void CitationLibraryModel::setSortOrder(std::optional<LibrarySortOrder> order)
{
    // The source column cannot be sorted, so that request is ignored; nullopt returns to the
    // default order.
    if (order && order->column == LibraryColumn::source)
        return;
    sortOrder_ = order;
    sortRows();
    rowsHaveChanged();
}

// The consolidated mode shows the copied file's name, or a dash. Elsewhere review status comes
// first, then the enrichment source, with "general-cleanup" shown as "cleanup" and no source as
// "local".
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
    // A separate text for one item, so "1 items" is never shown.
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

// Compares the number of shown rows with the selection's size.
bool CitationLibraryModel::canSelectAll() const
{
    const Documents& shown = filteredDocuments();
    return !shown.empty() && qsizetype(shown.size()) != reviewSelection_.size();
}

void CitationLibraryModel::selectAll()
{
    setReviewSelection(idsOf(filteredDocuments()));
}

// The editor opens only when exactly one shown row is selected.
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

// On a store error the selection and rows are left as they were and only the error shows.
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

// Keeps the name order of the projects query, leaving out archived projects.
std::vector<std::shared_ptr<ResearchProject>> CitationLibraryModel::activeProjects() const
{
    std::vector<std::shared_ptr<ResearchProject>> active;
    std::ranges::copy_if(projects_.objects(), std::back_inserter(active),
                         [](const auto& project) { return !project->archivedAt(); });
    return active;
}

// Needs a mode that offers it, some selection, and at least one project that is not archived.
bool CitationLibraryModel::canAddToProject() const
{
    return offersAddToProject() && !citationSelection_.isEmpty() && !activeProjects().empty();
}

// The selection is cleared only when the add succeeds, so after a failure the user can retry.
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

// The citations are gathered before anything is awaited, so the export holds the rows shown when
// it started, in their shown order, named after the mode.
QCoro::Task<> CitationLibraryModel::exportDocuments(CitationExportFormat format)
{
    std::vector<Citation> citations;
    for (const auto& document : filteredDocuments())
        citations.push_back(document->citation());
    return runExport(QPointer(this), environment_, LibraryModeTexts::title(mode_), format, std::move(citations));
}

// Takes everything by value and holds the model weakly, since the export outlives the call and
// possibly the model.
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

// `rowsChanged` comes first so listeners of `changed` see the new rows.
void CitationLibraryModel::rowsHaveChanged()
{
    emit rowsChanged();
    emit changed();
}

// A new message replaces any earlier one.
void CitationLibraryModel::setErrorMessage(QString text)
{
    errorMessage_ = std::move(text);
    emit changed();
}

void CitationLibraryModel::dismissError()
{
    // No signal when there is no message to clear.
    if (!errorMessage_)
        return;
    errorMessage_.reset();
    emit changed();
}

} // namespace quillbrae
