/*
 * Builds and keeps current the review card for one table or figure candidate, with the session
 * holding all editing state that outlives a single refresh. The constructor builds the header,
 * source line, editor and decision row, then listens to the session's change and focus signals and
 * to application-wide focus changes. Each grid field passes its typing to the session as a buffer
 * on textEdited and commits it on editingFinished. The session then stores the edit and emits
 * candidateChanged, which brings the card back through refresh. Refresh rebuilds the grid only
 * when the table's shape changes, so a field being edited survives a refresh. The focused
 * candidate, kept by the session, decides which single card holds the keyboard shortcuts.
 */
#include "DataWorkbench/CandidateReviewCard.h"

#include "DataWorkbench/CandidateReviewSession.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/SystemSymbol.h"
#include "Study/StudyArtifactReviewError.h"
#include "Study/StudyArtifactReviewService.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillbrae {
namespace {

// Marks each field with its cell, so commitField can find its key from the field alone; fieldRow
// turns the -1 of a header back into no row.
const char* const kRowProperty = "quillbraeCandidateRow"; // -1 for a header
const char* const kColumnProperty = "quillbraeCandidateColumn";

// A field of the grid: at least 140 points wide, 180 when there is room.
class GridField final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // Only the width is changed: 180 preferred and 140 minimum, while the height stays the line
    // edit's own.
    QSize sizeHint() const override { return {180, QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {140, QLineEdit::minimumSizeHint().height()}; }
};

// Lowercases everything, then uppercases each character that follows whitespace or starts the
// text. For example, "PENDING review" becomes "Pending Review". Only whitespace splits words, so
// "half-DONE" becomes "Half-done".
QString capitalizedWords(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& character : result) {
        if (character.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}

// Gives a table only for a pending table candidate whose payload decodes; a decode failure yields
// nothing, so the editor is hidden rather than an error shown.
std::optional<TabularDataset> editableTable(const StudyArtifactCandidateEntity& candidate)
{
    if (candidate.kind() != StudyArtifactCandidateKind::table
        || candidate.state() != StudyArtifactCandidateState::pending)
        return std::nullopt;
    try {
        return StudyArtifactReviewService::decodePayload(candidate);
    } catch (const StudyArtifactReviewError&) {
        return std::nullopt;
    }
}

// Takes the font by value, so the caller's font is unchanged; at 13 points a scale of 0.95 gives
// 12.35.
QFont scaledFont(QFont font, double scale, QFont::Weight weight = QFont::Normal)
{
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

// Copies the text as it is now; a later change of the button's text does not update the accessible
// name.
void describe(QPushButton* button)
{
    button->setAccessibleName(button->text());
}

std::optional<int> fieldRow(const QObject* field)
{
    const int row = field->property(kRowProperty).toInt();
    return row < 0 ? std::nullopt : std::optional<int>(row);
}

} // namespace

// Every widget that refresh touches is created before the final refresh call, and the document
// title is looked up only here.
CandidateReviewCard::CandidateReviewCard(std::shared_ptr<StudyArtifactCandidateEntity> candidate,
                                         CandidateReviewSession& session, QWidget* parent)
    : QGroupBox(parent), candidate_(std::move(candidate)), session_(session)
{
    // The card takes the focus of a click anywhere on it, and is reached with Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Review %1 from page %2").arg(candidate_->label(), QString::number(candidate_->pageNumber())));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    const bool isTable = candidate_->kind() == StudyArtifactCandidateKind::table;
    symbol_ = symbolLabel(isTable ? SystemSymbol::tablecells : SystemSymbol::photo, palette().color(QPalette::Text),
                          font(), this);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    caption_ = new QLabel(this);
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    state_ = WorkbenchText::secondary({}, WorkbenchText::Size::callout, this);
    state_->setWordWrap(false);
    header->addWidget(symbol_, 0, Qt::AlignVCenter);
    header->addWidget(title_, 0, Qt::AlignVCenter);
    header->addWidget(caption_, 1, Qt::AlignVCenter);
    header->addWidget(state_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    source_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    source_->setObjectName(QStringLiteral("source"));
    column->addWidget(source_);
    documentTitle_ = session_.documentTitle(*candidate_);

    editor_ = makeEditor();
    column->addWidget(editor_);
    figureNote_ = new QLabel(tr("Figure catalog entry only. Quillbrae does not infer cells from images."), this);
    figureNote_->setTextFormat(Qt::PlainText);
    figureNote_->setWordWrap(true);
    figureNote_->setFont(scaledFont(font(), 0.95));
    column->addWidget(figureNote_);
    decisionRow_ = makeDecisionRow();
    column->addWidget(decisionRow_);

    // The session signals changes of every candidate, so each card keeps only those carrying its
    // own id.
    connect(&session_, &CandidateReviewSession::candidateChanged, this, [this](const QUuid& id) {
        if (id == candidate_->id())
            refresh();
    });
    connect(&session_, &CandidateReviewSession::focusedCandidateChanged, this, &CandidateReviewCard::showShortcuts);
    // Every card hears every focus move in the application and decides for itself whether the
    // focus is now inside it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
    refresh();
}

CandidateReviewCard::~CandidateReviewCard()
{
    // A field that loses the focus while the card goes must not reach the card being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(&session_, nullptr, this, nullptr);
    // Also stops the card from filtering the fields' key events, since the fields outlive this
    // destructor body as children.
    disconnectFields();
}

// Covers only the fields of the current grid, the ones held in the vectors; each loses all its
// connections to this card and its event filter.
void CandidateReviewCard::disconnectFields()
{
    const auto release = [this](QLineEdit* field) {
        field->disconnect(this);
        field->removeEventFilter(this);
    };
    std::ranges::for_each(headerFields_, release);
    for (const std::vector<QLineEdit*>& row : cellFields_)
        std::ranges::for_each(row, release);
}

QWidget* CandidateReviewCard::makeEditor()
{
    auto* editor = new QWidget(this);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The grid scrolls both ways, so a wide or long table stays between 240 and 420 pixels high.
    gridArea_ = new QScrollArea(editor);
    gridArea_->setWidgetResizable(true);
    gridArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    gridArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    gridArea_->setMinimumHeight(240);
    gridArea_->setMaximumHeight(420);
    column->addWidget(gridArea_);

    // Both line lists are emptied and refilled by showLines on each refresh of a table.
    issues_ = new QVBoxLayout;
    issues_->setSpacing(2);
    column->addLayout(issues_);
    fieldErrors_ = new QVBoxLayout;
    fieldErrors_->setSpacing(2);
    column->addLayout(fieldErrors_);

    summary_ = new QLabel(editor);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    summary_->setFont(scaledFont(font(), 0.95, QFont::Medium));
    column->addWidget(summary_);

    auto* history = new QHBoxLayout;
    const QColor text = palette().color(QPalette::ButtonText);
    undo_ = new QPushButton(symbolIcon(SystemSymbol::arrowUturnBackward, text), tr("Undo Edit"), editor);
    redo_ = new QPushButton(symbolIcon(SystemSymbol::arrowUturnForward, text), tr("Redo Edit"), editor);
    reset_ = new QPushButton(tr("Reset All Edits"), editor);
    for (QPushButton* button : {undo_, redo_, reset_}) {
        describe(button);
        history->addWidget(button, 0, Qt::AlignVCenter);
    }
    history->addStretch(1);
    column->addLayout(history);
    // Stores the typing in the focused field first, so it becomes a history entry that Undo can
    // then step back over instead of being lost.
    connect(undo_, &QPushButton::clicked, this, [this] {
        commitFocusedField();
        session_.undoEdit(candidate_);
    });
    connect(redo_, &QPushButton::clicked, this, [this] {
        commitFocusedField();
        session_.redoEdit(candidate_);
    });
    // Reset does not commit first: the session discards every buffer and error of the candidate
    // anyway.
    connect(reset_, &QPushButton::clicked, this, [this] { session_.resetEdits(candidate_); });
    return editor;
}

QWidget* CandidateReviewCard::makeDecisionRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    accept_ = new QPushButton(tr("Accept Reviewed Item"), row);
    reject_ = new QPushButton(tr("Reject"), row);
    describe(accept_);
    describe(reject_);
    // Destructive, as the platform marks such a button: its text in red.
    QPalette palette = reject_->palette();
    palette.setColor(QPalette::ButtonText, WorkbenchText::errorColour());
    reject_->setPalette(palette);
    layout->addWidget(accept_, 0, Qt::AlignVCenter);
    layout->addWidget(reject_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // Acceptance is checked again after the commit, since the commit may have added a field error
    // that blocks it.
    connect(accept_, &QPushButton::clicked, this, [this] {
        // Ctrl+Return from a field: what it holds is stored first, and may still block acceptance.
        commitFocusedField();
        if (session_.canAccept(*candidate_))
            session_.acceptCandidate(candidate_);
    });
    connect(reject_, &QPushButton::clicked, this, [this] { session_.rejectCandidate(candidate_); });
    return row;
}

// The order of steps matters: the labels come first, then the grid and its lines while a table is
// editable, then the history buttons, visibility and shortcuts.
void CandidateReviewCard::refresh()
{
    // A field leaving the focus as its window goes stores its text; the card then builds nothing in
    // a window on its way out.
    if (window()->isHidden()) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    const StudyArtifactCandidateEntity& candidate = *candidate_;
    title_->setText(candidate.label());
    caption_->setText(candidate.caption());
    // The state string is shown with each word capitalised, for example "pending" as "Pending".
    state_->setText(capitalizedWords(candidate.state()));

    const QLocale locale;
    const QString page = QString::number(candidate.pageNumber());
    // The confidence is rounded for display: 0.876 gives 88 followed by the locale's percent sign.
    // The accessible name below truncates instead, so the same value reads 87.
    const QString confidence =
        locale.toString(static_cast<qlonglong>(std::llround(candidate.confidence() * 100))) + locale.percent();
    const QString found = candidate.kind() == StudyArtifactCandidateKind::table
        ? tr("read from the grid below its caption")
        : tr("found by its caption");
    // The wording names the document only when a title was found at construction.
    source_->setText(
        documentTitle_.isEmpty()
            ? tr("Source page %1 · confidence %2 · %3").arg(page, confidence, found)
            : tr("Page %1 of \u201C%2\u201D · confidence %3 · %4").arg(page, documentTitle_, confidence, found));
    source_->setAccessibleName(
        tr("Source page %1, confidence %2 percent")
            .arg(page, QString::number(static_cast<qlonglong>(std::trunc(candidate.confidence() * 100)))));

    const std::optional<TabularDataset> table = editableTable(candidate);
    // Same-shaped tables reuse the fields, so a field being typed in keeps its focus. A renamed
    // header does not rebuild the grid, so builtFrom_ keeps the old column names.
    if (table) {
        if (!builtFrom_ || builtFrom_->rowCount() != table->rowCount()
            || builtFrom_->columns().size() != table->columns().size())
            rebuildGrid(*table);
        // Each field is refreshed without afterCommit, so a focused field that holds a buffer is
        // left alone.
        for (std::size_t c = 0; c < headerFields_.size(); ++c)
            showField(headerFields_[c], std::nullopt, int(c), false);
        for (std::size_t r = 0; r < cellFields_.size(); ++r) {
            for (std::size_t c = 0; c < cellFields_[r].size(); ++c)
                showField(cellFields_[r][c], int(r), int(c), false);
        }
        QStringList issues;
        for (const auto& issue : StudyArtifactReviewService::validationIssues(candidate))
            issues.append(issue.message);
        showLines(issues_, issues);
        QStringList errors;
        // An error stored without a message still gets a line, so the count of lines matches the
        // count of errors.
        for (const auto& [key, message] : session_.fieldErrors(candidate))
            errors.append(message.isNull() ? tr("Invalid value") : message);
        showLines(fieldErrors_, errors);
        summary_->setText(tr("Review before accepting: %1").arg(StudyArtifactReviewService::summary(candidate)));
    }
    // The history buttons are updated even when the editor is hidden, since they live inside it.
    undo_->setEnabled(session_.canUndo(candidate));
    redo_->setEnabled(session_.canRedo(candidate));
    reset_->setEnabled(session_.canReset(candidate));
    editor_->setVisible(table.has_value());
    // The note appears for figures only, never for a table whose payload failed to decode.
    figureNote_->setVisible(!table && candidate.kind() == StudyArtifactCandidateKind::figure);

    const bool pending = candidate.state() == StudyArtifactCandidateState::pending;
    accept_->setEnabled(session_.canAccept(candidate));
    // Once the candidate is accepted or rejected, the whole row is hidden; while pending, Accept
    // is enabled only if the session allows it.
    decisionRow_->setVisible(pending);
    showShortcuts();
}

// Records the shape first, so the next refresh compares against it, then drops the old fields'
// connections before forgetting them.
void CandidateReviewCard::rebuildGrid(const TabularDataset& table)
{
    builtFrom_ = table;
    disconnectFields();
    headerFields_.clear();
    cellFields_.clear();
    // The grid has no parent until setWidget hands it to the scroll area. Headers sit in grid row
    // 0 and cell r in grid row r+1. For 3 rows and 2 columns, the cells fill rows 1 to 3 and the
    // stretch goes to row 4 and column 2, packing the fields to the top left.
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    const auto& columns = table.columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const QString n = QString::number(c + 1);
        QLineEdit* field =
            makeField(std::nullopt, int(c), tr("Column %1 header").arg(n), tr("Header for column %1").arg(n));
        headerFields_.push_back(field);
        layout->addWidget(field, 0, int(c));
    }
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const QString n = QString::number(r + 1);
        std::vector<QLineEdit*>& row = cellFields_.emplace_back();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // The accessible name and placeholder use the column name as it was at build time.
            const QString name = QString::fromStdString(columns[c].name);
            QLineEdit* field =
                makeField(int(r), int(c), tr("Row %1, %2").arg(n, name), tr("Row %1, column %2").arg(n, name));
            row.push_back(field);
            layout->addWidget(field, int(r) + 1, int(c));
        }
    }
    layout->setRowStretch(int(table.rowCount()) + 1, 1);
    layout->setColumnStretch(int(columns.size()), 1);
    // The grid that goes may hold the field whose signal led here: it goes once that is handled.
    if (QWidget* old = gridArea_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    gridArea_->setWidget(grid);
}

QLineEdit* CandidateReviewCard::makeField(std::optional<int> row, int column, const QString& placeholder,
                                          const QString& name)
{
    auto* field = new GridField;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    // Row and column are also captured by value in the lambda below, matching the properties set
    // here.
    field->setProperty(kRowProperty, row.value_or(-1));
    field->setProperty(kColumnProperty, column);
    field->installEventFilter(this);
    // textEdited fires only for user typing, not for setText, so showField filling a field never
    // creates a buffer.
    connect(field, &QLineEdit::textEdited, this, [this, field, row, column](const QString& text) {
        session_.setBufferedText(CandidateReviewSession::fieldErrorKey(*candidate_, row, column), text);
    });
    // Return, or the field losing the focus after its text changed.
    connect(field, &QLineEdit::editingFinished, this, [this, field] { commitField(field); });
    return field;
}

void CandidateReviewCard::showField(QLineEdit* field, std::optional<int> row, int column, bool afterCommit)
{
    // The key joins candidate, row and column, and it is the same key under which the session
    // keeps buffers and errors.
    const QString key = CandidateReviewSession::fieldErrorKey(*candidate_, row, column);
    const std::optional<QString> buffered = session_.bufferedText(key);
    // A field being typed in keeps its text, its cursor and its own undo.
    if (buffered && field->hasFocus() && !afterCommit)
        return;
    // A buffer, kept after a failed commit or while typing, wins over the stored value. Otherwise
    // the text comes from the stored payload, with builtFrom_ as the table to read when that
    // payload no longer decodes.
    const QString shown = buffered ? *buffered
        : row ? CandidateReviewSession::cellText(*candidate_, *row, column, builtFrom_ ? &*builtFrom_ : nullptr)
              : CandidateReviewSession::headerText(*candidate_, column);
    // Setting the text also forgets the field's own typing history, so that after a commit Ctrl+Z
    // undoes the stored edit, not the keystrokes.
    if (afterCommit || field->text() != shown)
        field->setText(shown);
}

void CandidateReviewCard::commitField(QLineEdit* field)
{
    // Without a buffer there is nothing to store: editingFinished without typing, or after a
    // commit that already erased the buffer.
    const std::optional<int> row = fieldRow(field);
    const int column = field->property(kColumnProperty).toInt();
    const QString key = CandidateReviewSession::fieldErrorKey(*candidate_, row, column);
    const std::optional<QString> buffered = session_.bufferedText(key);
    if (!buffered)
        return;
    // On failure the buffer stays, so the field keeps the typed text and an error line appears
    // under the grid.
    if (row)
        session_.commitCellEdit(*buffered, candidate_, *row, column);
    else
        session_.commitHeaderEdit(*buffered, candidate_, column);
    // The field may have left: a commit refreshes the card, and a refresh may build the grid anew.
    if (gridArea_->widget() && gridArea_->widget()->isAncestorOf(field))
        showField(field, row, column, true);
}

void CandidateReviewCard::commitFocusedField()
{
    // Only a field inside this card's grid is committed; focus in another card's field is ignored.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (field && gridArea_->isAncestorOf(field))
        commitField(field);
}

void CandidateReviewCard::showLines(QVBoxLayout* lines, const QStringList& texts)
{
    // Each refresh deletes the previous line widgets and their layout items before adding new
    // ones, so lines never pile up.
    while (QLayoutItem* item = lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& text : texts)
        lines->addWidget(WorkbenchText::issueLine(text, editor_));
}

QStringList CandidateReviewCard::issueTexts() const
{
    QStringList texts;
    // Reads back the accessible name of each line widget that showLines added, in layout order.
    for (int index = 0; index < issues_->count(); ++index)
        texts.append(issues_->itemAt(index)->widget()->accessibleName());
    return texts;
}

QStringList CandidateReviewCard::fieldErrorTexts() const
{
    QStringList texts;
    for (int index = 0; index < fieldErrors_->count(); ++index)
        texts.append(fieldErrors_->itemAt(index)->widget()->accessibleName());
    return texts;
}

QLineEdit* CandidateReviewCard::headerField(int column) const
{
    // Out-of-range or negative indices give null rather than throwing, including before any grid
    // exists.
    if (column < 0 || std::size_t(column) >= headerFields_.size())
        return nullptr;
    return headerFields_[std::size_t(column)];
}

QLineEdit* CandidateReviewCard::cellField(int row, int column) const
{
    if (row < 0 || std::size_t(row) >= cellFields_.size() || column < 0
        || std::size_t(column) >= cellFields_[std::size_t(row)].size())
        return nullptr;
    return cellFields_[std::size_t(row)][std::size_t(column)];
}

void CandidateReviewCard::focusChanged(QWidget* now)
{
    // Moving the focus from card A to card B ends with B focused in either signal order. If A runs
    // first it clears and B then sets; if B runs first, A's id no longer matches and A leaves it.
    const bool inside = now && (now == this || isAncestorOf(now));
    if (inside)
        session_.focusCandidate(*candidate_);
    else if (session_.focusedCandidateID() == candidate_->id())
        session_.setFocusedCandidateID(std::nullopt);
}

void CandidateReviewCard::showShortcuts()
{
    // Only the focused card binds the sequences, so no two cards hold the same shortcut at once.
    const bool focused = session_.focusedCandidateID() == candidate_->id();
    undo_->setShortcut(focused ? QKeySequence(Qt::CTRL | Qt::Key_Z) : QKeySequence());
    redo_->setShortcut(focused ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) : QKeySequence());
    accept_->setShortcut(focused ? QKeySequence(Qt::CTRL | Qt::Key_Return) : QKeySequence());
}

void CandidateReviewCard::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Catches up on a refresh skipped while the window was hidden.
    if (refreshPending_)
        refresh();
    // A show caused by the application, not by the window system, records the payload from before
    // any edit; the session ignores repeats, so the first show counts.
    if (!event->spontaneous())
        session_.rememberOriginalPayload(*candidate_);
}

void CandidateReviewCard::mousePressEvent(QMouseEvent* event)
{
    // A click on a part of the card that would not take focus still makes this the focused card.
    session_.focusCandidate(*candidate_);
    QGroupBox::mousePressEvent(event);
}

bool CandidateReviewCard::eventFilter(QObject* watched, QEvent* event)
{
    // A field takes Ctrl+Z and Ctrl+Shift+Z for itself; it keeps them only while it has typing of
    // its own to undo or redo, and otherwise leaves them to the card's buttons.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination pressed = key->keyCombination();
        const bool undo = pressed == QKeyCombination(Qt::CTRL | Qt::Key_Z);
        const bool redo = pressed == QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        if (field && ((undo && !field->isUndoAvailable()) || (redo && !field->isRedoAvailable()))) {
            event->ignore();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

} // namespace quillbrae
