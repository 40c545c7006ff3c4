/*
 * Starts the Qt application, shows the main window and runs the event loop until it quits.
 */
#include "MainWindow/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // QSettings and QStandardPaths use these names to place the app's files.
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");

    quillbrae::MainWindow window;
    window.show();
    return QApplication::exec();
}
