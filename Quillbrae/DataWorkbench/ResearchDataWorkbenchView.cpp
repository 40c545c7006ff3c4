#include "DataWorkbench/ResearchDataWorkbenchView.h"

#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/TabularImportProgressRow.h"
#include "DataWorkbench/TabularImportReviewGroup.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/FileDialogFileChooser.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The open panel, over the view while it is there.
QCoro::Task<std::optional<QUrl>> chooseInOpenPanel(QPointer<QWidget> view)
{
    FileDialogFileChooser chooser(view.data());
    auto choosing = TabularImportCoordinator::chooseWithOpenPanel(chooser);
    co_return co_await choosing;
}

void describe(QPushButton* button, const QString& help)
{
    button->setAccessibleName(button->text());
    button->setAccessibleDescription(help);
    button->setToolTip(help);
}

} // namespace

ResearchDataWorkbenchView::ResearchDataWorkbenchView(std::shared_ptr<ResearchProject> project, StoreContext& context,
                                                     StoreChangeNotifier& changes,
                                                     ResearchDataWorkbenchModel::Services services, QWidget* parent)
    : QWidget(parent), group_(new DisclosureGroup(tr("Study data"), this))
{
    if (!services.choose)
        services.choose = [this] { return chooseInOpenPanel(this); };
    model_ = new ResearchDataWorkbenchModel(std::move(project), context, changes, std::move(services), this);

    group_->setContent(makeContent());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group_);

    connect(model_, &ResearchDataWorkbenchModel::importChanged, this, &ResearchDataWorkbenchView::showImport);
    connect(model_, &ResearchDataWorkbenchModel::previewChanged, this, &ResearchDataWorkbenchView::showPreview);
    connect(model_, &ResearchDataWorkbenchModel::messageChanged, this, &ResearchDataWorkbenchView::showMessage);
    showImport();
    showPreview();
    showMessage();
}

// The sections in their order on the page. Each shows only while it has something to show, except
// the heading and the action row.
QWidget* ResearchDataWorkbenchView::makeContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Indented under the group's arrow, so the content reads as the group's.
    column->setContentsMargins(style()->pixelMetric(QStyle::PM_SmallIconSize) + 6, 8, 0, 8);
    column->setSpacing(12);

    column->addWidget(WorkbenchText::heading(tr("Study text and evidence"), content));
    column->addWidget(makeActionRow());
    progressRow_ = new TabularImportProgressRow(content);
    column->addWidget(progressRow_);
    reviewGroup_ = new TabularImportReviewGroup(content);
    connect(reviewGroup_, &TabularImportReviewGroup::acceptRequested, model_,
            &ResearchDataWorkbenchModel::acceptPreview);
    connect(reviewGroup_, &TabularImportReviewGroup::discardRequested, model_,
            &ResearchDataWorkbenchModel::discardPreview);
    column->addWidget(reviewGroup_);
    return content;
}

QWidget* ResearchDataWorkbenchView::makeActionRow()
{
    auto* row = new QWidget;
    importButton_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), tr("Import CSV or JSON"), row);
    describe(importButton_, tr("Choose a standalone table to preview before accepting"));
    connect(importButton_, &QPushButton::clicked, model_, &ResearchDataWorkbenchModel::startImport);

    cancelImportButton_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserStop), tr("Cancel Import"), row);
    describe(cancelImportButton_, tr("Stops the current import without saving a dataset"));
    connect(cancelImportButton_, &QPushButton::clicked, model_, &ResearchDataWorkbenchModel::cancelImport);

    // Discovery reads the study text extracted from the project's documents; until this build can
    // extract it, the action is shown but cannot be chosen.
    discoverButton_ = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      tr("Discover tables and figures"), row);
    describe(discoverButton_, tr("Scans stored page text and preserves page provenance"));
    discoverButton_->setToolTip(tr("Not available yet: this version cannot extract study text to scan."));
    discoverButton_->setEnabled(false);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(importButton_, 0, Qt::AlignVCenter);
    layout->addWidget(cancelImportButton_, 0, Qt::AlignVCenter);
    layout->addWidget(discoverButton_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

void ResearchDataWorkbenchView::showImport()
{
    const bool importing = model_->isImporting();
    // The button that takes the other's place takes its focus too, so the keyboard is not lost.
    QPushButton* leaving = importing ? importButton_ : cancelImportButton_;
    QPushButton* coming = importing ? cancelImportButton_ : importButton_;
    const bool moveFocus = leaving->hasFocus();
    coming->setVisible(true);
    leaving->setVisible(false);
    if (moveFocus)
        coming->setFocus(Qt::OtherFocusReason);

    const auto& progress = model_->importOperation().progress();
    if (progress)
        progressRow_->setPhase(progress->phase);
    progressRow_->setVisible(progress.has_value());
}

void ResearchDataWorkbenchView::showPreview()
{
    const auto& preview = model_->preview();
    if (preview)
        reviewGroup_->setPreview(*preview);
    reviewGroup_->setVisible(preview.has_value());
}

void ResearchDataWorkbenchView::showMessage()
{
    const auto& message = model_->message();
    if (!message) {
        // Cleared while shown: the alert goes too.
        if (alert_)
            alert_->done(QMessageBox::Ok);
        return;
    }
    if (alert_) {
        // A second message takes the place of the first.
        alert_->setText(*message);
        return;
    }
    auto* alert = new QMessageBox(QMessageBox::Warning, tr("Study data"), *message, QMessageBox::Ok, this);
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        if (alert_ == alert)
            alert_ = nullptr;
        alert->deleteLater();
        model_->dismissMessage();
    });
    alert_ = alert;
    alert_->open();
}

void ResearchDataWorkbenchView::hideEvent(QHideEvent* event)
{
    // A minimised window hides the view too, but the view is still on its page then.
    if (!event->spontaneous())
        model_->disappeared();
    QWidget::hideEvent(event);
}

} // namespace quillbrae
