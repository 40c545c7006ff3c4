/*
 * Builds the app's main window around a given content widget and turns its File menu commands, and
 * each show the app itself makes, into signals, leaving what they do to whoever listens. The
 * constructor names the File menu and the Quit action so that offerDropShelf can find them later.
 * offerDropShelf therefore only works after construction.
 */
#include "MainWindow/MainWindow.h"

#include <QKeySequence>
#include <QMenuBar>
#include <QShowEvent>

namespace quillbrae {

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 800;
} // namespace

MainWindow::MainWindow(QWidget* content, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Quillbrae");
    resize(kDefaultWidth, kDefaultHeight);
    setCentralWidget(content);

    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->addAction(tr("New Window"), QKeySequence::New, this, &MainWindow::newWindowRequested);
    fileMenu->addAction(tr("Settings…"), QKeySequence::Preferences, this, &MainWindow::settingsRequested);
    // Kept last: the offer of the drop shelf goes before it.
    fileMenu->addSeparator();
    // Ctrl+Q by name: the standard Quit binding is empty where the desktop's keyboard scheme has none.
    QAction* quit =
        fileMenu->addAction(tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, &MainWindow::quitRequested);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setMenuRole(QAction::QuitRole);
}

void MainWindow::offerDropShelf()
{
    auto* fileMenu = menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    auto* quit = fileMenu->findChild<QAction*>(QStringLiteral("quit"));
    auto* dropShelf = new QAction(tr("Drop Shelf"), fileMenu);
    dropShelf->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    connect(dropShelf, &QAction::triggered, this, &MainWindow::dropShelfRequested);
    // indexOf(quit) - 1 is the separator added before Quit, so the shelf lands above that
    // separator and Quit stays last. For example, New Window (0), Settings (1), separator (2) and
    // Quit (3) give index 2.
    fileMenu->insertAction(fileMenu->actions().at(fileMenu->actions().indexOf(quit) - 1), dropShelf);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        emit appeared();
}

} // namespace quillbrae
