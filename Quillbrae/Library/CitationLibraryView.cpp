#include "Library/CitationLibraryView.h"

#include "Foundation/SystemSymbol.h"
#include "Library/FailureAlert.h"
#include "Resolution/ReviewEditorView.h"
#include "Resolution/SheetStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 12;
constexpr int kLineSpacing = 2;
constexpr int kDetailSpacing = 8;
constexpr int kEmptySymbolSize = 40;

enum Page { emptyPage, reviewPage, tablePage };

QFont semibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont monospaced(QFont font)
{
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QString orDash(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("\u2014"));
}

QPushButton* headerButton(const QString& text, SystemSymbol symbol, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setIcon(symbolIcon(symbol, toneColor(Tone::primary, parent->palette())));
    button->setAutoDefault(false);
    return button;
}

QToolButton* menuButton(const QString& text, SystemSymbol symbol, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(symbolIcon(symbol, toneColor(Tone::primary, parent->palette())));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    return button;
}

// The title over the path, the two lines a document is known by in both layouts.
QWidget* titleAndPath(const DocumentEntity& document, QWidget* details, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(kLineSpacing);
    auto* title = plainLabel(document.displayTitle(), semibold(cell->font()), Tone::primary, cell);
    title->setObjectName(QStringLiteral("documentTitle"));
    title->setWordWrap(false);
    layout->addWidget(title);
    layout->addWidget(details);
    return cell;
}

} // namespace

CitationLibraryView::CitationLibraryView(LibraryMode mode, CitationLibraryEnvironment environment, QWidget* parent)
    : QWidget(parent), model_(mode, std::move(environment))
{
    setWindowTitle(LibraryModeTexts::title(mode));
    setAccessibleName(LibraryModeTexts::title(mode));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(tr("Filter by title, author, or DOI"));
    search_->setAccessibleName(tr("Filter by title, author, or DOI"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, &model_, &CitationLibraryModel::setSearchText);
    layout->addWidget(search_);

    pages_ = new QStackedWidget(this);
    pages_->insertWidget(emptyPage, makeEmptyState(pages_));
    pages_->insertWidget(reviewPage, makeReviewPage(pages_));
    pages_->insertWidget(tablePage, makeTablePage(pages_));
    layout->addWidget(pages_, 1);

    connect(&model_, &CitationLibraryModel::rowsChanged, this, &CitationLibraryView::showRows);
    connect(&model_, &CitationLibraryModel::changed, this, &CitationLibraryView::showState);
    showRows();
    showState();
}

QWidget* CitationLibraryView::makeEmptyState(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyState"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    emptySymbol_ = new QLabel(page);
    emptySymbol_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptySymbol_);
    emptyTitle_ = plainLabel(QString(), semibold(sheetTitleFont(font())), Tone::primary, page);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptyTitle_);
    emptyMessage_ = plainLabel(QString(), calloutFont(font()), Tone::secondary, page);
    emptyMessage_->setObjectName(QStringLiteral("emptyMessage"));
    emptyMessage_->setAlignment(Qt::AlignCenter);
    layout->addWidget(emptyMessage_);
    layout->addStretch(1);
    return page;
}

QWidget* CitationLibraryView::makeHeader(QWidget* parent, QLabel*& count)
{
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        plainLabel(LibraryModeTexts::title(model_.mode()), sheetTitleFont(font()), Tone::primary, header));
    layout->addStretch(1);
    count = plainLabel(QString(), font(), Tone::secondary, header);
    count->setObjectName(QStringLiteral("count"));
    count->setWordWrap(false);
    layout->addWidget(count);
    return header;
}

QWidget* CitationLibraryView::makeReviewPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QWidget* header = makeHeader(page, reviewCount_);
    auto* buttons = static_cast<QHBoxLayout*>(header->layout());
    selectAll_ = headerButton(tr("Select All"), SystemSymbol::checklist, "selectAll", header);
    review_ = headerButton(tr("Review"), SystemSymbol::squareAndPencil, "review", header);
    accept_ = headerButton(tr("Accept"), SystemSymbol::checkmarkCircle, "accept", header);
    accept_->setToolTip(tr("Accept the selected documents as citations"));
    dismiss_ = headerButton(tr("Dismiss"), SystemSymbol::minusCircle, "dismiss", header);
    dismiss_->setToolTip(tr("Not citations \u2014 dismissed files never appear in the library or exports"));
    applyTone(*dismiss_, Tone::destructive);
    for (QPushButton* button : {selectAll_, review_, accept_, dismiss_})
        buttons->addWidget(button);
    connect(selectAll_, &QPushButton::clicked, &model_, &CitationLibraryModel::selectAll);
    connect(review_, &QPushButton::clicked, &model_, &CitationLibraryModel::review);
    connect(accept_, &QPushButton::clicked, &model_, &CitationLibraryModel::acceptSelected);
    connect(dismiss_, &QPushButton::clicked, &model_, &CitationLibraryModel::dismissSelected);
    layout->addWidget(header);

    reviewList_ = new QListWidget(page);
    reviewList_->setObjectName(QStringLiteral("reviewList"));
    reviewList_->setAccessibleName(LibraryModeTexts::title(model_.mode()));
    reviewList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(reviewList_, &QListWidget::itemSelectionChanged, this, &CitationLibraryView::reviewSelectionEdited);
    layout->addWidget(reviewList_, 1);
    return page;
}

QWidget* CitationLibraryView::makeTablePage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    QWidget* header = makeHeader(page, tableCount_);
    auto* buttons = static_cast<QHBoxLayout*>(header->layout());
    if (model_.offersAddToProject()) {
        addToProject_ = menuButton(tr("Add to Project"), SystemSymbol::folderBadgePlus, "addToProject", header);
        connect(addToProject_->menu(), &QMenu::aboutToShow, this, &CitationLibraryView::fillProjectMenu);
        buttons->addWidget(addToProject_);
    }
    export_ = menuButton(tr("Export"), SystemSymbol::squareAndArrowUp, "export", header);
    export_->setAutoRaise(true);
    for (const CitationExportFormat format : CitationExportFormat::allCases()) {
        QAction* action = export_->menu()->addAction(QString::fromUtf8(format.displayName()));
        connect(action, &QAction::triggered, this, [this, format] { model_.exportDocuments(format); });
    }
    buttons->addWidget(export_);
    layout->addWidget(header);

    table_ = new QTableWidget(0, kLibraryColumnCount, page);
    table_->setObjectName(QStringLiteral("citationTable"));
    table_->setAccessibleName(LibraryModeTexts::title(model_.mode()));
    table_->setHorizontalHeaderLabels({tr("Citation"), tr("Author"), tr("Year"), tr("Source")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(int(LibraryColumn::citation), QHeaderView::Stretch);
    table_->horizontalHeader()->setSortIndicatorShown(false);
    table_->horizontalHeader()->setSectionsClickable(true);
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const auto column = LibraryColumn(section);
        if (column == LibraryColumn::source)
            return;
        const auto current = model_.sortOrder();
        const bool ascending = !(current && current->column == column && current->ascending);
        model_.setSortOrder(LibrarySortOrder{column, ascending});
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &CitationLibraryView::citationSelectionEdited);
    layout->addWidget(table_, 1);
    return page;
}

void CitationLibraryView::showRows()
{
    const CitationLibraryModel::Documents rows = model_.filteredDocuments();
    shownIDs_.clear();
    for (const auto& document : rows)
        shownIDs_.push_back(document->id());
    if (model_.mode() == LibraryMode::review)
        showReviewRows(rows);
    else
        showTableRows(rows);

    const bool empty = rows.empty();
    pages_->setCurrentIndex(empty ? emptyPage : model_.mode() == LibraryMode::review ? reviewPage : tablePage);
    if (empty && model_.isSearching()) {
        emptySymbol_->setPixmap(symbolPixmap(SystemSymbol::magnifyingglass, toneColor(Tone::secondary, palette()),
                                             kEmptySymbolSize, devicePixelRatioF()));
        emptyTitle_->setText(tr("No Results for \u201c%1\u201d").arg(model_.searchText()));
        emptyMessage_->setText(tr("Check the spelling or try a new search."));
    } else if (empty) {
        emptySymbol_->setPixmap(symbolPixmap(LibraryModeTexts::systemImage(model_.mode()),
                                             toneColor(Tone::secondary, palette()), kEmptySymbolSize,
                                             devicePixelRatioF()));
        emptyTitle_->setText(LibraryModeTexts::title(model_.mode()));
        emptyMessage_->setText(LibraryModeTexts::emptyMessage(model_.mode()));
    }
    const QString count = CitationLibraryModel::countText(int(rows.size()));
    for (QLabel* label : {reviewCount_, tableCount_})
        if (label)
            label->setText(count);
}

void CitationLibraryView::showReviewRows(const CitationLibraryModel::Documents& rows)
{
    const QSignalBlocker blocked(reviewList_);
    reviewList_->clear();
    const QFont caption = captionFont(font());
    for (const auto& document : rows) {
        auto* item = new QListWidgetItem(reviewList_);
        item->setData(Qt::UserRole, document->id());
        item->setData(Qt::AccessibleTextRole, document->displayTitle());

        auto* details = new QWidget;
        auto* line = new QHBoxLayout(details);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kDetailSpacing);
        if (document->extractedDOI())
            line->addWidget(plainLabel(*document->extractedDOI(), monospaced(caption), Tone::tertiary, details));
        for (const QString& text : {orDash(document->extractedAuthor()), orDash(document->extractedYear()),
                                    model_.sourceLabel(*document), document->relativePath()}) {
            auto* label = plainLabel(text, caption, Tone::tertiary, details);
            label->setWordWrap(false);
            line->addWidget(label);
        }
        line->addStretch(1);
        QWidget* row = titleAndPath(*document, details, nullptr);
        item->setSizeHint(row->sizeHint());
        reviewList_->setItemWidget(item, row);
    }
}

void CitationLibraryView::showTableRows(const CitationLibraryModel::Documents& rows)
{
    const QSignalBlocker blocked(table_);
    table_->clearContents();
    table_->setRowCount(int(rows.size()));
    const QFont caption = captionFont(font());
    const QBrush secondary(toneColor(Tone::secondary, palette()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const DocumentEntity& document = *rows[std::size_t(row)];
        // The cell widget draws the title and path; the item carries the title for the accessibility
        // tools only, since its own text would show through a selected row.
        auto* citation = new QTableWidgetItem;
        citation->setData(Qt::AccessibleTextRole, document.displayTitle());
        citation->setData(Qt::UserRole, document.id());
        table_->setItem(row, int(LibraryColumn::citation), citation);
        auto* path = plainLabel(document.relativePath(), caption, Tone::tertiary, nullptr);
        path->setWordWrap(false);
        table_->setCellWidget(row, int(LibraryColumn::citation), titleAndPath(document, path, nullptr));

        auto* author = new QTableWidgetItem(orDash(document.extractedAuthor()));
        author->setForeground(secondary);
        table_->setItem(row, int(LibraryColumn::author), author);
        auto* year = new QTableWidgetItem(orDash(document.extractedYear()));
        year->setForeground(secondary);
        table_->setItem(row, int(LibraryColumn::year), year);
        auto* source = new QTableWidgetItem(model_.sourceLabel(document));
        source->setFont(caption);
        source->setForeground(secondary);
        table_->setItem(row, int(LibraryColumn::source), source);
    }
    table_->resizeRowsToContents();
    const auto order = model_.sortOrder();
    table_->horizontalHeader()->setSortIndicatorShown(order.has_value());
    if (order)
        table_->horizontalHeader()->setSortIndicator(int(order->column),
                                                     order->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CitationLibraryView::showState()
{
    if (model_.mode() == LibraryMode::review) {
        const auto selected = model_.selectedReviewDocuments();
        selectAll_->setEnabled(model_.canSelectAll());
        review_->setEnabled(selected.size() == 1);
        accept_->setEnabled(!selected.empty());
        dismiss_->setEnabled(!selected.empty());
    } else if (addToProject_) {
        addToProject_->setEnabled(model_.canAddToProject());
    }
    showSelections();
    showEditor();
    showAlert();
}

void CitationLibraryView::showSelections()
{
    if (model_.mode() == LibraryMode::review) {
        const QSignalBlocker blocked(reviewList_);
        for (int row = 0; row < reviewList_->count(); ++row) {
            QListWidgetItem* item = reviewList_->item(row);
            item->setSelected(model_.reviewSelection().contains(item->data(Qt::UserRole).toUuid()));
        }
        return;
    }
    const QSignalBlocker blocked(table_);
    const QSet<QUuid>& selection = model_.citationSelection();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const bool selected = selection.contains(shownIDs_.value(row));
        for (int column = 0; column < kLibraryColumnCount; ++column)
            if (QTableWidgetItem* item = table_->item(row, column))
                item->setSelected(selected);
    }
}

// Identifiers selected among rows that are not shown stay selected: the user left them so, and
// the actions only ever take the shown ones.
void CitationLibraryView::reviewSelectionEdited()
{
    QSet<QUuid> selection = model_.reviewSelection();
    for (int row = 0; row < reviewList_->count(); ++row) {
        QListWidgetItem* item = reviewList_->item(row);
        const QUuid id = item->data(Qt::UserRole).toUuid();
        if (item->isSelected())
            selection.insert(id);
        else
            selection.remove(id);
    }
    model_.setReviewSelection(std::move(selection));
}

void CitationLibraryView::citationSelectionEdited()
{
    QSet<QUuid> selection = model_.citationSelection();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QUuid id = shownIDs_.value(row);
        if (table_->item(row, int(LibraryColumn::citation))->isSelected())
            selection.insert(id);
        else
            selection.remove(id);
    }
    model_.setCitationSelection(std::move(selection));
}

void CitationLibraryView::showEditor()
{
    if (!model_.reviewingDocument() || editor_)
        return;
    auto* editor = new ReviewEditorView(model_.reviewingDocument(), model_.context(), this);
    editor_ = editor;
    connect(editor, &QDialog::finished, this, [this, editor] {
        editor_ = nullptr;
        editor->deleteLater();
        model_.editorClosed();
    });
    editor->open();
}

void CitationLibraryView::showAlert()
{
    if (!model_.errorMessage())
        return;
    presentFailureAlert(alert_, *model_.errorMessage(), *this, [this] { model_.dismissError(); });
}

void CitationLibraryView::fillProjectMenu()
{
    QMenu* menu = addToProject_->menu();
    menu->clear();
    for (const auto& project : model_.activeProjects()) {
        QAction* action = menu->addAction(project->name());
        connect(action, &QAction::triggered, this, [this, project] { model_.addSelectedToProject(*project); });
    }
}

} // namespace quillbrae
