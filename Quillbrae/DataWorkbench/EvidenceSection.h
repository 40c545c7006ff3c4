#pragma once

#include "ResearchEntities/DocumentTextArtifactEntity.h"
#include "Study/StudyWorkflowController.h"
#include "Synthesis/PageTextSpan.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillbrae {

class DisclosureGroup;
class DocumentEntity;
class ModelSynthesisPanel;
class ResearchDataWorkbenchModel;

// The evidence block of the workbench's study section, shown while the project's documents have
// current study text: the pages of each current study text to tick as evidence (in a group
// "Evidence pages", collapsed at first), the button that makes the offline Evidence Digest from the
// ticked pages, the digest with one reference line per page excerpt, and the model synthesis panel,
// which works from the same ticked pages. The ticks and the digest are the workflow's.
class EvidenceSection final : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the section.
    explicit EvidenceSection(ResearchDataWorkbenchModel& model, QWidget* parent = nullptr);

    // Lists the pages of these study texts, each under the title of its document; a text whose
    // pages cannot be read is left out. Built again only when the texts are others.
    void setArtifacts(const std::vector<std::shared_ptr<DocumentTextArtifactEntity>>& artifacts,
                      const std::vector<std::shared_ptr<DocumentEntity>>& documents);
    // Shows the workflow's ticks and digest again.
    void refresh();

    DisclosureGroup& pagesGroup() const { return *pagesGroup_; }
    // The titles of the listed texts, in order.
    QStringList artifactTitles() const;
    // The toggle of a page of a listed text; null when it is not listed.
    QCheckBox* pageToggle(const QUuid& artifactID, std::int64_t pageNumber) const;
    // The page text under a toggle.
    QLabel* pagePreview(const QUuid& artifactID, std::int64_t pageNumber) const;
    // Above the pages, while more than one study text is listed: that the ticked pages come from
    // one text at a time, and after a tick in another text unticked the first one's pages, which.
    QLabel& selectionNote() const { return *selectionNote_; }
    QPushButton& digestButton() const { return *digestButton_; }
    QLabel& note() const { return *note_; }
    // Shown while the workflow has a digest.
    QGroupBox& digestBox() const { return *digestBox_; }
    QLabel& digestText() const { return *digestText_; }
    // One line per excerpt of the digest: "Page reference 2: …", each accessible as "Evidence
    // reference from page 2".
    QList<QWidget*> referenceLines() const;
    ModelSynthesisPanel& synthesisPanel() const { return *panel_; }

    // The span of a whole page: from its first character to past its last.
    static PageTextSpan pageSpan(std::int64_t pageNumber, const std::string& text);

private:
    struct PageToggle {
        QUuid artifactID;
        PageTextSpan span;
        QCheckBox* toggle;
        QLabel* preview;
    };

    QWidget* makeDigestBox();
    void showDigest();
    void showSelectionNote();
    // A toggle of the user's: a tick in another text than the selection's says what it unticks.
    void togglePage(const QUuid& artifactID, const PageTextSpan& span, bool checked);

    ResearchDataWorkbenchModel& model_;
    DisclosureGroup* pagesGroup_;
    QWidget* pagesHolder_;
    QVBoxLayout* pages_;
    QLabel* selectionNote_;
    QPushButton* digestButton_;
    QLabel* note_;
    QGroupBox* digestBox_;
    QLabel* digestText_;
    QVBoxLayout* references_;
    ModelSynthesisPanel* panel_;

    std::vector<QUuid> listedArtifacts_;
    QStringList titles_;
    std::map<QUuid, QString> titleOf_;
    // What the last tick in another text unticked; kept until the ticks are all gone or another
    // text's tick unticks others.
    std::optional<QString> untickedNotice_;
    std::vector<PageToggle> toggles_;
    // The digest the box shows.
    std::optional<StudySynthesisResult> shownResult_;
};

} // namespace quillbrae
