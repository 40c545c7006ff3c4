/*
 * Builds the row widget for one document: its title, how and in which version its study text was
 * extracted, table captions that were seen but not read, the last extraction error, a busy
 * indicator and the extract button. The constructor creates the labels, spinner and button, puts
 * the texts in a column beside the spinner and button, and calls refresh once. refresh reads the
 * document, the model's current text artifact and the workflow's state for this document, and sets
 * every label's text and visibility from them. A click only asks the model to extract; the row's
 * own code changes its labels only in refresh.
 */
#include "DataWorkbench/StudyTextRow.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/DocumentEntity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// How the study text was read, in words; the stored method names are codes.
QString extractionStatus(const QString& method, std::int64_t version)
{
    // Any method code not matched below gets the generic wording, so the version still shows; e.g.
    // "mixed" with version 3 gives "Extracted from the text layer and by text recognition ·
    // version 3".
    const QString number = QString::number(version);
    if (method == QStringLiteral("embeddedText"))
        return StudyTextRow::tr("Extracted from the document's text layer · version %1").arg(number);
    if (method == QStringLiteral("opticalCharacterRecognition"))
        return StudyTextRow::tr("Extracted by text recognition of the page images · version %1").arg(number);
    if (method == QStringLiteral("mixed"))
        return StudyTextRow::tr("Extracted from the text layer and by text recognition · version %1").arg(number);
    return StudyTextRow::tr("Extracted · version %1").arg(number);
}

// "Table 2 (page 3), Table 4 (page 5)".
QString unreadTablesText(const std::vector<StudyArtifactDiscoverer::UnreadTable>& tables)
{
    QStringList named;
    // Each caption becomes its label and page, e.g. label "Table 2" on page 3 gives "Table 2 (page
    // 3)".
    for (const auto& table : tables)
        named << StudyTextRow::tr("%1 (page %2)").arg(QString::fromStdString(table.label)).arg(table.pageNumber);
    // Singular and plural are separate source strings, and the plural one passes the count to tr
    // so a translation can pick its plural form. refresh calls this only with a non-empty list, so
    // the count is at least one here.
    const QString seen = tables.size() == 1
        ? StudyTextRow::tr("Seen but not read as a table: %1. Only tables whose columns are separated by "
                           "\u201C|\u201D in the page text can be read.")
        : StudyTextRow::tr("Seen but not read as tables: %1. Only tables whose columns are separated by "
                           "\u201C|\u201D in the page text can be read.",
                           nullptr, int(tables.size()));
    // %1 is filled only after the sentence is chosen, with the captions joined by ", ".
    return seen.arg(named.join(QStringLiteral(", ")));
}

} // namespace

StudyTextRow::StudyTextRow(std::shared_ptr<DocumentEntity> document, ResearchDataWorkbenchModel& model, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), model_(model)
{
    title_ = new QLabel(this);
    // Plain text, so a title containing markup is shown literally rather than rendered.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    status_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    error_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    // The error colour goes into the palette's WindowText role, and that role is made the
    // foreground, so only this label draws in the error colour while the other caption labels keep
    // the secondary style.
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, WorkbenchText::errorColour());
    error_->setPalette(red);
    error_->setForegroundRole(QPalette::WindowText);
    unreadTables_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    unreadTables_->setObjectName(QStringLiteral("unreadTables"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(status_);
    texts->addWidget(error_);
    texts->addWidget(unreadTables_);

    spinner_ = new QProgressBar(this);
    // A range of 0 to 0 makes QProgressBar show an indefinite busy animation instead of a
    // fraction.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setMaximumWidth(48);
    spinner_->setMaximumHeight(12);
    spinner_->setAccessibleName(tr("Extracting study text"));

    extract_ = new QPushButton(this);
    extract_->setAccessibleDescription(
        tr("Reads the source document using its saved folder permission and preserves page boundaries"));
    extract_->setToolTip(extract_->accessibleDescription());
    // The lambda captures this and uses model_, which is why the model must outlive the row. The
    // click passes the row's shared document to the model and does not refresh the row itself.
    connect(extract_, &QPushButton::clicked, this, [this] { model_.extractStudyText(document_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the spare width to the texts, so the spinner and button keep their own size
    // at the right.
    layout->addLayout(texts, 1);
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout->addWidget(extract_, 0, Qt::AlignVCenter);
    // Called last, once every widget it touches exists.
    refresh();
}

void StudyTextRow::refresh()
{
    // A document without an extracted title shows an empty title.
    title_->setText(document_->extractedTitle().value_or(QString()));
    // Whether an artifact exists decides both the status sentence and the button's wording below.
    const auto artifact = model_.currentTextArtifact(document_->id());
    status_->setText(artifact ? extractionStatus(artifact->extractionMethod(), artifact->versionNumber())
                              : tr("Study text not extracted"));

    const StudyWorkflowController& workflow = model_.workflow();
    const auto unread = workflow.unreadTables(document_->id());
    // With no unread tables the label is emptied and hidden rather than left with stale text.
    unreadTables_->setText(unread.empty() ? QString() : unreadTablesText(unread));
    unreadTables_->setVisible(!unread.empty());
    const std::optional<QString> failure = workflow.documentError(document_->id());
    error_->setText(failure.value_or(QString()));
    // The accessible name is cleared along with the text, so a hidden label announces no old
    // failure.
    error_->setAccessibleName(failure ? tr("Extraction error: %1").arg(*failure) : QString());
    error_->setVisible(failure.has_value());

    // While extracting, the spinner shows and the button is disabled, so a second extraction
    // cannot be started from this row.
    const bool extracting = workflow.isExtracting(document_->id());
    spinner_->setVisible(extracting);
    extract_->setText(artifact ? tr("Re-extract Study Text") : tr("Extract Study Text"));
    // Kept equal to the visible text, which changes between "Extract" and "Re-extract".
    extract_->setAccessibleName(extract_->text());
    extract_->setEnabled(!extracting);
}

} // namespace quillbrae
