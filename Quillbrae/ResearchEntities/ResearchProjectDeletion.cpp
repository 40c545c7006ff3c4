/*
 * Works out which records belong to a research project, so they can be counted for a confirmation
 * dialog or removed together with the project. `holdings` is the one place that finds them, and
 * both `researchProjectHoldings` and `removeResearchProject` call it, so the counts shown and the
 * records removed come from the same search. Datasets, visualizations, candidates and synthesis
 * runs are matched on their `project` reference. Versions are found as referrers of those
 * datasets, analysis runs through the ids of those versions, and memberships by `projectID`.
 * `makeProjectDeletionConfirmation` turns the counts into warning text but does not show the box
 * and does not delete anything.
 */
#include "ResearchEntities/ResearchProjectDeletion.h"

#include "ResearchEntities/AnalysisRunEntity.h"
#include "ResearchEntities/DatasetEntity.h"
#include "ResearchEntities/DatasetVersionEntity.h"
#include "ResearchEntities/ProjectDocumentMembership.h"
#include "ResearchEntities/StudyArtifactCandidateEntity.h"
#include "ResearchEntities/SynthesisRunEntity.h"
#include "ResearchEntities/VisualizationSpecEntity.h"
#include "Store/StoreContext.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>

#include <QUuid>

#include <algorithm>
#include <set>
#include <vector>

namespace quillbrae {
namespace {

// Every record of the project, found the same way for counting and for removing.
struct Holdings {
    std::vector<std::shared_ptr<DatasetEntity>> datasets;
    std::vector<std::shared_ptr<DatasetVersionEntity>> versions;
    std::vector<std::shared_ptr<AnalysisRunEntity>> analysisRuns;
    std::vector<std::shared_ptr<VisualizationSpecEntity>> visualizations;
    std::vector<std::shared_ptr<StudyArtifactCandidateEntity>> candidates;
    std::vector<std::shared_ptr<SynthesisRunEntity>> synthesisRuns;
    // Matched on a stored project id rather than a project reference, unlike the other lists.
    std::vector<std::shared_ptr<ProjectDocumentMembership>> memberships;
};

// Loads every object of type T and keeps those whose project has this project's id. An object
// whose project is null, for example after a nullify delete rule cleared it, is never included.
template <class T>
std::vector<std::shared_ptr<T>> ofProject(const ResearchProject& project, StoreContext& context)
{
    std::vector<std::shared_ptr<T>> all = context.fetchAll<T>();
    std::erase_if(
        all, [&project](const auto& object) { return !object->project() || object->project()->id() != project.id(); });
    return all;
}

Holdings holdings(const ResearchProject& project, StoreContext& context)
{
    Holdings found;
    found.datasets = ofProject<DatasetEntity>(project, context);
    // Version ids are gathered while the versions are collected, because analysis runs are matched
    // against these ids rather than against datasets.
    std::set<QUuid> versionIDs;
    for (const auto& dataset : found.datasets) {
        for (auto& version : context.referrers<DatasetVersionEntity>(*dataset, "dataset")) {
            versionIDs.insert(version->id());
            found.versions.push_back(std::move(version));
        }
    }
    // A run belongs to the versions it analysed: a profile to its version, a comparison to either
    // of its two.
    for (auto& run : context.fetchAll<AnalysisRunEntity>()) {
        // Example: a run whose datasetVersion is a version of another project, but whose
        // comparisonVersionID is one of this project's versions, is still included because
        // `comparedWith` is true.
        const bool onVersion = run->datasetVersion() && versionIDs.contains(run->datasetVersion()->id());
        const bool comparedWith = run->comparisonVersionID() && versionIDs.contains(*run->comparisonVersionID());
        if (onVersion || comparedWith)
            found.analysisRuns.push_back(std::move(run));
    }
    found.visualizations = ofProject<VisualizationSpecEntity>(project, context);
    found.candidates = ofProject<StudyArtifactCandidateEntity>(project, context);
    found.synthesisRuns = ofProject<SynthesisRunEntity>(project, context);
    // Memberships are loaded in full and then filtered here, not through `ofProject`, because they
    // carry `projectID` rather than a project reference.
    found.memberships = context.fetchAll<ProjectDocumentMembership>();
    std::erase_if(found.memberships,
                  [&project](const auto& membership) { return membership->projectID() != project.id(); });
    return found;
}

// `one` and `many` are marked with QT_TRANSLATE_NOOP and QT_TRANSLATE_N_NOOP; the singular is its
// own text so English reads right with no translator installed.
QString counted(std::size_t count, const char* one, const char* many)
{
    // Exactly one takes the separate singular text. Every other count, zero included, takes the
    // plural form with %n replaced by the count, so 0 reads "0 versions" and 3 reads "3 versions".
    if (count == 1)
        return QCoreApplication::translate("ResearchProjectDeletion", one);
    return QCoreApplication::translate("ResearchProjectDeletion", many, nullptr, int(count));
}

// "Deleted with it: 1 dataset with 2 versions, …" for the confirmation.
QString holdingsText(const ResearchProjectHoldings& holdings)
{
    // Memberships are never listed here; the closing sentence covers the documents instead.
    // Versions appear only inside the dataset phrase, so versions are never mentioned when
    // datasets is 0.
    QStringList parts;
    if (holdings.datasets > 0) {
        parts.append(QCoreApplication::translate("ResearchProjectDeletion", "%1 with %2")
                         .arg(counted(holdings.datasets, QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 dataset"),
                                      QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n datasets")),
                              counted(holdings.versions, QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 version"),
                                      QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n versions"))));
    }
    if (holdings.analysisRuns > 0)
        parts.append(counted(holdings.analysisRuns, QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 analysis"),
                             QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n analyses")));
    if (holdings.visualizations > 0)
        parts.append(counted(holdings.visualizations,
                             QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 saved visualization"),
                             QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n saved visualizations")));
    if (holdings.candidates > 0)
        parts.append(counted(holdings.candidates,
                             QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 table or figure candidate"),
                             QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n table and figure candidates")));
    if (holdings.synthesisRuns > 0)
        parts.append(counted(holdings.synthesisRuns, QT_TRANSLATE_NOOP("ResearchProjectDeletion", "1 synthesis run"),
                             QT_TRANSLATE_N_NOOP("ResearchProjectDeletion", "%n synthesis runs")));
    QString text;
    if (!parts.isEmpty()) {
        // The last part is joined with "and" and the rest with commas. Example: parts "1 dataset
        // with 2 versions", "3 analyses" and "1 synthesis run" read "1 dataset with 2 versions, 3
        // analyses and 1 synthesis run". A single part stands alone, and with no parts only the
        // closing sentence is returned.
        const QString last = parts.takeLast();
        text = QCoreApplication::translate("ResearchProjectDeletion", "Deleted with it: %1.\n")
                   .arg(parts.isEmpty() ? last
                                        : QCoreApplication::translate("ResearchProjectDeletion", "%1 and %2")
                                              .arg(parts.join(QStringLiteral(", ")), last));
    }
    return text
        + QCoreApplication::translate("ResearchProjectDeletion",
                                      "Its documents and their study text stay in the library.");
}

} // namespace

// Counts the same lists that `removeResearchProject` would remove. `memberships` is counted even
// though the dialog text does not show it.
ResearchProjectHoldings researchProjectHoldings(const ResearchProject& project, StoreContext& context)
{
    const Holdings found = holdings(project, context);
    return {.datasets = found.datasets.size(),
            .versions = found.versions.size(),
            .analysisRuns = found.analysisRuns.size(),
            .visualizations = found.visualizations.size(),
            .candidates = found.candidates.size(),
            .synthesisRuns = found.synthesisRuns.size(),
            .memberships = found.memberships.size()};
}

void removeResearchProject(const std::shared_ptr<ResearchProject>& project, StoreContext& context)
{
    // Everything is found before anything is removed, so the lists do not shift while removal
    // runs. Nothing is saved here; the caller must save the context.
    const Holdings found = holdings(*project, context);
    const auto removeAll = [&context](const auto& objects) {
        for (const auto& object : objects)
            context.remove(object);
    };
    // Removal runs from referrer to referred: runs that name versions go first, then versions that
    // name datasets, then the datasets. The project itself is removed last.
    removeAll(found.analysisRuns);
    removeAll(found.versions);
    removeAll(found.datasets);
    removeAll(found.visualizations);
    removeAll(found.candidates);
    removeAll(found.synthesisRuns);
    removeAll(found.memberships);
    context.remove(project);
}

QMessageBox* makeProjectDeletionConfirmation(const QString& title, const ResearchProject& project,
                                             const ResearchProjectHoldings& holdings, QWidget* parent)
{
    // Created with no buttons, so that only the Delete and Cancel buttons added below exist.
    auto* box =
        new QMessageBox(QMessageBox::Warning, title,
                        QCoreApplication::translate("ResearchProjectDeletion", "Delete “%1”?").arg(project.name()),
                        QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("deleteProjectConfirmation"));
    // The main text holds the project name, and plain-text format keeps any markup in that name
    // from being rendered.
    box->setTextFormat(Qt::PlainText);
    // The informative text is converted from plain text, which turns the "\n" after the list into
    // a line break.
    box->setInformativeText(Qt::convertFromPlainText(holdingsText(holdings), Qt::WhiteSpaceNormal));
    QPushButton* remove =
        box->addButton(QCoreApplication::translate("ResearchProjectDeletion", "Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    // Cancel is the default button, so pressing Enter does not delete.
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    // The box deletes itself once it is closed, so the caller must not delete it or use the
    // pointer after closing. Window modality blocks only the parent's window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace quillbrae
