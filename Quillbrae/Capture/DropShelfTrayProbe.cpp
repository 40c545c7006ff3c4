// Test-only: the drop shelf on a real X display, for the test that clicks its status icon. It
// installs the shelf as three appearing main windows would, then reports on standard output
// "installed" when the first status icon was the only one ever made, and each time the panel is
// shown or hidden ("panel shown", "panel hidden").

#include "Capture/DropShelfPopover.h"
#include "Capture/DropShelfStatusController.h"
#include "Capture/DropShelfStore.h"
#include "Capture/SystemCaptureReferences.h"
#include "WorkbenchNavigation/WorkbenchNavigationModel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QSystemTrayIcon>

#include <cstdio>

namespace {

void report(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Reports the panel's showing and hiding as they happen, however close together.
class PanelWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            report("panel shown");
        else if (event->type() == QEvent::Hide)
            report("panel hidden");
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    using namespace quillbrae;
    DropShelfStore store(DropShelfIntakeWorker(DropShelfFileAccess::system(), CaptureRoutingPolicy(),
                                               makeSystemCaptureReferenceStore()));
    WorkbenchNavigationModel navigation;
    // Read only: the probe never closes the drop window.
    QSettings defaults;
    DropShelfStatusController controller(defaults);
    PanelWatcher watcher;
    controller.popover()->installEventFilter(&watcher);
    // A second icon could only replace the first, which would then be gone.
    QPointer<QSystemTrayIcon> first;
    bool oneIcon = true;
    for (int window = 0; window < 3; ++window) {
        controller.install(store, navigation);
        controller.installStatusItem();
        if (window == 0)
            first = controller.statusItem();
        oneIcon = oneIcon && first && controller.statusItem() == first;
    }
    if (!controller.statusItem())
        report("installed without a status area");
    else
        report(oneIcon ? "installed" : "installed another status icon");
    return QApplication::exec();
}
