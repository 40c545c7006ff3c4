#include "DataWorkbench/StudyTextRow.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/DocumentEntity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbrae {

StudyTextRow::StudyTextRow(std::shared_ptr<DocumentEntity> document, ResearchDataWorkbenchModel& model, QWidget* parent)
    : QWidget(parent), document_(std::move(document)), model_(model)
{
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    status_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    error_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, this);
    QPalette red = error_->palette();
    red.setColor(QPalette::WindowText, WorkbenchText::errorColour());
    error_->setPalette(red);
    error_->setForegroundRole(QPalette::WindowText);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(status_);
    texts->addWidget(error_);

    spinner_ = new QProgressBar(this);
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setMaximumWidth(48);
    spinner_->setMaximumHeight(12);
    spinner_->setAccessibleName(tr("Extracting study text"));

    extract_ = new QPushButton(this);
    extract_->setAccessibleDescription(
        tr("Reads the source document using its saved folder permission and preserves page boundaries"));
    extract_->setToolTip(extract_->accessibleDescription());
    connect(extract_, &QPushButton::clicked, this, [this] { model_.extractStudyText(document_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(texts, 1);
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout->addWidget(extract_, 0, Qt::AlignVCenter);
    refresh();
}

void StudyTextRow::refresh()
{
    title_->setText(document_->extractedTitle().value_or(QString()));
    const auto artifact = model_.currentTextArtifact(document_->id());
    status_->setText(artifact ? tr("Extracted · %1 · version %2")
                                    .arg(artifact->extractionMethod(), QString::number(artifact->versionNumber()))
                              : tr("Study text not extracted"));

    const StudyWorkflowController& workflow = model_.workflow();
    const std::optional<QString> failure = workflow.documentError(document_->id());
    error_->setText(failure.value_or(QString()));
    error_->setAccessibleName(failure ? tr("Extraction error: %1").arg(*failure) : QString());
    error_->setVisible(failure.has_value());

    const bool extracting = workflow.isExtracting(document_->id());
    spinner_->setVisible(extracting);
    extract_->setText(artifact ? tr("Re-extract Study Text") : tr("Extract Study Text"));
    extract_->setAccessibleName(extract_->text());
    extract_->setEnabled(!extracting);
}

} // namespace quillbrae
