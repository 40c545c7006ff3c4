#pragma once

#include "Library/CitationLibraryModel.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace quillbrae {

// The citation library in one of its four modes: the documents of every batch that the mode
// shows, following the store as it changes. The review queue lists the documents that need
// review, to accept or dismiss in bulk or to open one in the citation editor; the other modes show
// a sortable table of accepted citations that can be exported as shown and, in the citations
// mode, added to a research project. A search field filters either.
class CitationLibraryView : public QWidget {
    Q_OBJECT

public:
    CitationLibraryView(LibraryMode mode, CitationLibraryEnvironment environment, QWidget* parent = nullptr);

    CitationLibraryModel& model() { return model_; }

private:
    QWidget* makeEmptyState(QWidget* parent);
    QWidget* makeReviewPage(QWidget* parent);
    QWidget* makeTablePage(QWidget* parent);
    QWidget* makeHeader(QWidget* parent, QLabel*& count);
    void showRows();
    void showReviewRows(const CitationLibraryModel::Documents& rows);
    void showTableRows(const CitationLibraryModel::Documents& rows);
    void showState();
    void showSelections();
    void reviewSelectionEdited();
    void citationSelectionEdited();
    void showEditor();
    void showAlert();
    void fillProjectMenu();

    CitationLibraryModel model_;
    QLineEdit* search_;
    QStackedWidget* pages_;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyMessage_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* reviewCount_ = nullptr;
    QLabel* tableCount_ = nullptr;
    QListWidget* reviewList_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* review_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* dismiss_ = nullptr;
    QToolButton* addToProject_ = nullptr;
    QToolButton* export_ = nullptr;
    QPointer<QDialog> editor_;
    QPointer<QMessageBox> alert_;
    // The ids of the rows shown, in their order.
    QList<QUuid> shownIDs_;
};

} // namespace quillbrae
