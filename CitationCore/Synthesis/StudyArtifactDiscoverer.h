#pragma once

#include "Synthesis/DocumentTextArtifact.h"
#include "Synthesis/StudyArtifactCandidate.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

// Finds the tables and figures that a document's page texts announce by caption lines such as
// "Table 2: Baseline" or "Figure IV. Flow". A figure caption is a candidate at once; a table
// caption only when the lines right below it form a grid of pipe-separated cells, which becomes
// the candidate's table (all columns text). Keeps no state.
class StudyArtifactDiscoverer {
public:
    static constexpr double figureConfidence = 0.95;
    static constexpr double tableConfidence = 0.9;
    static constexpr std::string_view figureMethod = "caption-pattern-v2";
    static constexpr std::string_view tableMethod = "caption-pipe-grid-v2";

    // The candidates of the artifact's pages in stored order, and within a page in the order of
    // their caption lines; nothing is sorted or merged. Reads only the artifact's sourceHash and
    // its pages' numbers and texts; a page numbered below 1 yields nothing. A grid that is no
    // valid table (an empty or repeated header) yields nothing. Throws CancellationError when
    // stopped (checked before every page and while tables are built).
    std::vector<StudyArtifactCandidate> discover(std::string_view documentID, const DocumentTextArtifact& artifact,
                                                 std::stop_token stopToken) const;

    // A table caption that discover() found and passed over: the lines below it hold no grid it
    // can read (a typeset table has no separators in its text) or none that makes a valid table.
    struct UnreadTable {
        std::int64_t pageNumber;
        std::string label; // "Table 2"
        std::string caption;

        friend bool operator==(const UnreadTable&, const UnreadTable&) = default;
    };
    // The table captions of the artifact's pages that yield no candidate, in the order discover()
    // meets them, so that the user can be told which tables were seen and not read. Throws
    // CancellationError when stopped.
    std::vector<UnreadTable> unreadTables(const DocumentTextArtifact& artifact, std::stop_token stopToken) const;
};

} // namespace quillbrae
