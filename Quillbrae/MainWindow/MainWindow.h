#pragma once

#include <QMainWindow>

namespace quillbrae {

// One main window of the app: 1280 by 800 at first, showing the content it is given.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Takes ownership of the content.
    explicit MainWindow(QWidget* content, QWidget* parent = nullptr);

    // Adds "Drop Shelf" to the File menu, which asks for the drop shelf: the way to it where the
    // desktop has no status area.
    void offerDropShelf();

signals:
    // Each time the window is shown by the app (not when the desktop merely restores it).
    void appeared();
    void newWindowRequested();
    void settingsRequested();
    void dropShelfRequested();
    // File > Quit (Ctrl+Q): the whole app is to end, not only this window.
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace quillbrae
