// The smallest Qt Widgets program that shows a window, built with the app's flags: what a start of
// the app is measured against.
#include "App/FirstWindowReport.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Hello, world"));
    window.resize(1024, 700);
    quillbrae::reportFirstWindowShown(window);
    window.show();
    return QApplication::exec();
}
