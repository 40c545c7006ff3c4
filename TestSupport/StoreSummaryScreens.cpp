/*
 * Gives the window simple text pages in place of full batch, library and project screens. Each
 * page is a SummaryPage holding a lambda that reads counts from the store and returns sentences.
 * The page runs that lambda when it is built and again after store changes, and it merges a burst
 * of entitiesChanged signals into one refresh on the next event-loop turn. The lambdas hold the
 * StoreContext by reference, so the context must outlive every page returned.
 */
#include "StoreSummaryScreens.h"

#include "Foundation/BatchEntity.h"
#include "Foundation/DocumentEntity.h"
#include "Foundation/FailureDescription.h"
#include "Research/ResearchProjectOverview.h"
#include "ResearchEntities/ResearchProject.h"
#include "Store/ObjectStoreError.h"
#include "Store/StoreChangeNotifier.h"
#include "Store/StoreContext.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quillbrae {
namespace {

// The translation context is fixed, so all these strings are looked up under one name.
QString tr(const char* text)
{
    return QCoreApplication::translate("StoreSummaryScreens", text);
}

// `one` when the count is 1, else `many` with the count for its "%1".
QString counted(std::size_t count, const char* one, const char* many)
{
    // Example: count 3 with "%1 documents: " gives "3 documents: "; count 1 uses the singular text
    // with no substitution; count 0 takes the plural, "0 documents: ".
    return count == 1 ? tr(one) : tr(many).arg(count);
}

// A heading over a few sentences, read again from the store after each save, once the main thread
// is free.
class SummaryPage final : public QWidget {
public:
    using Lines = std::function<QStringList()>;

    SummaryPage(const QString& heading, Lines lines, StoreChangeNotifier& changes) : lines_(std::move(lines))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* title = new QLabel(heading, this);
        title->setObjectName(QStringLiteral("summaryHeading"));
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.4);
        title->setFont(font);
        body_ = new QLabel(this);
        body_->setObjectName(QStringLiteral("summaryBody"));
        body_->setTextFormat(Qt::PlainText);
        body_->setWordWrap(true);
        body_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(title);
        layout->addWidget(body_);
        layout->addStretch();
        // This page is the connection's context object, so the connection is dropped when the page
        // is destroyed.
        connect(&changes, &StoreChangeNotifier::entitiesChanged, this, [this] { scheduleRefresh(); });
        // Refreshes once right away so the page shows text before any store change arrives.
        refresh();
    }

private:
    void scheduleRefresh()
    {
        // Several change signals before the timer fires lead to a single refresh. The flag is
        // cleared inside the callback before refreshing, so a change made during a refresh
        // schedules another.
        if (refreshScheduled_)
            return;
        refreshScheduled_ = true;
        // The zero-delay timer is bound to this page, so it runs after the current event handling
        // and is dropped if the page is destroyed first.
        QTimer::singleShot(0, this, [this] {
            refreshScheduled_ = false;
            refresh();
        });
    }

    void refresh()
    {
        // A failed store read replaces the body with the error's description instead of letting
        // the exception leave a slot or the constructor.
        try {
            body_->setText(lines_().join(QLatin1Char('\n')));
        } catch (const ObjectStoreError& failure) {
            body_->setText(localizedDescription(failure));
        }
    }

    Lines lines_;
    QLabel* body_;
    bool refreshScheduled_ = false;
};

QString decisionCounts(const std::vector<std::shared_ptr<DocumentEntity>>& documents)
{
    const auto with = [&documents](DocumentDecision decision) {
        return int(std::ranges::count_if(documents, [decision](const auto& d) { return d->decision() == decision; }));
    };
    // Example: five documents, two accepted, one needing review, none not yet accepted and two
    // dismissed give "5 documents: 2 accepted, 1 need review, 0 not yet accepted, 2 dismissed."
    return counted(documents.size(), "1 document: ", "%1 documents: ")
        + tr("%1 accepted, %2 need review, %3 not yet accepted, %4 dismissed.")
              .arg(with(DocumentDecision::accepted))
              .arg(with(DocumentDecision::needsReview))
              .arg(with(DocumentDecision::notYetAccepted))
              .arg(with(DocumentDecision::dismissed));
}

} // namespace

StoreSummaryScreens::StoreSummaryScreens(StoreContext& context, StoreChangeNotifier& changes,
                                         std::function<QWidget*()> makeSettingsScreen)
    : context_(context), changes_(changes), makeSettingsScreen_(std::move(makeSettingsScreen))
{
}

QWidget* StoreSummaryScreens::newBatchScreen(AppModel&, std::function<void(std::shared_ptr<BatchEntity>)>)
{
    // Both parameters are ignored; the page only says that scanning is unavailable.
    return new SummaryPage(
        tr("New Batch"), [] { return QStringList{tr("This build cannot scan folders into a new batch.")}; }, changes_);
}

QWidget* StoreSummaryScreens::batchScreen(std::shared_ptr<BatchEntity> batch, std::function<void()>, bool)
{
    // The lambda captures this local reference, so it holds the store context itself rather than
    // this object.
    StoreContext& context = context_;
    auto lines = [&context, batch]() -> QStringList {
        // A batch deleted from the store is read no more; the window replaces this page.
        if (!batch->context())
            return {};
        QStringList lines{
            tr("Created %1.").arg(QLocale().toString(batch->createdAt().toLocalTime(), QLocale::ShortFormat)),
            decisionCounts(context.referrers<DocumentEntity>(*batch, "batch"))};
        // The line about skipped files appears only when the count is positive.
        if (batch->skippedFileCount() > 0)
            lines << counted(std::size_t(batch->skippedFileCount()), "1 file skipped by the scan.",
                             "%1 files skipped by the scan.");
        return lines;
    };
    // The heading is the batch name read once here; refreshes change only the body.
    return new SummaryPage(batch->name(), std::move(lines), changes_);
}

QWidget* StoreSummaryScreens::libraryScreen(SidebarSelection::Kind row)
{
    StoreContext& context = context_;
    // Fetches every document on each call, so each refresh scans the whole store again.
    const auto count = [&context](auto predicate) {
        const auto documents = context.fetchAll<DocumentEntity>();
        return std::size_t(std::ranges::count_if(documents, [&predicate](const auto& d) { return predicate(*d); }));
    };
    const auto accepted = [](const DocumentEntity& d) { return d.decision() == DocumentDecision::accepted; };
    switch (row) {
    case SidebarSelection::Kind::citations:
        return new SummaryPage(
            tr("Citations"),
            [count, accepted] {
                return QStringList{counted(count(accepted), "1 accepted citation.", "%1 accepted citations.")};
            },
            changes_);
    case SidebarSelection::Kind::consolidatedLibrary:
        return new SummaryPage(
            tr("Consolidated Library"),
            [count] {
                const std::size_t copied =
                    count([](const DocumentEntity& d) { return d.consolidatedFilename().has_value(); });
                return QStringList{counted(copied, "1 document copied into a library folder.",
                                           "%1 documents copied into a library folder.")};
            },
            changes_);
    case SidebarSelection::Kind::exports:
        return new SummaryPage(
            tr("Exports"),
            [count, accepted] {
                return QStringList{
                    counted(count(accepted), "1 accepted citation to export.", "%1 accepted citations to export.")};
            },
            changes_);
    // Any other sidebar kind falls through to the review queue page below.
    default:
        break;
    }
    return new SummaryPage(
        tr("Review Queue"),
        [count] {
            const std::size_t waiting = count([](const DocumentEntity& d) { return d.needsReview(); });
            return QStringList{counted(waiting, "1 document needs review.", "%1 documents need review.")};
        },
        changes_);
}

QWidget* StoreSummaryScreens::projectScreen(std::shared_ptr<ResearchProject> project)
{
    StoreContext& context = context_;
    auto lines = [&context, project]() -> QStringList {
        if (!project->context())
            return {};
        // The overview is built again on each refresh, so its counts follow store changes.
        const ResearchProjectOverview overview(*project, context);
        QStringList lines{
            tr("Created %1.").arg(QLocale().toString(project->createdAt().toLocalTime(), QLocale::ShortFormat))};
        // The archived line appears only for archived projects.
        if (project->archivedAt())
            lines << tr("Archived %1.")
                         .arg(QLocale().toString(project->archivedAt()->toLocalTime(), QLocale::ShortFormat));
        // The + binds tighter than <<, so the analysis count and its breakdown form a single line,
        // for example "3 analysis runs: 1 running, 0 failed or cancelled".
        lines << counted(overview.citationCount, "1 citation", "%1 citations")
              << counted(overview.datasetCount, "1 dataset", "%1 datasets")
              << counted(overview.analysisCount, "1 analysis run", "%1 analysis runs")
                + tr(": %1 running, %2 failed or cancelled")
                      .arg(overview.runningAnalysisCount)
                      .arg(overview.failedAnalysisCount)
              << counted(overview.visualizationCount, "1 visualization", "%1 visualizations")
              << counted(overview.studyCandidateCount, "1 study candidate", "%1 study candidates");
        return lines;
    };
    return new SummaryPage(project->name(), std::move(lines), changes_);
}

QWidget* StoreSummaryScreens::settingsScreen()
{
    // The settings page comes from the factory given at construction and is whatever widget that
    // factory makes.
    return makeSettingsScreen_();
}

} // namespace quillbrae
