#pragma once

#include "ResearchEntities/StudyArtifactCandidateEntity.h"

#include "Tabular/TabularDataset.h"

#include <QGroupBox>
#include <QList>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbrae {

class CandidateReviewSession;

// The review card of one table or figure candidate in the data workbench: where it came from, and,
// while a table is pending, its grid of headers and cells to correct, what still blocks its
// acceptance, the undo, redo and reset of its edits, and the Accept and Reject buttons. Each field
// of the grid is an edit buffer: it stores its text when the user presses Return or leaves it.
//
// Clicking anywhere on the card, or moving the keyboard focus into it, makes it the focused card,
// whose buttons alone answer Ctrl+Z (undo), Ctrl+Shift+Z (redo) and Ctrl+Return (accept). In a
// field that has typing of its own to undo, Ctrl+Z undoes the typing first.
class CandidateReviewCard final : public QGroupBox {
    Q_OBJECT

public:
    // The session must outlive the card.
    CandidateReviewCard(std::shared_ptr<StudyArtifactCandidateEntity> candidate, CandidateReviewSession& session,
                        QWidget* parent = nullptr);
    ~CandidateReviewCard() override;

    const std::shared_ptr<StudyArtifactCandidateEntity>& candidate() const { return candidate_; }

    // Shows the candidate and its editing state again; a field being typed in keeps its text. While
    // its window is being hidden or closed the card waits until it is shown again.
    void refresh();

    QLabel& titleLabel() const { return *title_; }
    QLabel& captionLabel() const { return *caption_; }
    QLabel& stateLabel() const { return *state_; }
    QLabel& sourceLine() const { return *source_; }
    QLabel& figureNote() const { return *figureNote_; }
    // The grid with its issues, field errors, summary and history controls; shown only while a
    // pending table's payload decodes.
    QWidget& editor() const { return *editor_; }
    QScrollArea& gridArea() const { return *gridArea_; }
    // The fields of the grid as built; null outside it.
    QLineEdit* headerField(int column) const;
    QLineEdit* cellField(int row, int column) const;
    // The texts of the issue lines and of the field error lines, in their order.
    QStringList issueTexts() const;
    QStringList fieldErrorTexts() const;
    QLabel& summaryLabel() const { return *summary_; }
    QPushButton& undoButton() const { return *undo_; }
    QPushButton& redoButton() const { return *redo_; }
    QPushButton& resetButton() const { return *reset_; }
    // Shown only while the candidate is pending.
    QWidget& decisionRow() const { return *decisionRow_; }
    QPushButton& acceptButton() const { return *accept_; }
    QPushButton& rejectButton() const { return *reject_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeEditor();
    QWidget* makeDecisionRow();
    void rebuildGrid(const TabularDataset& table);
    QLineEdit* makeField(std::optional<int> row, int column, const QString& placeholder, const QString& name);
    void showField(QLineEdit* field, std::optional<int> row, int column, bool afterCommit);
    void commitField(QLineEdit* field);
    // Stores what is being typed in a field of this card before a shortcut acts on the card.
    void commitFocusedField();
    void showLines(QVBoxLayout* lines, const QStringList& texts);
    void focusChanged(QWidget* now);
    void disconnectFields();
    void showShortcuts();

    std::shared_ptr<StudyArtifactCandidateEntity> candidate_;
    CandidateReviewSession& session_;

    QLabel* symbol_;
    QLabel* title_;
    QLabel* caption_;
    QLabel* state_;
    QLabel* source_;
    // The title of the document the candidate was found in, read once.
    QString documentTitle_;
    QLabel* figureNote_;
    QWidget* editor_;
    QScrollArea* gridArea_ = nullptr;
    QVBoxLayout* issues_ = nullptr;
    QVBoxLayout* fieldErrors_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* redo_ = nullptr;
    QPushButton* reset_ = nullptr;
    QWidget* decisionRow_;
    QPushButton* accept_ = nullptr;
    QPushButton* reject_ = nullptr;

    bool refreshPending_ = false;
    // The table the grid was built from: its shape, and the names of its columns then.
    std::optional<TabularDataset> builtFrom_;
    std::vector<QLineEdit*> headerFields_;
    std::vector<std::vector<QLineEdit*>> cellFields_;
};

} // namespace quillbrae
