#include "App/FirstWindowReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace quillbrae {
namespace {

// Watches every object, because the window's native window does not exist before it is shown and
// its first exposure may be delivered while it is being shown.
class FirstExposureWatcher : public QObject {
public:
    explicit FirstExposureWatcher(QWidget& window) : QObject(&window), window_(&window) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle()
            && window_->windowHandle()->isExposed()) {
            qApp->removeEventFilter(this);
            // The exposure is painted while it is handled, after this filter: the line follows it.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first window shown\n", stdout);
                std::fflush(stdout);
                // Not quit(), which a window may refuse by keeping itself open.
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void reportFirstWindowShown(QWidget& window)
{
    if (qgetenv("QUILLBRAE_REPORT_FIRST_WINDOW") != "1")
        return;
    qApp->installEventFilter(new FirstExposureWatcher(window));
}

} // namespace quillbrae
