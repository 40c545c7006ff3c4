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
}

void MainWindow::offerDropShelf()
{
    auto* fileMenu = menuBar()->findChild<QMenu*>(QStringLiteral("fileMenu"));
    fileMenu->addAction(tr("Drop Shelf"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this,
                        &MainWindow::dropShelfRequested);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        emit appeared();
}

} // namespace quillbrae
