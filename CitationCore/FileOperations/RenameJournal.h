#pragma once

#include "FileOperations/PlannedRename.h"
#include "Platform/UUID.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrae {

class JSONReader;

// The record of one rename run across a batch's source roots, kept so that the run can be undone.
struct RenameJournal {
    struct Entry {
        UUID itemID;
        // The index of the batch's source root that both paths are relative to.
        int sourceRootIndex;
        std::string oldRelativePath;
        std::string newRelativePath;

        static Entry fromJSON(const JSONReader& reader);

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::vector<Entry> entries;
    std::chrono::system_clock::time_point date;

    // The distinct source roots of the entries, ascending.
    std::vector<int> sourceRootIndexes() const;

    // The renames that undo this run in one root, in journal order, each from its new path back
    // to its old one.
    std::vector<PlannedRename> reversePlan(int sourceRootIndex) const;

    // Every key is required; other keys are ignored. Fails with JSONReadError.
    static RenameJournal fromJSON(const JSONReader& reader);
    static RenameJournal decode(std::string_view json);
    // Compact JSON with every "/" escaped as "\/", as journals have always been stored.
    std::string encode() const;

    friend bool operator==(const RenameJournal&, const RenameJournal&) = default;
};

void to_json(nlohmann::ordered_json& json, const RenameJournal::Entry& entry);
void to_json(nlohmann::ordered_json& json, const RenameJournal& journal);

} // namespace quillbrae
