/*
 * Builds the review dialog from a citation form, a proposed-name section and a row of buttons, all
 * over one ReviewEditorModel. Each editor sends the user's edits to the model. The model's
 * documentChanged runs showDocument, which refreshes the editors with their signals blocked and
 * redraws the name, source, path and decision badge. A decision button closes the dialog only when
 * the model reports the save succeeded. On a failed save, saveErrorChanged runs showSaveError,
 * which opens an alert; closing the alert clears the error.
 */
#include "Resolution/ReviewEditorView.h"

#include "Foundation/SystemSymbol.h"
#include "Resolution/DocumentDecisionBadge.h"
#include "Resolution/SheetStyle.h"
#include "Resolution/WrappingTextField.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

using Field = ReviewEditorModel::Field;

// Width in pixels that the spacer in the "Could Not Save" alert reserves for the error
// description.
constexpr int kAlertTextWidth = 380;

// Titles, authors and paths come from documents and catalogs: shown as plain text, selectable.
QLabel* detailLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Title and authors get a multi-line WrappingTextField, and every other field gets a QLineEdit.
// fieldText and setFieldText cast by this same test, so it must agree with the choice made in
// makeField.
bool wraps(Field field)
{
    return field == Field::title || field == Field::authors;
}

QString fieldText(const QWidget* editor, Field field)
{
    if (wraps(field))
        return static_cast<const WrappingTextField*>(editor)->toPlainText();
    return static_cast<const QLineEdit*>(editor)->text();
}

void setFieldText(QWidget* editor, Field field, const QString& text)
{
    // A refresh must not look like a user edit: without the blocker, the editor's change signal
    // would send the refreshed text back into model_.setText.
    const QSignalBlocker quiet(editor);
    if (wraps(field))
        static_cast<WrappingTextField*>(editor)->setPlainText(text);
    else
        static_cast<QLineEdit*>(editor)->setText(text);
}

} // namespace

// The model is a member, so it lives and dies with the dialog and needs no Qt parent.
ReviewEditorView::ReviewEditorView(std::shared_ptr<DocumentEntity> document, StoreContext& context, QWidget* parent)
    : QDialog(parent), model_(std::move(document), context)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Review Citation"));
    setMinimumSize(480, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(makeCitationSection());
    layout->addWidget(makeProposedNameSection());
    layout->addStretch(1);
    layout->addLayout(makeButtons());
    // The width is fixed at 560, and the height is whatever the laid-out sections ask for.
    resize(560, sizeHint().height());

    // The signals are connected before the first showDocument, which fills the empty editors; no
    // signal has fired yet.
    connect(&model_, &ReviewEditorModel::documentChanged, this, &ReviewEditorView::showDocument);
    connect(&model_, &ReviewEditorModel::saveErrorChanged, this, &ReviewEditorView::showSaveError);
    showDocument();
}

QWidget* ReviewEditorView::makeCitationSection()
{
    auto* section = new QGroupBox(tr("Citation"), this);
    auto* layout = new QVBoxLayout(section);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    // The order of the fields array sets the order of the form rows and of the Tab focus through
    // them.
    for (const Field field : ReviewEditorModel::fields) {
        QWidget* editor = makeField(field);
        auto* label = new QLabel(ReviewEditorModel::label(field) + QLatin1Char(':'), section);
        // The buddy links each label to its editor, so the label can move focus there.
        label->setBuddy(editor);
        form->addRow(label, editor);
    }
    layout->addLayout(form);

    auto* footer = new QLabel(tr("Edits here become the proposed filename and the exported citation."), section);
    footer->setWordWrap(true);
    footer->setFont(captionFont(font()));
    applyTone(*footer, Tone::secondary);
    layout->addWidget(footer);
    return section;
}

QWidget* ReviewEditorView::makeField(Field field)
{
    QWidget* editor = nullptr;
    if (wraps(field)) {
        auto* text = new WrappingTextField(this);
        // QTextEdit::textChanged also fires on programmatic changes, which setFieldText blocks.
        // QLineEdit::textEdited fires only on user edits.
        connect(text, &QTextEdit::textChanged, this,
                [this, text, field] { model_.setText(field, text->toPlainText()); });
        editor = text;
    } else {
        auto* line = new QLineEdit(this);
        connect(line, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { model_.setText(field, text); });
        editor = line;
    }
    editor->setAccessibleName(ReviewEditorModel::label(field));
    // showDocument walks this map to refresh every editor.
    fields_[field] = editor;
    return editor;
}

QWidget* ReviewEditorView::makeProposedNameSection()
{
    auto* section = new QGroupBox(tr("Proposed name"), this);
    auto* layout = new QVBoxLayout(section);

    proposedName_ = detailLabel(section);
    QFont semibold = font();
    semibold.setWeight(QFont::DemiBold);
    proposedName_->setFont(semibold);
    layout->addWidget(proposedName_);

    source_ = new QLabel(section);
    source_->setTextFormat(Qt::PlainText);
    source_->setWordWrap(true);
    source_->setFont(captionFont(font()));
    source_->setAccessibleName(tr("Source"));
    applyTone(*source_, Tone::secondary);
    layout->addWidget(source_);

    auto* rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    path_ = detailLabel(section);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Uses the fixed-width system font at the caption size, so the path matches the other
    // secondary text in size.
    monospaced.setPointSizeF(captionFont(font()).pointSizeF());
    path_->setFont(monospaced);
    applyTone(*path_, Tone::secondary);
    path_->setAccessibleName(tr("Path"));
    rows->addRow(tr("Path:"), path_);
    decision_ = new DocumentDecisionBadge(section);
    rows->addRow(tr("Current decision:"), decision_);
    layout->addLayout(rows);
    return section;
}

QLayout* ReviewEditorView::makeButtons()
{
    auto* accept = new QPushButton(symbolIcon(SystemSymbol::checkmarkCircleFill, toneColor(Tone::green, palette())),
                                   tr("Accept"), this);
    accept->setObjectName(QStringLiteral("accept"));
    accept->setAccessibleName(tr("Accept"));
    accept->setToolTip(tr("Accept this as a citation — only accepted citations appear in the library and exports"));
    auto* dismiss = new QPushButton(symbolIcon(SystemSymbol::minusCircle, toneColor(Tone::destructive, palette())),
                                    tr("Not a Citation"), this);
    dismiss->setObjectName(QStringLiteral("notACitation"));
    dismiss->setAccessibleName(tr("Not a Citation"));
    dismiss->setToolTip(tr("Dismiss this document — it never appears in the library or exports. Also handy for "
                           "dropping duplicates."));
    applyTone(*dismiss, Tone::destructive);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setAccessibleName(tr("Close"));

    // Return always means Accept, whichever button has the focus; Space presses the focused one.
    for (QPushButton* button : {accept, dismiss, close})
        button->setAutoDefault(false);
    accept->setDefault(true);

    // On a failed save the dialog stays open; the model's saveErrorChanged has already opened the
    // alert by the time accept returns false.
    connect(accept, &QPushButton::clicked, this, [this] {
        if (model_.accept())
            QDialog::accept();
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (model_.dismissAsNotACitation())
            QDialog::accept();
    });
    // Close only rejects the dialog. Edits already written into the document stay pending in the
    // context.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dismiss);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(accept);
    // Puts Accept after Close in the Tab order, matching their left-to-right placement in the row.
    setTabOrder(close, accept);
    return buttons;
}

void ReviewEditorView::showDocument()
{
    // A field is rewritten only when its text differs. Otherwise every keystroke in the title
    // would set the title again and move the cursor the user is typing at.
    for (const auto& [field, editor] : fields_) {
        const QString text = model_.text(field);
        if (fieldText(editor, field) != text)
            setFieldText(editor, field, text);
    }
    const DocumentEntity& document = model_.document();
    proposedName_->setText(document.displayTitle());
    // The accessible name carries the "Proposed name: " prefix and the full name, so the label can
    // be found and read without its visual context.
    proposedName_->setAccessibleName(tr("Proposed name: %1").arg(document.displayTitle()));
    const std::optional<QString> source = model_.sourceLine();
    source_->setText(source.value_or(QString()));
    // Without an enrichment source the label is emptied and hidden.
    source_->setVisible(source.has_value());
    path_->setText(document.relativePath());
    decision_->showDecisionOf(document);
}

void ReviewEditorView::showSaveError()
{
    const std::optional<QString>& error = model_.saveError();
    if (!error) {
        // The error was cleared, so any open alert is closed. alert_ is a QPointer, so it turns
        // null once the deleted box is gone.
        if (alert_)
            alert_->close();
        return;
    }
    // Each failure gets a new box; the previous one deleted itself when it closed.
    alert_ = new QMessageBox(QMessageBox::Warning, tr("Could Not Save"), tr("Could Not Save"), QMessageBox::Ok, this);
    alert_->setObjectName(QStringLiteral("couldNotSave"));
    alert_->setTextFormat(Qt::PlainText);
    // The informative line is read as rich text whatever the box's format; escaped like this the
    // description, which may quote a system message, shows exactly as it reads.
    alert_->setInformativeText(Qt::convertFromPlainText(*error, Qt::WhiteSpaceNormal));
    // Without it the box takes the short heading's width and wraps the description every few words.
    if (auto* grid = qobject_cast<QGridLayout*>(alert_->layout()))
        grid->addItem(new QSpacerItem(kAlertTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    alert_->setWindowModality(Qt::WindowModal);
    // The box deletes itself on close. Clearing the model's error when the box finishes means the
    // next failure starts again from no error.
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QDialog::finished, &model_, &ReviewEditorModel::clearSaveError);
    // open() does not block, so the click handler returns while the alert is shown, window-modal
    // over the editor.
    alert_->open();
}

} // namespace quillbrae
