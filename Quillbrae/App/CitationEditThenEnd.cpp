// The app as its entry starts it, in the data and settings folders of its environment, for the
// tests that end it while an edit is only in the window. It stores a batch with one document
// (year 2001), opens the document in the citation editor of the classic window, types the year
// 1999 and leaves the editor with Escape, saving nothing itself. Then, with the argument "quit",
// it presses Ctrl+Q; with "signal", it prints "edited" on a line of its own and waits to be ended.
// It exits with 2 when it cannot get that far.

#include "App/QuillbraeApp.h"
#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Library/InventoryView.h"
#include "Library/InventoryViewModel.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/RootView.h"
#include "Research/LocalAnalysisServiceCalls.h"
#include "Resolution/ResolutionScanPasses.h"
#include "Resolution/ReviewEditorView.h"
#include "Store/StoreContext.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

int stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quillbrae;
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillbrae");
    QApplication::setOrganizationName("Quillbrae");
    const QString ending = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (ending != "quit" && ending != "signal")
        return stop("usage: CitationEditThenEnd quit|signal");
    qputenv("QUILLBRAE_TALVIK_WORKBENCH", "0");
    qputenv("QUILLBRAE_TALVIK_DROP_SHELF", "0");

    QSettings defaults;
    defaults.setValue("hasCompletedWelcome", true);
    LocalAnalysisServiceCalls localAnalysis;
    ResolutionScanPasses scanPasses;
    QuillbraeApp app(defaults, localAnalysis, scanPasses);
    if (!app.start())
        return stop("the app did not start");
    app.endOnTerminationSignals();

    auto batch = std::make_shared<BatchEntity>("Papers", QByteArray(), QByteArray());
    batch->setState(BatchState::inventoried);
    auto document = std::make_shared<DocumentEntity>("paper.pdf", "com.adobe.pdf", "pdf", 10, QString(64, 'a'), 0);
    document->setExtractedTitle("A Paper");
    document->setExtractedYear("2001");
    document->setBatch(batch);
    app.context()->insert(batch);
    app.context()->insert(document);
    app.context()->save();

    MainWindow* window = app.mainWindows().first();
    if (!QTest::qWaitForWindowActive(window))
        return stop("the window did not come up");
    auto* root = window->findChild<RootView*>();
    root->setSelection(SidebarSelection::batchRow(batch));
    auto* inventory = qobject_cast<InventoryView*>(root->detail());
    if (!inventory)
        return stop("no inventory");
    inventory->model().openEditor({document});
    ReviewEditorView* editor = nullptr;
    if (!QTest::qWaitFor([&] {
            editor = inventory->findChild<ReviewEditorView*>();
            return editor && editor->isVisible();
        }))
        return stop("no editor");
    QWidget* year = nullptr;
    for (QWidget* field : editor->findChildren<QWidget*>())
        if (field->accessibleName() == "Year")
            year = field;
    if (!year)
        return stop("no year field");
    year->setFocus();
    QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(year, "1999");
    QTest::keyClick(year, Qt::Key_Escape);
    if (!QTest::qWaitFor([&] { return !editor->isVisible(); }))
        return stop("Escape left the editor open");
    if (document->extractedYear() != "1999")
        return stop("the edit did not reach the document");

    if (ending == "quit") {
        // Pressed once the app runs its event loop, as a user's key would reach it.
        QTimer::singleShot(0, window, [window] {
            window->activateWindow();
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        });
    } else {
        std::puts("edited");
        std::fflush(stdout);
    }
    return QApplication::exec();
}
