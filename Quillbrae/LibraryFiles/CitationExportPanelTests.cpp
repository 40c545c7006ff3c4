/*
 * Drives the export panel and the writing of exports through real dialogs and a temporary folder.
 * Each test queues its answers before calling the blocking export: a zero-delay timer acts in the
 * panel once its modal loop runs, and AlertAnswers polls for message boxes, first the panel's
 * replace question and then the failure alert, answering each in turn. The checks then compare the
 * bytes on disk, the files left in the folder and what each box said, covering cancelling,
 * replacing, special files and a write cut short.
 */
#include "LibraryFiles/CitationExportPanel.h"

#include "Platform/JSONReader.h"
#include "Platform/SystemFileOperations.h"

#include "ExternalProgram.h"
#include "QStringPrinting.h"
#include "TemporaryDirectory.h"
#include "VisibleFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

namespace quillbrae {
namespace {

using testing::FileTree;

// Two citations go into every export. One is an article with a two-part and a one-part author
// name, letters beyond ASCII and a slash in the title. The other is a book with an ISBN and no DOI
// or journal, so each format's handling of missing fields is reached.
const std::vector<Citation> kCitations = {
    Citation("article-journal", "Learning on graphs/trees", std::vector<CitationAuthor>{{"Müller", "Jürgen"}, {"Ng"}},
             2019, "10.1000/x/y", "Journal of Tests", "Test Press", std::nullopt, "https://example.org/a?b=c"),
    Citation("book", "Speech and sound", std::vector<CitationAuthor>{{"Ortiz", "Cruz"}}, 2021, std::nullopt,
             std::nullopt, "Sound Books", "978-3-16-148410-0"),
};

// Answers the next modal window that opens, whatever the run that waits for it.
void whenShown(std::function<void()> answer)
{
    // A zero-delay timer runs at the next turn of any event loop, so it fires inside the modal
    // loop that the export call enters next, with that dialog already shown.
    QTimer::singleShot(0, qApp, std::move(answer));
}

// The visible message box, or none.
QMessageBox* visibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Answers the message boxes that open while it lives, in turn: the panel's question before
// replacing a file, then the alert of a failed export. Keeps what each said.
class AlertAnswers {
public:
    // `afterLast` runs once the last answer is given.
    explicit AlertAnswers(std::vector<QMessageBox::StandardButton> answers, std::function<void()> afterLast = {})
        : answers_(std::move(answers)), afterLast_(std::move(afterLast))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerVisible(); });
        // Polls every 5 ms rather than waiting on one event, because the replace question opens
        // inside the panel's own loop and the alert opens only after the panel closes, at moments
        // the test cannot hook.
        timer_.start(5);
    }

    // "title | text" of each box answered.
    QStringList said;

private:
    void answerVisible()
    {
        QMessageBox* box = visibleMessageBox();
        // Once every answer is given, later boxes are left alone, so `said` never grows past the
        // answers.
        if (!box || said.size() >= qsizetype(answers_.size()))
            return;
        said << box->windowTitle() + " | " + box->text();
        // `said` has just grown by this box, so its size less one is this box's turn: the first
        // box gets answers_[0], the second answers_[1].
        QAbstractButton* button = box->button(answers_[std::size_t(said.size() - 1)]);
        ASSERT_NE(button, nullptr) << said.constLast().toStdString();
        button->click();
        // Queued rather than called, so `afterLast` runs after the click has closed the box and
        // its loop has returned.
        if (afterLast_ && said.size() == qsizetype(answers_.size()))
            QTimer::singleShot(0, qApp, afterLast_);
    }

    std::vector<QMessageBox::StandardButton> answers_;
    std::function<void()> afterLast_;
    QTimer timer_;
};

// Picks `path` in the export panel once it is open and presses Export.
void chooseInPanel(const std::filesystem::path& path)
{
    whenShown([=] {
        QFileDialog* panel = testing::visibleFileDialog();
        ASSERT_NE(panel, nullptr);
        panel->setDirectory(QString::fromStdString(path.parent_path().string()));
        panel->selectFile(QString::fromStdString(path.string()));
        // accept() is virtual, so the cast still runs the file dialog's own accept, which asks
        // before replacing an existing file.
        static_cast<QDialog*>(panel)->accept(); // the file dialog hides its own override
    });
}

std::string rendered(CitationExportFormat format)
{
    return format.render(kCitations);
}

TEST(CitationExportPanel, ThePanelOffersOnlyTheFormatsKindOfFile)
{
    struct Case {
        CitationExportFormat format;
        const char* message;
        const char* extension;
    };
    const Case cases[] = {
        {CitationExportFormat::bibtex, "Choose where to save the BibTeX file.", "bib"},
        {CitationExportFormat::ris, "Choose where to save the RIS file.", "ris"},
        {CitationExportFormat::cslJSON, "Choose where to save the CSL-JSON file.", "json"},
        {CitationExportFormat::csv, "Choose where to save the CSV file.", "csv"},
    };
    for (const Case& test : cases) {
        // A name with a non-ASCII dash and no extension, to check that it reaches the name field
        // exactly as given.
        const auto panel = CitationExportPanel::makeExportSavePanel("My Papers — May 4", test.format);
        EXPECT_EQ(panel->windowTitle(), test.message);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Export");
        EXPECT_EQ(panel->nameFilters().size(), 1) << "no other kind of file is offered";
        EXPECT_TRUE(panel->nameFilters().constFirst().endsWith(QString("(*.%1)").arg(test.extension)))
            << panel->nameFilters().constFirst().toStdString();
        EXPECT_EQ(panel->defaultSuffix(), test.extension);
        EXPECT_FALSE(panel->testOption(QFileDialog::DontConfirmOverwrite)) << "asks before replacing";
        EXPECT_FALSE(panel->testOption(QFileDialog::ReadOnly)) << "new folders can be made";
        EXPECT_FALSE(panel->isVisible()) << "made, not shown";
        panel->show();
        const auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // The proposed name appears unchanged, with no extension yet; the default suffix is added
        // only to the file that is chosen.
        EXPECT_EQ(name->text(), "My Papers — May 4");

        // A type the system names for the extension, or plain text where it names none.
        const QString type = CitationExportPanel::exportContentType(test.format);
        // The system's type for BibTeX and RIS differs between systems, so either outcome is
        // accepted here; the JSON and CSV types are fixed and are checked after the loop.
        EXPECT_TRUE(type == "text/plain" || QMimeDatabase().mimeTypeForName(type).suffixes().contains(test.extension))
            << type.toStdString();
    }
    EXPECT_EQ(CitationExportPanel::exportContentType(CitationExportFormat::cslJSON), "application/json");
    EXPECT_EQ(CitationExportPanel::exportContentType(CitationExportFormat::csv), "text/csv");
}

TEST(CitationExportPanel, ANameTypedWithoutExtensionGetsTheFormatsAndTheTextIsWrittenAsRendered)
{
    const testing::TemporaryDirectory folder;
    for (const CitationExportFormat format : CitationExportFormat::allCases()) {
        // Each format is saved under the typed name "refs" with no extension, in a fresh panel
        // opened in the same folder.
        chooseInPanel(folder / "refs");
        const std::optional<QString> saved =
            CitationExportPanel::exportCitations(nullptr, "Papers", format, kCitations);
        const std::string extension(format.fileExtension());
        // The returned path carries the suffix the panel added: "refs" chosen for BibTeX gives
        // refs.bib.
        ASSERT_EQ(saved, QString::fromStdString((folder / ("refs." + extension)).string())) << extension;
        const std::string bytes = testing::readFile(folder / ("refs." + extension));
        EXPECT_EQ(bytes, rendered(format)) << extension;
        EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
    }
    // One file per format and nothing more: a temporary file left behind by the save would raise
    // the count.
    EXPECT_EQ(testing::filesBelow(folder.path()).size(), 4u) << "no temporary file is left";
}

// pandoc, an independent reader, finds every field of every citation in the files the panel saved.
TEST(CitationExportPanel, PandocReadsEveryFieldBackFromTheSavedFiles)
{
    if (!testing::findProgram("pandoc"))
        GTEST_SKIP() << "pandoc is not installed (scripts/install-deps installs it)";
    const testing::TemporaryDirectory folder;
    // Only BibTeX and CSL-JSON, each paired with the name of its pandoc reader; both are read back
    // as CSL-JSON so they can be compared alike.
    const std::pair<CitationExportFormat, const char*> readable[] = {{CitationExportFormat::bibtex, "bibtex"},
                                                                     {CitationExportFormat::cslJSON, "csljson"}};
    for (const auto& [format, reader] : readable) {
        chooseInPanel(folder / "refs");
        const std::optional<QString> saved =
            CitationExportPanel::exportCitations(nullptr, "Papers", format, kCitations);
        ASSERT_TRUE(saved);
        const nlohmann::json entries =
            parseJSON(testing::programOutput({"pandoc", "-f", reader, "-t", "csljson", saved->toStdString()}));
        ASSERT_EQ(entries.size(), 2u) << entries.dump(2);
        const nlohmann::json& article = entries[0];
        EXPECT_EQ(article.value("title", ""), "Learning on graphs/trees") << reader;
        // A name of one part is braced whole in BibTeX, which pandoc reads as a literal name.
        nlohmann::json authors = article.at("author");
        // Turns such a literal back into a family name, so both formats are checked against the
        // same expected list.
        if (authors.at(1).contains("literal"))
            authors[1] = {{"family", authors[1].at("literal")}};
        EXPECT_EQ(authors, parseJSON(R"([{"family": "Müller", "given": "Jürgen"}, {"family": "Ng"}])")) << reader;
        EXPECT_EQ(article.at("issued").at("date-parts").at(0).at(0), 2019) << reader;
        EXPECT_EQ(article.value("DOI", ""), "10.1000/x/y") << reader;
        EXPECT_EQ(article.value("container-title", ""), "Journal of Tests") << reader;
        EXPECT_EQ(article.value("publisher", ""), "Test Press") << reader;
        if (format != CitationExportFormat::bibtex) { // BibTeX entries carry no URL
            EXPECT_EQ(article.value("URL", ""), "https://example.org/a?b=c") << reader;
        }
        const nlohmann::json& book = entries[1];
        EXPECT_EQ(book.value("title", ""), "Speech and sound") << reader;
        EXPECT_EQ(book.at("author"), parseJSON(R"([{"family": "Ortiz", "given": "Cruz"}])")) << reader;
        EXPECT_EQ(book.at("issued").at("date-parts").at(0).at(0), 2021) << reader;
        EXPECT_EQ(book.value("publisher", ""), "Sound Books") << reader;
        EXPECT_EQ(book.value("ISBN", ""), "978-3-16-148410-0") << reader;
    }
}

TEST(CitationExportPanel, ReplacingAFileAsksFirstAndThenReplacesAllOfIt)
{
    const testing::TemporaryDirectory folder;
    // The old file is four times the new text's length and all 'x', so a write that overwrote only
    // its start would leave x's behind and fail the last check.
    const std::string longer(4 * rendered(CitationExportFormat::csv).size(), 'x');
    testing::writeFile(folder / "refs.csv", longer);

    {
        // Refused, the panel stays open for another name; the user then cancels it.
        AlertAnswers answers({QMessageBox::No}, [] { testing::visibleFileDialog()->reject(); });
        chooseInPanel(folder / "refs.csv");
        EXPECT_EQ(CitationExportPanel::exportCitations(nullptr, "Papers", CitationExportFormat::csv, kCitations),
                  std::nullopt);
        ASSERT_EQ(answers.said.size(), 1);
        EXPECT_TRUE(answers.said[0].contains("refs.csv")) << answers.said[0].toStdString();
        EXPECT_EQ(testing::readFile(folder / "refs.csv"), longer) << "kept when the user says no";
    }

    // This time the answer is Yes: the file is written and no alert follows, so only one box is
    // answered.
    AlertAnswers answers({QMessageBox::Yes});
    chooseInPanel(folder / "refs.csv");
    EXPECT_TRUE(CitationExportPanel::exportCitations(nullptr, "Papers", CitationExportFormat::csv, kCitations));
    EXPECT_EQ(answers.said.size(), 1);
    EXPECT_EQ(testing::readFile(folder / "refs.csv"), rendered(CitationExportFormat::csv));
}

TEST(CitationExportPanel, CancellingWritesAndShowsNothing)
{
    const testing::TemporaryDirectory folder;
    whenShown([] {
        QFileDialog* panel = testing::visibleFileDialog();
        ASSERT_NE(panel, nullptr);
        panel->reject();
    });
    EXPECT_EQ(CitationExportPanel::exportCitations(nullptr, "Papers", CitationExportFormat::ris, kCitations),
              std::nullopt);
    // A cancel brings no alert and leaves the folder empty.
    EXPECT_EQ(visibleMessageBox(), nullptr);
    EXPECT_TRUE(testing::filesBelow(folder.path()).empty());
}

// Saving through a temporary file would put a regular file in place of a device or a pipe; the
// export is refused instead, with an alert, and the special file stays what it was.
TEST(CitationExportPanel, ADeviceOrPipeIsNeverReplacedByTheExport)
{
    const testing::TemporaryDirectory folder;
    std::vector<std::filesystem::path> specials;
    ASSERT_EQ(::mkfifo((folder / "pipe.bib").c_str(), 0600), 0);
    specials.push_back(folder / "pipe.bib");
    // The same device as /dev/full, made here so that nothing outside the test folder is at stake.
    if (::mknod((folder / "full.bib").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0)
        specials.push_back(folder / "full.bib");
    for (const std::filesystem::path& special : specials) {
        // The name already exists, so the panel first asks whether to replace it (Yes), and then
        // the refusal alert comes (Ok).
        AlertAnswers answers({QMessageBox::Yes, QMessageBox::Ok});
        chooseInPanel(special);
        EXPECT_EQ(CitationExportPanel::exportCitations(nullptr, "Papers", CitationExportFormat::bibtex, kCitations),
                  std::nullopt);
        ASSERT_EQ(answers.said.size(), 2) << answers.said.join(" / ").toStdString();
        EXPECT_EQ(answers.said[1],
                  "Couldn’t Complete | “" + QString::fromStdString(special.filename().string())
                      + "” isn't a regular file, so the export wasn't saved there. Choose another name.");
        // Each special file is still there and still not a regular file.
        EXPECT_FALSE(std::filesystem::is_regular_file(special)) << special;
        EXPECT_TRUE(std::filesystem::exists(special)) << special;
    }
    // Nothing was written beside the special files, neither an export nor a temporary file.
    EXPECT_TRUE(testing::filesBelow(folder.path()).empty()) << "nothing else was written";
}

// A write that fails halfway (here: past the process's file-size limit, as on a full disk) leaves
// the old file whole and no temporary file behind.
TEST(CitationExportPanel, AFailedWriteKeepsTheOldFile)
{
    const testing::TemporaryDirectory folder;
    testing::writeFile(folder / "refs.json", "the old export");
    // Past the size limit the system sends SIGXFSZ, whose default action ends the process;
    // ignoring it makes the write return an error instead.
    ignoreFileSizeLimitSignal();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    // 64 bytes is far less than the CSL-JSON text of the two citations, so the temporary file
    // reaches the limit partway through.
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The error is kept rather than asserted inside the catch, so the limit is restored before any
    // assertion can end the test early.
    std::optional<CitationExportError> failure;
    try {
        CitationExportPanel::writeCitationExport(QString::fromStdString((folder / "refs.json").string()),
                                                 CitationExportFormat::cslJSON, kCitations);
    } catch (const CitationExportError& error) {
        failure = error;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), CitationExportError::Kind::writeFailed);
    EXPECT_EQ(failure->message(),
              "Quillbrae couldn't save the export as “refs.json”: File too large. Any file that "
              "was there is unchanged.");
    // Only the old file remains, with its old content; the temporary file that was cut short is
    // gone.
    EXPECT_EQ(testing::filesBelow(folder.path()), (FileTree{{"refs.json", "the old export"}}));
}

} // namespace
} // namespace quillbrae
