/*
 * Checks chooseWithOpenPanel against a scripted chooser: the chooser's answer, a chosen file or a
 * cancel, must come back unchanged, and exactly one panel must be asked for, offering only the CSV
 * and JSON MIME types in that order.
 */
#include "DataWorkbench/TabularImportCoordinator.h"

#include "Foundation/FileChoosing.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillbrae {
namespace {

// Answers every panel with a scripted choice and keeps what each panel offered.
class ScriptedFileChooser final : public FileChoosing {
public:
    explicit ScriptedFileChooser(std::optional<QUrl> answer) : answer_(std::move(answer)) { }

    QCoro::Task<std::optional<QUrl>> chooseFile(FilePanelRequest request) override
    {
        // Stored before answering, so the test can see what the panel was asked to offer.
        requests.push_back(std::move(request));
        co_return answer_;
    }

    std::vector<FilePanelRequest> requests;

private:
    std::optional<QUrl> answer_;
};

TEST(TabularImportCoordinator, TheOpenPanelOffersCSVAndJSONFilesAndGivesWhatWasChosen)
{
    // One chosen file and one empty optional, standing for a cancelled panel; each runs with a
    // fresh chooser.
    for (const std::optional<QUrl>& answer :
         {std::optional<QUrl>(QUrl::fromLocalFile("/data/trial.csv")), std::optional<QUrl>()}) {
        ScriptedFileChooser chooser(answer);
        EXPECT_EQ(QCoro::waitFor(TabularImportCoordinator::chooseWithOpenPanel(chooser)), answer);
        // Asserted, not expected, so requests[0] below is never read from an empty vector.
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(chooser.requests[0].allowedMIMETypes, (QStringList{"text/csv", "application/json"}));
    }
}

} // namespace
} // namespace quillbrae
