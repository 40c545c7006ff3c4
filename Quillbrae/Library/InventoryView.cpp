/*
 * Builds the inventory screen around a view model it owns and redraws it whenever the model
 * signals changed. The layout stacks the header, which also hosts the search field, the summary
 * filter bar, the on-device model note, the result summary, the selection bar and a document area
 * that switches between the table, a no-results placeholder and a loading placeholder. showState
 * reads everything from the model: visibility, the summary's symbol and tone, the document area's
 * page, the search text, the failure alert and the five sheets. Sheets are opened and closed only
 * to match the model's flags, and each close is reported back to the model.
 */
#include "Library/InventoryView.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Library/FailureAlert.h"
#include "Library/InventoryHeaderBar.h"
#include "Library/InventorySelectionBar.h"
#include "Library/InventorySummaryBar.h"
#include "Library/InventoryTable.h"
#include "Library/InventoryTexts.h"
#include "Library/SymbolLabel.h"
#include "Resolution/ResolveSheet.h"
#include "Resolution/ReviewEditorView.h"
#include "Resolution/SheetStyle.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

constexpr int kPadding = 16;
constexpr int kRegionSpacing = 12;
constexpr int kNoteSpacing = 8;
constexpr int kSearchWidth = 260;
constexpr int kEditorMinimumSide = 480;
constexpr int kPlaceholderSymbolSize = 44;

} // namespace

// The view model is parented to this widget, and every bar and the table take it by reference, so
// all of them work on one shared state.
InventoryView::InventoryView(std::shared_ptr<BatchEntity> batch, std::function<void()> onOpenReviewQueue,
                             InventoryEnvironment environment, QWidget* parent)
    : QWidget(parent),
      model_(new InventoryViewModel(std::move(batch), std::move(onOpenReviewQueue), std::move(environment), this)),
      header_(new InventoryHeaderBar(*model_, this)), summaryBar_(new InventorySummaryBar(*model_, this)),
      search_(new QLineEdit(this)), note_(makeNote()),
      summary_(new SymbolLabel(SystemSymbol::checkmarkSeal, Tone::green, this)),
      selectionBar_(new InventorySelectionBar(*model_, this)), table_(new InventoryTable(*model_, this)),
      noResults_(makeNoResults()), loading_(makeLoading()), documentArea_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("InventoryView"));
    documentArea_->setObjectName(QStringLiteral("documentArea"));
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setFont(calloutFont(font()));
    summary_->setWordWrap(true);
    // Pages are chosen later by widget, not by index; the order here only makes the table, added
    // first, the starting page.
    documentArea_->addWidget(table_);
    documentArea_->addWidget(noResults_);
    documentArea_->addWidget(loading_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kRegionSpacing);
    layout->addWidget(header_);
    // The search field is not added to this layout: setUpSearchField hands it to the header bar.
    setUpSearchField();
    layout->addWidget(summaryBar_);
    layout->addWidget(note_);
    layout->addWidget(summary_);
    layout->addWidget(selectionBar_);
    layout->addWidget(documentArea_, 1);

    connect(table_, &InventoryTable::menuRequested, this, &InventoryView::showMenu);
    connect(model_, &InventoryViewModel::changed, this, &InventoryView::showState);
    // The standard Find key focuses the search field and selects its text, so typing replaces the
    // current search.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    // Shows the model's initial state at once rather than waiting for its first change.
    showState();
}

void InventoryView::setBatch(std::shared_ptr<BatchEntity> batch)
{
    model_->setBatch(std::move(batch));
}

void InventoryView::setUpSearchField()
{
    search_->setObjectName(QStringLiteral("search"));
    search_->setAccessibleName(tr("Search"));
    search_->setPlaceholderText(tr("Search titles, authors, DOIs"));
    search_->setClearButtonEnabled(true);
    search_->addAction(symbolIcon(SystemSymbol::magnifyingglass, toneColor(Tone::secondary, palette())),
                       QLineEdit::LeadingPosition);
    search_->setFixedWidth(kSearchWidth);
    // Every edit goes straight to the list state; showState writes the list's text back only when
    // it differs, which keeps the two from feeding each other.
    connect(search_, &QLineEdit::textChanged, &model_->list(), &InventoryListState::setSearchText);

    header_->placeSearchField(search_);
}

QWidget* InventoryView::makeNote()
{
    auto* note = new QWidget(this);
    note->setObjectName(QStringLiteral("onDeviceNote"));
    auto* text = new SymbolLabel(SystemSymbol::infoCircle, Tone::secondary, note);
    text->setFont(calloutFont(font()));
    text->setWordWrap(true);
    text->setText(InventoryTexts::onDeviceModelNote());
    auto* close = new QToolButton(note);
    close->setObjectName(QStringLiteral("dismissNote"));
    close->setAutoRaise(true);
    close->setIcon(symbolIcon(SystemSymbol::xmarkCircleFill, toneColor(Tone::secondary, palette())));
    close->setAccessibleName(tr("Dismiss"));
    close->setToolTip(tr("Dismiss"));
    // Dismissing only tells the model; the note hides when showState next reads showsModelNote.
    connect(close, &QToolButton::clicked, this, [this] { model_->dismissModelNote(); });

    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kNoteSpacing);
    layout->addWidget(text, 1);
    layout->addWidget(close, 0, Qt::AlignTop);
    return note;
}

QWidget* InventoryView::makeNoResults()
{
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("noResults"));
    auto* symbol = new QLabel(placeholder);
    symbol->setPixmap(symbolPixmap(SystemSymbol::magnifyingglass, toneColor(Tone::tertiary, palette()),
                                   kPlaceholderSymbolSize, devicePixelRatioF()));
    noResultsTitle_ = new QLabel(placeholder);
    // Plain text, because the title carries the user's own search text.
    noResultsTitle_->setTextFormat(Qt::PlainText);
    noResultsTitle_->setFont(sheetTitleFont(font()));
    auto* hint = new QLabel(tr("Check the spelling or try a new search."), placeholder);
    applyTone(*hint, Tone::secondary);

    auto* layout = new QVBoxLayout(placeholder);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(noResultsTitle_, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return placeholder;
}

void InventoryView::showMenu(const QSet<QUuid>& ids, const QPoint& globalPosition)
{
    // Choices are worked out once, from the targets as the menu opens; while the model is deciding
    // they are all cleared, so Accept, Dismiss, Reinstate and Review show disabled.
    const InventoryViewModel::Documents targets = model_->list().menuTargets(ids);
    InventoryViewModel::DecisionChoices choices = InventoryViewModel::choicesFor(targets);
    if (model_->isDeciding())
        choices = {};
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("documentMenu"));
    // The menu deletes itself once closed, and as each action's connection context it also ends
    // those connections.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const QString& text, bool enabled, std::function<void()> action) {
        QAction* item = menu->addAction(text);
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, menu, std::move(action));
    };
    // Actions run after this call returns, so each holds a guarded pointer and does nothing if the
    // model is gone by then; the targets are copied in, so an action works on the documents the
    // menu opened over even if the selection changes meanwhile.
    QPointer<InventoryViewModel> model(model_);
    add(tr("Accept"), choices.accept, [model, targets] {
        if (model)
            model->acceptDocuments(targets);
    });
    add(tr("Dismiss \u2014 Not a Citation"), choices.dismiss, [model, targets] {
        if (model)
            model->dismissDocuments(targets);
    });
    add(tr("Reinstate"), choices.reinstate, [model, targets] {
        if (model)
            model->reinstateDocuments(targets);
    });
    menu->addSeparator();
    add(tr("Review\u2026"), choices.review, [model, targets] {
        if (model)
            model->openEditor(targets);
    });
    menu->addSeparator();
    // Select All is always offered; Deselect only when something is selected at the moment the
    // menu opens.
    add(tr("Select All"), true, [model] {
        if (model)
            model->list().selectAllVisible();
    });
    add(tr("Deselect"), !model_->list().selection().isEmpty(), [model] {
        if (model)
            model->list().clearSelection();
    });
    menu->popup(globalPosition);
}

QWidget* InventoryView::makeLoading()
{
    auto* placeholder = new QWidget(this);
    placeholder->setObjectName(QStringLiteral("loading"));
    auto* busy = new QProgressBar(placeholder);
    // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(240);
    loadingText_ = new QLabel(placeholder);
    loadingText_->setTextFormat(Qt::PlainText);
    applyTone(*loadingText_, Tone::secondary);
    busy->setAccessibleName(tr("Reading the batch"));

    auto* layout = new QVBoxLayout(placeholder);
    layout->addStretch(1);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(loadingText_, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return placeholder;
}

void InventoryView::showState()
{
    note_->setVisible(model_->showsModelNote());
    // The summary line shows only while the model has one; an absent summary also blanks its text.
    summary_->setVisible(model_->summary().has_value());
    summary_->setText(model_->summary().value_or(QString()));
    // Only a success is green with a seal; a failure reads as a warning.
    switch (model_->summaryTone()) {
    case InventoryViewModel::ResultTone::success:
        summary_->setSymbol(SystemSymbol::checkmarkSeal);
        summary_->setTone(Tone::green);
        break;
    case InventoryViewModel::ResultTone::failure:
        summary_->setSymbol(SystemSymbol::exclamationmarkTriangle);
        summary_->setTone(Tone::orange);
        break;
    case InventoryViewModel::ResultTone::neutral:
        summary_->setSymbol(SystemSymbol::infoCircle);
        summary_->setTone(Tone::secondary);
        break;
    }

    const InventoryListState& list = model_->list();
    // The no-results page needs both an empty result and a non-empty search; an empty batch with
    // no search still shows the empty table.
    const bool noResults = list.visibleDocuments().empty() && !list.searchText().isEmpty();
    if (noResults)
        noResultsTitle_->setText(tr("No Results for \u201c%1\u201d").arg(list.searchText()));
    // Loading wins over both other pages: a search typed while a batch is being read still shows
    // the loading page.
    if (model_->isLoading()) {
        loadingText_->setText(tr("Reading %n documents\u2026", nullptr, model_->loadingCount()));
        documentArea_->setCurrentWidget(loading_);
    } else {
        documentArea_->setCurrentWidget(noResults ? noResults_ : static_cast<QWidget*>(table_));
    }
    // Written back only when different, since setText would emit textChanged and move the cursor
    // on every redraw.
    if (search_->text() != list.searchText())
        search_->setText(list.searchText());

    showAlert();
    showSheets();
}

void InventoryView::showAlert()
{
    if (!model_->errorMessage())
        return;
    // Reached only with an error message; the callback lets the alert clear the error in the
    // model.
    presentFailureAlert(alert_, *model_->errorMessage(), *this, [this] { model_->dismissError(); });
}

void InventoryView::showSheets()
{
    const InventorySheets& sheets = model_->sheets();
    // Each sheet is matched against its model flag on every redraw; the rename, duplicates and
    // consolidation sheets also need sheets to offer them, or they stay closed.
    present(
        editor_, model_->reviewingDocument() != nullptr,
        [this]() -> QDialog* {
            auto* editor = new ReviewEditorView(model_->reviewingDocument(), model_->context(), this);
            editor->setMinimumSize(kEditorMinimumSide, kEditorMinimumSide);
            return editor;
        },
        &InventoryViewModel::editorClosed);
    present(
        resolveSheet_, model_->showRemoteConsent(),
        [this]() -> QDialog* {
            QPointer<InventoryViewModel> model(model_);
            // The resolve action holds a guarded model pointer, so a sheet that outlives the model
            // does nothing when resolving.
            return new ResolveSheet(
                model_->resolutionStages(), model_->list().needsReviewCount(),
                [model] {
                    if (model)
                        model->onResolve();
                },
                this);
        },
        &InventoryViewModel::resolveSheetClosed);
    present(
        renameSheet_, model_->showRenameSheet() && sheets.offersRename(),
        [this, &sheets] { return sheets.makeRenameSheet(model_->renameSheetRequest(), this); },
        &InventoryViewModel::renameSheetClosed);
    present(
        duplicatesSheet_, model_->showDuplicatesSheet() && sheets.offersDuplicates(),
        [this, &sheets] { return sheets.makeDuplicatesSheet(model_->batch(), this); },
        &InventoryViewModel::duplicatesSheetClosed);
    present(
        consolidateSheet_, model_->showConsolidateSheet() && sheets.offersConsolidation(),
        [this, &sheets] { return sheets.makeConsolidateSheet(model_->consolidateSheetRequest(), this); },
        &InventoryViewModel::consolidateSheetClosed);
}

void InventoryView::present(QPointer<QDialog>& slot, bool wanted, const std::function<QDialog*()>& make,
                            SheetClosed closed)
{
    if (!wanted) {
        // The model closed the sheet (a rename that finished, for one).
        if (slot)
            slot->accept();
        return;
    }
    // Already open: repeated redraws while the flag stays set keep the one sheet rather than
    // opening another.
    if (slot)
        return;
    QDialog* sheet = make();
    slot = sheet;
    // Window modal and shown with open rather than exec, so the sheet blocks only this window and
    // showState returns at once.
    sheet->setWindowModality(Qt::WindowModal);
    // Keeps the slot's address, so the handler clears the same slot that present filled.
    QPointer<QDialog>* held = &slot;
    connect(sheet, &QDialog::finished, this, [this, sheet, held, closed] {
        // Forgotten first, so that what the model does on the close cannot close it once more.
        *held = nullptr;
        // Deleted later rather than now, because the sheet is still inside its own finished
        // signal.
        sheet->deleteLater();
        (model_->*closed)();
    });
    sheet->open();
}

} // namespace quillbrae
