#pragma once

#include "Resolution/ReviewEditorModel.h"

#include <QDialog>
#include <QPointer>

#include <map>

class QLabel;
class QMessageBox;

namespace quillbrae {

class DocumentDecisionBadge;

// The window-modal citation editor of one document, titled "Review Citation": the five citation
// fields, written into the document as the user types; the name the document is listed under,
// where its file lies and its current decision, following the edits; and Accept (Return), Not a
// Citation and Close (Escape). A decision saves and closes the editor; a failed save shows "Could
// Not Save" and keeps it open. Close saves nothing and leaves the edits in the document.
class ReviewEditorView : public QDialog {
    Q_OBJECT

public:
    // The context owns the document and must outlive the editor.
    ReviewEditorView(std::shared_ptr<DocumentEntity> document, StoreContext& context, QWidget* parent = nullptr);

private:
    QWidget* makeCitationSection();
    QWidget* makeProposedNameSection();
    QLayout* makeButtons();
    QWidget* makeField(ReviewEditorModel::Field field);
    void showDocument();
    void showSaveError();

    ReviewEditorModel model_;
    std::map<ReviewEditorModel::Field, QWidget*> fields_;
    QLabel* proposedName_ = nullptr;
    QLabel* source_ = nullptr;
    QLabel* path_ = nullptr;
    DocumentDecisionBadge* decision_ = nullptr;
    QPointer<QMessageBox> alert_;
};

} // namespace quillbrae
