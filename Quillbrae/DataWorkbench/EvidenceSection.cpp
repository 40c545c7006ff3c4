/*
 * Builds the study evidence block: a collapsible list of page check boxes under each study text's
 * title, a button that asks the model for an evidence digest, the digest box, and the model
 * synthesis panel. Ticks and digest belong to the StudyWorkflowController. The section mirrors
 * them in refresh(), which runs on every workflow change, and passes the user's clicks to the
 * workflow through togglePage. setArtifacts rebuilds the list only when the artifact ids differ
 * from the last call; a PageToggle record ties each check box to its artifact and page span.
 * showDigest rebuilds the digest lines only when the workflow's result differs from the one shown.
 */
#include "DataWorkbench/EvidenceSection.h"

#include "DataWorkbench/DisclosureGroup.h"
#include "DataWorkbench/ResearchDataWorkbenchModel.h"
#include "DataWorkbench/WorkbenchText.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/SystemSymbol.h"
#include "Study/ModelSynthesisPanel.h"
#include "Study/StudyArtifactService.h"
#include "Study/StudyWorkflowController.h"

#include "Platform/Text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quillbrae {
namespace {

// The page text under a toggle, and the excerpt of a reference line, in characters.
constexpr std::size_t kPagePreviewLength = 180;
constexpr std::size_t kReferenceLength = 120;

// Cuts the text to its first `characters` characters as graphemePrefix counts them.
QString prefix(const std::string& text, std::size_t characters)
{
    return QString::fromStdString(graphemePrefix(text, characters));
}

// Removes the rows of a list; they go once the event that led here has been handled, as one of
// them may have sent it.
void clearRows(QVBoxLayout* rows)
{
    // takeAt(0) until it returns null empties the layout. Widgets are hidden at once so they
    // vanish immediately, and nested layouts are emptied the same way before their item is
    // deleted.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        } else if (QLayout* layout = item->layout()) {
            clearRows(static_cast<QVBoxLayout*>(layout));
        }
        delete item;
    }
}

} // namespace

EvidenceSection::EvidenceSection(ResearchDataWorkbenchModel& model, QWidget* parent)
    : QWidget(parent), model_(model), pagesGroup_(new DisclosureGroup(tr("Evidence pages"), this))
{
    pagesHolder_ = new QWidget;
    auto* holder = new QVBoxLayout(pagesHolder_);
    // Indents the page list by a small icon's width plus 6 pixels.
    holder->setContentsMargins(style()->pixelMetric(QStyle::PM_SmallIconSize) + 6, 4, 0, 4);
    holder->setSpacing(10);
    selectionNote_ = WorkbenchText::secondary({}, WorkbenchText::Size::caption, pagesHolder_);
    selectionNote_->setObjectName(QStringLiteral("selectionNote"));
    holder->addWidget(selectionNote_);
    pages_ = new QVBoxLayout;
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->setSpacing(10);
    holder->addLayout(pages_);
    // The group starts collapsed, so the pages stay hidden until the user opens it.
    pagesGroup_->setContent(pagesHolder_);

    digestButton_ = new QPushButton(this);
    // A click goes straight to the model; whether the button can be clicked is decided in
    // refresh().
    connect(digestButton_, &QPushButton::clicked, &model_, &ResearchDataWorkbenchModel::createEvidenceDigest);
    auto* digestRow = new QHBoxLayout;
    digestRow->addWidget(digestButton_, 0, Qt::AlignVCenter);
    digestRow->addStretch(1);

    note_ = WorkbenchText::secondary(
        tr("Evidence Digest stays offline. Model Synthesis is a separate, evidence-cited workflow configured below."),
        WorkbenchText::Size::caption, this);

    const ResearchDataWorkbenchModel::Services& services = model_.services();
    panel_ = new ModelSynthesisPanel(model_.project(), model_.settings(), model_.workflow(), model_.context(),
                                     services.synthesis, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(pagesGroup_);
    column->addLayout(digestRow);
    column->addWidget(note_);
    // makeDigestBox must run before the first refresh(), because showDigest reads digestBox_.
    column->addWidget(makeDigestBox());
    column->addWidget(panel_);

    // Every workflow change refreshes ticks, the note, the button and the digest.
    connect(&model_.workflow(), &StudyWorkflowController::changed, this, &EvidenceSection::refresh);
    refresh();
}

QWidget* EvidenceSection::makeDigestBox()
{
    digestBox_ = new QGroupBox(tr("Evidence digest"), this);
    auto* column = new QVBoxLayout(digestBox_);
    column->setSpacing(6);
    digestText_ = new QLabel(digestBox_);
    digestText_->setTextFormat(Qt::PlainText);
    digestText_->setWordWrap(true);
    digestText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(digestText_);
    references_ = new QVBoxLayout;
    references_->setSpacing(2);
    column->addLayout(references_);
    return digestBox_;
}

PageTextSpan EvidenceSection::pageSpan(std::int64_t pageNumber, const std::string& text)
{
    // A whole page as a span: start 0, end the grapheme count, so a page of 5 graphemes gives 0 to
    // 5.
    return {.pageNumber = pageNumber, .startOffset = 0, .endOffset = static_cast<std::int64_t>(graphemeCount(text))};
}

void EvidenceSection::setArtifacts(const std::vector<std::shared_ptr<DocumentTextArtifactEntity>>& artifacts,
                                   const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    // The ids are compared in order; the same artifacts in the same order return early and keep
    // the built rows.
    std::vector<QUuid> ids;
    for (const auto& artifact : artifacts)
        ids.push_back(artifact->id());
    if (ids == listedArtifacts_)
        return;
    listedArtifacts_ = std::move(ids);
    // Old rows go, and so do the records that point at their widgets, before any new row is made.
    clearRows(pages_);
    toggles_.clear();
    titles_.clear();
    titleOf_.clear();

    for (const auto& artifact : artifacts) {
        DocumentTextArtifact text;
        // A text that fails to decode is skipped, but its id stays in listedArtifacts_, so it is
        // not tried again until the set of texts changes.
        try {
            text = StudyArtifactService::decodeTextArtifact(*artifact);
        } catch (const std::exception&) {
            // Left out, and not told.
            continue;
        }
        QString title;
        // The title comes from the document with a matching id; with several matches the last
        // wins, and with none the title stays empty and is still recorded.
        for (const auto& document : documents) {
            if (document->id() == artifact->documentID())
                title = document->extractedTitle().value_or(QString());
        }
        auto* entry = new QWidget(pagesHolder_);
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* heading = new QLabel(title, entry);
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        QFont subheadline = heading->font();
        subheadline.setPointSizeF(subheadline.pointSizeF() * 0.93);
        subheadline.setWeight(QFont::DemiBold);
        heading->setFont(subheadline);
        column->addWidget(heading);
        titles_.append(title);
        // The size of titleOf_ decides whether the selection note shows, since that needs more
        // than one listed text.
        titleOf_[artifact->id()] = title;

        const QUuid artifactID = artifact->id();
        for (const DocumentPageText& page : text.pages) {
            const PageTextSpan span = pageSpan(page.pageNumber, page.text);
            auto* toggle = new QCheckBox(tr("Page %1").arg(page.pageNumber), entry);
            toggle->setAccessibleDescription(tr("Includes this page as a source reference in the evidence digest"));
            toggle->setToolTip(toggle->accessibleDescription());
            QLabel* preview =
                WorkbenchText::secondary(prefix(page.text, kPagePreviewLength), WorkbenchText::Size::caption, entry);
            // Two lines at most.
            preview->setMaximumHeight(preview->fontMetrics().lineSpacing() * 2);
            // Indents the preview by the check indicator's width plus 6 pixels.
            preview->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
            // clicked, not toggled: refresh() sets the boxes with setChecked, which does not send
            // clicked, so mirroring the workflow never writes back into it.
            connect(toggle, &QCheckBox::clicked, this,
                    [this, artifactID, span](bool checked) { togglePage(artifactID, span, checked); });
            column->addWidget(toggle);
            column->addWidget(preview);
            toggles_.push_back({artifactID, span, toggle, preview});
        }
        pages_->addWidget(entry);
    }
    refresh();
}

void EvidenceSection::togglePage(const QUuid& artifactID, const PageTextSpan& span, bool checked)
{
    StudyWorkflowController& workflow = model_.workflow();
    const std::optional<SynthesisSelection>& selection = workflow.selection();
    // The notice is written before setPageSelected, while the selection still names the earlier
    // text. With 3 pages ticked in "Report", a tick in another text reads "Unticked the 3 pages
    // ticked in “Report”…"; an unknown or empty title reads "an earlier version of the study
    // text".
    if (checked && selection && selection->artifactID != artifactID) {
        const auto title = titleOf_.find(selection->artifactID);
        const QString source = title != titleOf_.end() && !title->second.isEmpty()
            ? tr("\u201C%1\u201D").arg(title->second)
            : tr("an earlier version of the study text");
        const auto count = selection->spans.size();
        untickedNotice_ = count == 1
            ? tr("Unticked the page ticked in %1: evidence comes from one document at a time.").arg(source)
            : tr("Unticked the %n pages ticked in %1: evidence comes from one document at a time.", nullptr, int(count))
                  .arg(source);
    }
    // The workflow decides what stays ticked; the notice is dropped only once nothing is selected.
    workflow.setPageSelected(checked, span, artifactID);
    // The notice stays while the ticks are in the document it tells of.
    if (!workflow.selection())
        untickedNotice_.reset();
    showSelectionNote();
}

void EvidenceSection::showSelectionNote()
{
    // The notice shows in normal text colour, while the standing rule shows in the placeholder
    // colour.
    if (untickedNotice_) {
        selectionNote_->setText(*untickedNotice_);
        selectionNote_->setForegroundRole(QPalette::WindowText);
    } else {
        selectionNote_->setText(tr("Evidence comes from one document at a time: ticking a page of another document "
                                   "unticks the pages already ticked."));
        selectionNote_->setForegroundRole(QPalette::PlaceholderText);
    }
    selectionNote_->setAccessibleName(selectionNote_->text());
    // Shown while there is a notice, or when more than one text is listed (titleOf_ is keyed by
    // artifact id).
    selectionNote_->setVisible(untickedNotice_.has_value() || titleOf_.size() > 1);
}

void EvidenceSection::refresh()
{
    const StudyWorkflowController& workflow = model_.workflow();
    // Each box follows the workflow; setChecked sends no clicked, so togglePage is not called
    // back.
    for (const PageToggle& page : toggles_)
        page.toggle->setChecked(workflow.isPageSelected(page.span, page.artifactID));
    showSelectionNote();
    digestButton_->setText(workflow.synthesizing() ? tr("Creating Digest…") : tr("Create Evidence Digest"));
    digestButton_->setAccessibleName(digestButton_->text());
    // Enabled only while there is a selection and no digest is being made.
    digestButton_->setEnabled(workflow.selection().has_value() && !workflow.synthesizing());
    showDigest();
}

void EvidenceSection::showDigest()
{
    const std::optional<StudySynthesisResult>& result = model_.workflow().synthesisResult();
    // The box hides without a result. The early return for an unchanged result keeps its lines and
    // the user's text selection.
    digestBox_->setVisible(result.has_value());
    // The same digest keeps its lines, and what the user selected in its text.
    if (!result || result == shownResult_)
        return;
    shownResult_ = result;
    digestText_->setText(result->text);
    // Removes the old result's reference lines before the new ones are added.
    clearRows(references_);
    const QColor secondary = digestBox_->palette().color(QPalette::PlaceholderText);
    for (const EvidencePreview& excerpt : result->evidence) {
        auto* line = new QWidget(digestBox_);
        QLabel* text = WorkbenchText::secondary(
            tr("Page reference %1: %2")
                .arg(QString::number(excerpt.pageNumber), prefix(excerpt.text, kReferenceLength)),
            WorkbenchText::Size::caption, line);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        // The icon is top-aligned so it stays beside the first line when the excerpt wraps.
        layout->addWidget(symbolLabel(SystemSymbol::docText, secondary, text->font(), line), 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        line->setAccessibleName(tr("Evidence reference from page %1").arg(excerpt.pageNumber));
        references_->addWidget(line);
    }
}

QStringList EvidenceSection::artifactTitles() const
{
    return titles_;
}

QCheckBox* EvidenceSection::pageToggle(const QUuid& artifactID, std::int64_t pageNumber) const
{
    // First toggle whose artifact and page number match; null when none does.
    for (const PageToggle& page : toggles_) {
        if (page.artifactID == artifactID && page.span.pageNumber == pageNumber)
            return page.toggle;
    }
    return nullptr;
}

QLabel* EvidenceSection::pagePreview(const QUuid& artifactID, std::int64_t pageNumber) const
{
    // Same search as pageToggle, returning the preview label instead.
    for (const PageToggle& page : toggles_) {
        if (page.artifactID == artifactID && page.span.pageNumber == pageNumber)
            return page.preview;
    }
    return nullptr;
}

QList<QWidget*> EvidenceSection::referenceLines() const
{
    QList<QWidget*> lines;
    // Each item in references_ is one reference line added by showDigest.
    for (int index = 0; index < references_->count(); ++index)
        lines.append(references_->itemAt(index)->widget());
    return lines;
}

} // namespace quillbrae
