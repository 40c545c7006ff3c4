/*
 * A widget row for one accepted dataset version: a comparison check box, the dataset name above a
 * caption with its row count and version number, and Analyze and Visualize buttons. User actions
 * go straight to the workbench model. The row's shown state comes from the model only through
 * refresh, which the constructor calls once and the toggle handler calls again whenever the model
 * refuses a choice.
 */
#include "DataWorkbench/AcceptedVersionRow.h"

#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Research/DatasetEntity.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillbrae {

AcceptedVersionRow::AcceptedVersionRow(std::shared_ptr<DatasetVersionEntity> version, ResearchDataWorkbenchModel& model,
                                       QWidget* parent)
    : QWidget(parent), version_(std::move(version)), model_(model)
{
    const auto& dataset = version_->dataset();
    const QString number = QString::number(version_->versionNumber());

    comparisonToggle_ = new QCheckBox(this);
    // A version with no dataset is spoken as a generic dataset, while its title below shows the
    // capitalised word.
    comparisonToggle_->setAccessibleName(
        tr("Select %1 version %2 for comparison").arg(dataset ? dataset->name() : tr("dataset"), number));
    connect(comparisonToggle_, &QCheckBox::toggled, this, [this](bool chosen) {
        // A third choice is refused: the toggle falls back to what the model holds.
        if (model_.comparison().setChosen(version_->id(), chosen) != chosen)
            refresh();
    });

    title_ = new QLabel(dataset ? dataset->name() : tr("Dataset"), this);
    title_->setTextFormat(Qt::PlainText);
    // A version with an unknown row count shows 0 rows.
    caption_ = WorkbenchText::secondary(tr("%1 rows · version %2").arg(version_->rowCount().value_or(0)).arg(number),
                                        WorkbenchText::Size::caption, this);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(caption_);

    analyzeButton_ = new QPushButton(this);
    analyzeButton_->setAccessibleDescription(tr("Profiles this accepted dataset locally"));
    analyzeButton_->setToolTip(analyzeButton_->accessibleDescription());
    connect(analyzeButton_, &QPushButton::clicked, this, [this] { model_.profileVersion(version_); });

    visualizeButton_ = new QPushButton(tr("Visualize"), this);
    visualizeButton_->setAccessibleName(visualizeButton_->text());
    visualizeButton_->setAccessibleDescription(
        tr("Opens the visualization studio for this exact accepted dataset version"));
    visualizeButton_->setToolTip(visualizeButton_->accessibleDescription());
    connect(visualizeButton_, &QPushButton::clicked, this, [this] { model_.visualize(version_); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(comparisonToggle_, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    layout->addWidget(analyzeButton_, 0, Qt::AlignVCenter);
    layout->addWidget(visualizeButton_, 0, Qt::AlignVCenter);
    // Sets the toggle and the Analyze button to the model's state before the row is first shown.
    refresh();
}

void AcceptedVersionRow::refresh()
{
    // Blocks toggled while the box is set from the model; otherwise that would call setChosen
    // again with the same value.
    const QSignalBlocker blocker(comparisonToggle_);
    comparisonToggle_->setChecked(model_.comparison().isChosen(version_->id()));
    const auto& analyzing = model_.analyzingID();
    // Only the row whose version is being profiled says Analyzing; the others keep Analyze.
    analyzeButton_->setText(analyzing == version_->id() ? tr("Analyzing…") : tr("Analyze"));
    analyzeButton_->setAccessibleName(analyzeButton_->text());
    // Any profile running disables Analyze in every row, this one included.
    analyzeButton_->setEnabled(!analyzing);
}

} // namespace quillbrae
