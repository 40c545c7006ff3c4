/*
 * Tests offeredCaptureURLs against a table of URL lists and texts over a temporary folder that
 * holds a regular file, a folder, a symbolic link and a FIFO. Then tests pasteIntoDropShelf
 * against a store whose hashing a HashGate can hold, so a capture can be kept running while a
 * second paste arrives.
 */
#include "Capture/CaptureMimeData.h"

#include "Capture/DropShelfStore.h"

#include "CaptureAccessRecorder.h"
#include "CaptureHashGate.h"
#include "TemporaryDirectory.h"

#include <QMimeData>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillbrae {
namespace {

using testing::CaptureAccessRecorder;
using testing::HashGate;
using testing::TemporaryDirectory;
using testing::writeFile;

class CaptureMimeDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only paper.pdf is a regular file; each other entry exercises a different refusal in the
        // text path.
        writeFile(folder / "paper.pdf", "%PDF");
        std::filesystem::create_directory(folder / "notes");
        std::filesystem::create_symlink(folder / "paper.pdf", folder / "shortcut.pdf");
        // The FIFO case checks that text naming a FIFO is refused without blocking; if mkfifo
        // failed, that case would prove nothing, so the test stops.
        ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    }

    QString path(const char* name) const { return QString::fromStdString((folder / name).string()); }
    QUrl fileURL(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    TemporaryDirectory folder;
};

// An empty list sets no URLs and a null text sets no text, so a case can leave either format out
// entirely; an empty but non-null text would still be set.
std::unique_ptr<QMimeData> mimeData(const QList<QUrl>& urls, const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isNull())
        data->setText(text);
    return data;
}

TEST_F(CaptureMimeDataTest, OffersTheCapturableURLsFirstAndOtherwiseOneLinkOrRegularFileNamedByText)
{
    struct Case {
        const char* description;
        QList<QUrl> urls;
        QString text;
        QList<QUrl> offered;
    };
    // Each case gives the URLs and text offered and the URLs expected back; an empty expectation
    // means nothing is offered.
    const Case cases[] = {
        {"URLs keep their order; other schemes and scheme-less URLs drop out",
         {QUrl("mailto:reader@example.org"), QUrl("HTTPS://example.org/a.csv"), fileURL("paper.pdf"),
          QUrl("ftp://example.org/b.csv"), QUrl("example.org/c.pdf")},
         {},
         {QUrl("HTTPS://example.org/a.csv"), fileURL("paper.pdf")}},
        {"URLs win over text, which is not read",
         {fileURL("paper.pdf")},
         "https://example.org/",
         {fileURL("paper.pdf")}},
        {"text read when no URL is capturable",
         {QUrl("mailto:reader@example.org")},
         "https://example.org/x",
         {QUrl("https://example.org/x")}},
        {"a link amid white space",
         {},
         "  \n https://example.org/report.pdf \n",
         {QUrl("https://example.org/report.pdf")}},
        {"a link with its scheme in capitals", {}, "HTTP://example.org/", {QUrl("HTTP://example.org/")}},
        {"ordinary words", {}, "see the attached table", {}},
        {"a link of another scheme", {}, "ftp://example.org/b.csv", {}},
        {"two links on two lines", {}, "https://example.org/a\nhttps://example.org/b", {}},
        {"an absolute path of a regular file", {}, path("paper.pdf") + "\n", {fileURL("paper.pdf")}},
        {"a file URL of a regular file", {}, fileURL("paper.pdf").toString(), {fileURL("paper.pdf")}},
        {"a path of a folder", {}, path("notes"), {}},
        {"a path of a symbolic link", {}, path("shortcut.pdf"), {}},
        {"a path of a FIFO, refused without blocking", {}, path("pipe"), {}},
        {"a path of nothing", {}, path("missing.pdf"), {}},
        {"a file URL of a folder", {}, fileURL("notes").toString(), {}},
        {"a relative path", {}, "paper.pdf", {}},
        {"nothing at all", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto data = mimeData(c.urls, c.text);
        // The description is streamed into the failure message so a failing case names itself.
        EXPECT_EQ(offeredCaptureURLs(*data), c.offered) << c.description;
    }
}

class PasteIntoDropShelfTest : public CaptureMimeDataTest {
protected:
    CaptureAccessRecorder access;
    HashGate gate;
    // The store's intake worker hashes through the gate, which lets a test pause on a named file.
    DropShelfStore store{DropShelfIntakeWorker(gate.access(), CaptureRoutingPolicy(), access.makeStore())};
};

TEST_F(PasteIntoDropShelfTest, WhatIsOfferedIsCapturedAsAPaste)
{
    const auto data = mimeData({}, " https://example.org/report.pdf\n");

    EXPECT_EQ(pasteIntoDropShelf(store, data.get()), PasteResult::captured);

    // The capture finishes asynchronously, so qWaitFor spins the event loop until the phase is
    // ready before the batch is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->intake(), CaptureIntake::paste);
    ASSERT_EQ(store.batch()->items().size(), 1U);
    // The surrounding space and newline are gone from the captured address.
    EXPECT_EQ(store.batch()->items()[0].source().remoteURI(), "https://example.org/report.pdf");
}

TEST_F(PasteIntoDropShelfTest, NothingOfferedIsReportedThroughTheStoreWhenNoCaptureRuns)
{
    const auto data = mimeData({}, "see the attached table");

    EXPECT_EQ(pasteIntoDropShelf(store, data.get()), PasteResult::refused);
    EXPECT_EQ(store.phase(), DropShelfPhase::failed("Copy a file or an HTTP link, then try again."));

    // A null data pointer stands for an empty clipboard and is refused the same way.
    EXPECT_EQ(pasteIntoDropShelf(store, nullptr), PasteResult::refused) << "an empty clipboard";
}

TEST_F(PasteIntoDropShelfTest, NothingOfferedLeavesARunningCaptureAlone)
{
    // Holding paper.pdf stops its capture at the gate, which keeps the store reading until letGo.
    gate.hold("paper.pdf", HashGate::OnStop::cancel);
    store.capture({fileURL("paper.pdf")}, CaptureIntake::drop);
    // Waiting until the gate is reached makes sure the capture is really running when the paste
    // arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.isWaiting("paper.pdf"); }));
    const auto running = store.operationID();

    const auto data = mimeData({}, "see the attached table");
    EXPECT_EQ(pasteIntoDropShelf(store, data.get()), PasteResult::refusedWhileCapturing);

    // The running capture is untouched: it is still reading one item under the same operation, and
    // it finishes normally once released.
    EXPECT_EQ(store.phase(), DropShelfPhase::reading(1));
    EXPECT_EQ(store.operationID(), running);
    gate.letGo("paper.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.phase() == DropShelfPhase::ready(); }));
    EXPECT_EQ(store.batch()->items()[0].originalName(), "paper.pdf");
}

} // namespace
} // namespace quillbrae
