#pragma once

#include "Foundation/SystemSymbol.h"
#include "Library/InventoryDocuments.h"
#include "Resolution/SheetStyle.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPalette>
#include <QUuid>

#include <memory>
#include <vector>

namespace quillbrae {

class InventoryListState;

// The inventory table's rows over the screen's visible documents: seven columns, the cells read
// from each document as it stands, sorting handed to the screen's list state. It holds no widget, so a
// view draws only the rows in sight, ten thousand documents or ten.
class InventoryTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // The document's id, a QUuid.
        documentIDRole = Qt::UserRole + 1,
        // The path shown under the proposed name.
        relativePathRole,
    };

    explicit InventoryTableModel(InventoryListState& list, QObject* parent = nullptr);

    // The colours and fonts the cells take their tones and sizes from: the view's.
    void setLook(const QPalette& palette, const QFont& font);

    static QString title(InventoryColumn column);
    static bool isSortable(InventoryColumn column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A column of -1 gives back the order of the paths; the Library column is not sorted by.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const std::shared_ptr<DocumentEntity>& document(int row) const { return rows_[std::size_t(row)]; }
    // The row of the document, or -1 when it is not shown.
    int rowOf(const QUuid& id) const;

private:
    struct Look {
        QString text;
        SystemSymbol symbol;
        Tone tone;
    };
    static Look statusLook(const QString& extractionState);

    void showVisibleDocuments();
    QVariant cellText(const DocumentEntity& document, InventoryColumn column) const;
    QVariant cellTone(const DocumentEntity& document, InventoryColumn column) const;
    QVariant cellFont(const DocumentEntity& document, InventoryColumn column) const;
    QIcon icon(SystemSymbol symbol, Tone tone) const;

    InventoryListState& list_;
    std::vector<std::shared_ptr<DocumentEntity>> rows_;
    QHash<QUuid, int> rowOfID_;
    QPalette palette_;
    QFont font_;
    mutable QHash<int, QIcon> icons_;
};

} // namespace quillbrae
