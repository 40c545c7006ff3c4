#pragma once

#include "Platform/RawValues.h"
#include "Platform/UUID.h"

#include <QUuid>

#include <optional>

namespace quillbrae {

// The three workspaces of the workbench, in the order the rail and the launch view list them.
enum class WorkbenchWorkspace { papers, filesMedia, dataVisualize };

template <>
struct RawValues<WorkbenchWorkspace> {
    static constexpr std::array<std::string_view, 3> names{"papers", "filesMedia", "dataVisualize"};
};

// Where the papers workspace points. Equal when the cases and their payloads are.
class PapersWorkspaceDestination {
public:
    enum class Kind { newBatch, batch, reviewQueue, citations, consolidatedLibrary, exports, project };

    static PapersWorkspaceDestination newBatch() { return {Kind::newBatch, {}}; }
    // A stored batch, named by its id.
    static PapersWorkspaceDestination batch(QUuid batchID) { return {Kind::batch, batchID}; }
    static PapersWorkspaceDestination reviewQueue() { return {Kind::reviewQueue, {}}; }
    static PapersWorkspaceDestination citations() { return {Kind::citations, {}}; }
    static PapersWorkspaceDestination consolidatedLibrary() { return {Kind::consolidatedLibrary, {}}; }
    static PapersWorkspaceDestination exports() { return {Kind::exports, {}}; }
    // A research project, named by its id.
    static PapersWorkspaceDestination project(QUuid projectID) { return {Kind::project, projectID}; }

    Kind kind() const { return kind_; }
    // The batch's or the project's id; none for the other cases.
    const std::optional<QUuid>& identifier() const { return identifier_; }

    friend bool operator==(const PapersWorkspaceDestination&, const PapersWorkspaceDestination&) = default;

private:
    PapersWorkspaceDestination(Kind kind, std::optional<QUuid> identifier) : kind_(kind), identifier_(identifier) { }

    Kind kind_;
    std::optional<QUuid> identifier_;
};

// Where the Files & Media workspace points: its overview, or the route review of one capture batch.
class FilesMediaWorkspaceDestination {
public:
    enum class Kind { overview, captureReview };

    static FilesMediaWorkspaceDestination overview() { return {Kind::overview, {}}; }
    static FilesMediaWorkspaceDestination captureReview(UUID batchID) { return {Kind::captureReview, batchID}; }

    Kind kind() const { return kind_; }
    // The capture batch's id under review; none for the overview.
    const std::optional<UUID>& batchID() const { return batchID_; }

    friend bool operator==(const FilesMediaWorkspaceDestination&, const FilesMediaWorkspaceDestination&) = default;

private:
    FilesMediaWorkspaceDestination(Kind kind, std::optional<UUID> batchID) : kind_(kind), batchID_(batchID) { }

    Kind kind_;
    std::optional<UUID> batchID_;
};

// Where the Data & Visualize workspace points: its overview, or one research project.
class DataVisualizeWorkspaceDestination {
public:
    enum class Kind { overview, project };

    static DataVisualizeWorkspaceDestination overview() { return {Kind::overview, {}}; }
    static DataVisualizeWorkspaceDestination project(QUuid projectID) { return {Kind::project, projectID}; }

    Kind kind() const { return kind_; }
    // The project's id; none for the overview.
    const std::optional<QUuid>& projectID() const { return projectID_; }

    friend bool operator==(const DataVisualizeWorkspaceDestination&,
                           const DataVisualizeWorkspaceDestination&) = default;

private:
    DataVisualizeWorkspaceDestination(Kind kind, std::optional<QUuid> projectID)
        : kind_(kind), projectID_(projectID) { }

    Kind kind_;
    std::optional<QUuid> projectID_;
};

} // namespace quillbrae
