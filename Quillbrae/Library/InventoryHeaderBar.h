#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quillbrae {

class ActivitySpinner;
class InventoryViewModel;

// The top row of the inventory screen: the batch's editable name; while work runs, a spinner, the
// button that stops a resolution, and the lookup's progress bar with its cancel button; then the
// batch's actions: "Rename in Place…", "Consolidate to Library", "Resolve Remaining…", the
// "Export" menu and the "More" menu. Every action carries its help text, disabled or not.
class InventoryHeaderBar : public QWidget {
    Q_OBJECT

public:
    explicit InventoryHeaderBar(InventoryViewModel& model, QWidget* parent = nullptr);

    // Puts the screen's search field at the end of the name's line, where a window keeps its search.
    void placeSearchField(QWidget* search);

protected:
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* makeNameField();
    QToolButton* makeIconButton(const QString& name, const QString& help);
    QToolButton* makeMenuButton(const QString& name, QMenu* menu);
    void showState();
    void showIcons();

    InventoryViewModel& model_;
    QLineEdit* name_;
    QWidget* searchSlot_ = nullptr;
    ActivitySpinner* spinner_;
    QToolButton* stopResolution_;
    QProgressBar* lookupProgress_;
    QLabel* lookupCount_;
    QToolButton* cancelLookup_;
    QPushButton* rename_;
    QPushButton* consolidate_;
    QPushButton* resolve_;
    QToolButton* export_;
    QToolButton* more_;
    QMenu* exportMenu_;
    QMenu* moreMenu_;
};

} // namespace quillbrae
