#pragma once

#include "Library/CitationLibraryModel.h"
#include "Library/CitationLibraryTableModel.h"

#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QDialog;
class QLabel;
class QLineEdit;
class QListView;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace quillbrae {

// The citation library in one of its four modes: the documents of every batch that the mode
// shows, following the store as it changes. The review queue lists the documents that need
// review, to accept or dismiss in bulk or to open one in the citation editor; the other modes show
// a sortable table of accepted citations that can be exported as shown and, in the citations
// mode, added to a research project. A search field filters either. Both lists are views of one
// item model, so they draw only the rows in sight, however many documents the library holds.
class CitationLibraryView : public QWidget {
    Q_OBJECT

public:
    CitationLibraryView(LibraryMode mode, CitationLibraryEnvironment environment, QWidget* parent = nullptr);

    CitationLibraryModel& model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeEmptyState(QWidget* parent);
    QWidget* makeLoadingState(QWidget* parent);
    QWidget* makeReviewPage(QWidget* parent);
    QWidget* makeTablePage(QWidget* parent);
    QWidget* makeHeader(QWidget* parent, QLabel*& count);
    void showRows();
    void showState();
    void showSelections();
    // The shown rows' ids the view has selected, added to the model's selection, and those it has
    // not, taken out of it; ids of rows not shown stay as they are.
    QSet<QUuid> editedSelection(const QAbstractItemView& view, const QSet<QUuid>& selection) const;
    void showEditor();
    void showAlert();
    void fillProjectMenu();

    CitationLibraryModel model_;
    CitationLibraryTableModel* rows_;
    QLineEdit* search_;
    QStackedWidget* pages_;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* reviewCount_ = nullptr;
    QLabel* tableCount_ = nullptr;
    QListView* reviewList_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* review_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* dismiss_ = nullptr;
    QToolButton* addToProject_ = nullptr;
    QToolButton* export_ = nullptr;
    QPointer<QDialog> editor_;
    QPointer<QMessageBox> alert_;
    // Set while the views show the model's selection, so that it is not taken back as the user's.
    bool showingModelSelection_ = false;
};

} // namespace quillbrae
