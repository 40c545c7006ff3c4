#include "AppProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

// The shared objects the loader loaded into the app up to its first window (the app ends there when
// asked to report it), by the names it looked for, as its own log gives them.
QStringList librariesLoadedUpToTheFirstWindow(bool classicWindow)
{
    QTemporaryDir home;
    QProcessEnvironment environment = testing::privateAppEnvironment(home.path());
    environment.insert("QUILLBRAE_REPORT_FIRST_WINDOW", "1");
    if (classicWindow)
        environment.insert("QUILLBRAE_TALVIK_WORKBENCH", "0");
    else
        environment.remove("QUILLBRAE_TALVIK_WORKBENCH");
    environment.insert("LD_DEBUG", "files");
    environment.insert("LD_DEBUG_OUTPUT", home.filePath("loader"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(qEnvironmentVariable("QUILLBRAE_APP_EXECUTABLE"), {});
    EXPECT_TRUE(app.waitForStarted());
    const qint64 process = app.processId();
    EXPECT_TRUE(app.waitForFinished(60000));
    EXPECT_EQ(app.readAllStandardOutput().trimmed(), "first window shown") << app.readAllStandardError().toStdString();

    QFile log(home.filePath("loader.%1").arg(process));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    QStringList libraries;
    const QRegularExpression loaded(QStringLiteral(R"(file=(\S+) .*(needed by|dynamically loaded by))"));
    for (auto match = loaded.globalMatch(QString::fromUtf8(log.readAll())); match.hasNext();)
        libraries.append(QFileInfo(match.next().captured(1)).fileName());
    return libraries;
}

// The libraries behind the modules loaded on first use (documents, HTTP) stay out of a start, in
// either window: a library the app linked again, or a start that reads a document or a URL, would
// bring them back.
TEST(StartLibraries, TheFirstWindowShowsWithoutTheLibrariesLoadedOnFirstUse)
{
    // The modules, the document libraries, and libcurl with libraries that only it needs.
    const QStringList firstUse = QStringLiteral("QuillbraeDocumentLibraries.so QuillbraeHTTPTransport.so libpoppler "
                                                "libtesseract liblept libzip libexiv2 libcurl libnghttp2 libssh2 "
                                                "librtmp libldap libgssapi_krb5 libpsl")
                                     .split(u' ');
    for (const bool classicWindow : {false, true}) {
        const QStringList libraries = librariesLoadedUpToTheFirstWindow(classicWindow);
        // The log is read: the window's own toolkit is in it.
        EXPECT_TRUE(libraries.contains("libQt6Widgets.so.6")) << classicWindow;
        for (const QString& library : libraries) {
            for (const QString& name : firstUse)
                EXPECT_FALSE(library.startsWith(name)) << library.toStdString() << " classic " << classicWindow;
        }
    }
}

} // namespace
} // namespace quillbrae
