#include "App/SharedSchema.h"
#include "Foundation/DocumentEntity.h"
#include "Store/ObjectStore.h"
#include "Store/StoreContext.h"

#include "AppProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// A year typed into the citation editor and left there with Escape is only in the window when the
// app is told to end: by File > Quit, or by the system's request to end. Either way the store holds
// it when it is opened again.
TEST(AppEnding, AnEditLeftWithEscapeIsStoredWhenTheAppEnds)
{
    struct Case {
        const char* ending;
        bool waitsForSignal;
    };
    for (const Case c : {Case{"quit", false}, Case{"signal", true}}) {
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(testing::privateAppEnvironment(home.path()));
        app.start(qEnvironmentVariable("QUILLBRAE_CITATION_EDIT_THEN_END"), {c.ending});
        ASSERT_TRUE(app.waitForStarted()) << c.ending;
        if (c.waitsForSignal) {
            ASSERT_TRUE(app.canReadLine() || app.waitForReadyRead(60000))
                << c.ending << app.readAllStandardError().toStdString();
            ASSERT_EQ(app.readLine().trimmed(), "edited") << c.ending;
            app.terminate(); // SIGTERM
        }
        ASSERT_TRUE(app.waitForFinished(60000)) << c.ending;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << c.ending;
        EXPECT_EQ(app.exitCode(), 0) << c.ending << app.readAllStandardError().toStdString();

        ObjectStore store(home.filePath("data/Quillbrae/Quillbrae.sqlite"), sharedSchema());
        StoreContext context(store);
        const auto documents = context.fetchAll<DocumentEntity>();
        ASSERT_EQ(documents.size(), 1u) << c.ending;
        EXPECT_EQ(documents[0]->extractedYear(), "1999") << c.ending;
    }
}

} // namespace
} // namespace quillbrae
