#pragma once

#include "Citation/CitationExportFormat.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/LiveStoreQuery.h"
#include "Foundation/SystemSymbol.h"
#include "Library/ExportFile.h"
#include "ResearchEntities/ResearchProject.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrae {

class StoreChangeNotifier;
class StoreContext;

// Which documents of all batches the library shows.
enum class LibraryMode { citations, review, consolidated, exports };

// The title, symbol and empty-state text of each mode.
class LibraryModeTexts {
    Q_DECLARE_TR_FUNCTIONS(LibraryModeTexts)

public:
    static QString title(LibraryMode mode);
    static SystemSymbol systemImage(LibraryMode mode);
    static QString emptyMessage(LibraryMode mode);
};

// The columns of the library's table, in their order.
enum class LibraryColumn { citation, author, year, source };
inline constexpr int kLibraryColumnCount = 4;

// The column the user sorted the table by, and which way.
struct LibrarySortOrder {
    LibraryColumn column = LibraryColumn::citation;
    bool ascending = true;

    friend bool operator==(const LibrarySortOrder&, const LibrarySortOrder&) = default;
};

// What the window that hosts the library provides: its store context (the library saves through
// it), the store's change signal (its lists follow every save, whoever made it), and the export's
// save panel. The context and the notifier must outlive the library.
struct CitationLibraryEnvironment {
    StoreContext& context;
    StoreChangeNotifier& storeChanges;
    // Run application-modally, suggesting `suggestedName` for a file in `format`; asks before the
    // user picks a file that exists. The chosen path, or nothing when the user cancelled.
    ExportDestinationChooser chooseExportDestination;
    // Every stored document, shared by the library's modes so that opening one reads nothing from
    // the store; a library given none reads its own.
    std::shared_ptr<LiveStoreQuery<DocumentEntity>> documents = nullptr;

    // The list of every stored document, read once and following the store.
    static std::shared_ptr<LiveStoreQuery<DocumentEntity>> allDocuments(StoreContext& context,
                                                                        StoreChangeNotifier& storeChanges);
};

// The state and logic of the citation library in one mode, without a widget: the documents of
// every batch that the mode shows (a live list that follows the store), the search, the sort, the
// two selections, the document open in the editor, the single error alert, and the actions: accept
// and dismiss from the review queue, add to a project, export what is shown. Selections are kept
// as the user left them when documents leave the list; every action takes only the selected
// documents that are shown. Main thread only.
//
// The rows are worked out when something they depend on changes (the documents, the search, the
// sort, a decision) rather than on every use, and what a column sorts by is folded into a sort key
// once per text, so that ten thousand documents still filter by keystroke within a frame and a
// save makes only the keys of the texts it changed. The keys of many new texts, as when the
// library first reads its documents, are made on a pool thread: the rows are being prepared
// meanwhile, and the window keeps turning.
class CitationLibraryModel : public QObject {
    Q_OBJECT

public:
    using Documents = std::vector<std::shared_ptr<DocumentEntity>>;

    CitationLibraryModel(LibraryMode mode, CitationLibraryEnvironment environment, QObject* parent = nullptr);
    ~CitationLibraryModel() override;

    LibraryMode mode() const { return mode_; }
    StoreContext& context() const { return environment_.context; }

    // The documents the mode shows, under the search, in the chosen order or else by display title.
    // While the rows are prepared, those of the last time they were ready.
    const Documents& filteredDocuments() const { return shown_; }
    // The rows wait for the sort keys of new texts; rowsChanged() follows when they are ready.
    bool isPreparingRows() const { return preparing_; }
    // Stops following the store while nothing shows the library, and catches up when it shows
    // again: a library kept hidden costs a save nothing.
    void setFollowsStore(bool follows);
    // The search text without spaces and tabs at its ends is not empty.
    bool isSearching() const;
    const QString& searchText() const { return searchText_; }
    void setSearchText(QString text);
    const std::optional<LibrarySortOrder>& sortOrder() const { return sortOrder_; }
    // Clicking a sortable column's header; the source column does not sort.
    void setSortOrder(std::optional<LibrarySortOrder> order);

    // "cleanup", "crossref", "local", ...: where the document's fields came from, or in the
    // consolidated library the name of its copy.
    QString sourceLabel(const DocumentEntity& document) const;
    // "1 item", "2 items".
    static QString countText(int count);

    // The review queue.
    const QSet<QUuid>& reviewSelection() const { return reviewSelection_; }
    void setReviewSelection(QSet<QUuid> ids);
    Documents selectedReviewDocuments() const;
    bool canSelectAll() const;
    void selectAll();
    bool canReview() const { return selectedReviewDocuments().size() == 1; }
    void review();
    const std::shared_ptr<DocumentEntity>& reviewingDocument() const { return reviewingDocument_; }
    void editorClosed();
    void acceptSelected();
    void dismissSelected();

    // The table.
    const QSet<QUuid>& citationSelection() const { return citationSelection_; }
    void setCitationSelection(QSet<QUuid> ids);
    Documents selectedCitations() const;
    // Projects not archived, by name.
    std::vector<std::shared_ptr<ResearchProject>> activeProjects() const;
    bool offersAddToProject() const { return mode_ == LibraryMode::citations; }
    bool canAddToProject() const;
    void addSelectedToProject(ResearchProject& project);
    // Writes every shown row, in the shown order, to a file the user picks.
    QCoro::Task<> exportDocuments(CitationExportFormat format);

    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void dismissError();

signals:
    // Anything the library shows changed: the documents, the projects or the view's state.
    void changed();
    // The rows may have changed: the documents were read again, or the search or sort changed.
    // Always followed by changed().
    void rowsChanged();

private:
    static QCoro::Task<> makeSortKeys(QPointer<CitationLibraryModel> model, int preparation, std::size_t slot,
                                      QLocale locale, std::vector<QString> texts);
    static QCoro::Task<> runExport(QPointer<CitationLibraryModel> model, CitationLibraryEnvironment environment,
                                   QString suggestedName, CitationExportFormat format, std::vector<Citation> citations);
    bool shows(const DocumentEntity& document) const;
    // The documents were read again or changed: the mode's documents, then the rows.
    void takeDocuments();
    // The mode's documents in the sort order, then the rows; unless the keys are being made.
    void sortRows();
    // Makes the documents' keys of the column from those known, or hands the texts of many new
    // ones to a pool thread and returns false.
    bool takeRowKeys(std::size_t slot, LibraryColumn column);
    // The sorted documents under the search.
    void filterRows();
    // Folds the texts the search looks in, once for the documents taken.
    void takeSearchedTexts();
    void rowsHaveChanged();
    void setErrorMessage(QString text);
    // Runs a decision that saves; on success the decided documents leave the selection.
    void decide(const Documents& documents, const std::function<void()>& save);

    LibraryMode mode_;
    CitationLibraryEnvironment environment_;
    std::shared_ptr<LiveStoreQuery<DocumentEntity>> documents_;
    LiveStoreQuery<ResearchProject> projects_;
    std::optional<QString> errorMessage_;
    QSet<QUuid> reviewSelection_;
    std::shared_ptr<DocumentEntity> reviewingDocument_;
    QSet<QUuid> citationSelection_;
    QString searchText_;
    std::optional<LibrarySortOrder> sortOrder_;

    QCollator collator_;
    // The documents the mode shows, in the store's order.
    Documents modeDocuments_;
    // Per sortable column, the sort key of each text the column showed, kept across readings of
    // the documents; and the key of each of the mode's documents, made when first sorted by.
    std::array<QHash<QString, QCollatorSortKey>, 3> keysByText_;
    std::array<std::vector<QCollatorSortKey>, 3> rowKeys_;
    bool preparing_ = false;
    bool followsStore_ = true;
    bool documentsChangedWhileHidden_ = false;
    // Counts the keys handed to a pool thread, so that only the latest sorts the rows.
    int preparation_ = 0;
    // Per mode document, the texts a search looks in, folded as a case-insensitive search folds
    // them: made at the first search after the documents were taken, so that each keystroke only
    // looks for the folded search in them.
    std::vector<std::array<QString, 4>> searchedTexts_;
    // Indexes of the mode's documents in the sort order.
    std::vector<std::size_t> sorted_;
    Documents shown_;
};

} // namespace quillbrae
