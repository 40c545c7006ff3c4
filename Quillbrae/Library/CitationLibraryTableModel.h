#pragma once

#include "Library/CitationLibraryModel.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

// The library's rows over the model's shown documents: the table's four columns, and in the first
// column all a review row shows. It holds no widget, so a view draws only the rows in sight. The
// rows follow the library model's rowsChanged; sorting is the library model's.
class CitationLibraryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // The document's id, a QUuid.
        documentIDRole = Qt::UserRole + 1,
        relativePathRole,
        // The DOI, absent when the document has none.
        doiRole,
        // The texts of a review row's detail line after the DOI: author, year, source and path.
        reviewDetailsRole,
    };

    explicit CitationLibraryTableModel(CitationLibraryModel& model, QObject* parent = nullptr);

    // The colours and fonts the cells take their tones and sizes from: the view's.
    void setLook(const QPalette& palette, const QFont& font);

    static QString title(LibraryColumn column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::shared_ptr<DocumentEntity>& document(int row) const { return rows_[std::size_t(row)]; }
    // The row of the document, or -1 when it is not shown.
    int rowOf(const QUuid& id) const;

private:
    void showRows();
    QString cellText(const DocumentEntity& document, LibraryColumn column) const;

    CitationLibraryModel& model_;
    std::vector<std::shared_ptr<DocumentEntity>> rows_;
    // Made when first asked after the rows changed: a keystroke that changes the rows of a library
    // without a selection asks for none.
    mutable QHash<QUuid, int> rowOfID_;
    QPalette palette_;
    QFont font_;
};

} // namespace quillbrae
