#include "Study/SynthesisHistoryModel.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace quillbrae {
namespace {

// "pending" reads "Pending", "not run" "Not Run".
QString capitalizedWords(const QString& text)
{
    QString result = text;
    bool wordStart = true;
    for (QChar& character : result) {
        if (character.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}

QString details(const SynthesisRunEntity& run)
{
    return run.provider() + QStringLiteral(" · ") + run.model() + QStringLiteral(" · ")
        + QLocale().toString(run.createdAt().toLocalTime(), QLocale::ShortFormat);
}

} // namespace

SynthesisHistoryModel::SynthesisHistoryModel(QObject* parent) : QAbstractListModel(parent)
{
}

void SynthesisHistoryModel::setEntries(std::vector<Entry> entries)
{
    // The same runs in the same order, as after a change of state or of one run: the rows stay,
    // with their selection and scrolling, and the views draw again only what they show.
    const bool sameRuns = std::ranges::equal(entries, entries_, {}, &Entry::run, &Entry::run);
    if (!sameRuns)
        beginResetModel();
    entries_ = std::move(entries);
    if (!sameRuns)
        endResetModel();
    else if (!entries_.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

int SynthesisHistoryModel::rowOf(const QUuid& runID) const
{
    const auto found = std::ranges::find_if(entries_, [&](const Entry& entry) { return entry.run->id() == runID; });
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

int SynthesisHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant SynthesisHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const Entry& entry = entries_[std::size_t(index.row())];
    const SynthesisRunEntity& run = *entry.run;
    // Made only for the roles that show it: a view measuring every row asks for the others.
    const auto reason = [&] { return tr("Needs review: %1").arg(*entry.reviewReason); };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return run.question();
    case statusRole:
        return capitalizedWords(run.status());
    case failedRole:
        return run.status() == SynthesisRunStatus::failed;
    case detailsRole:
        return details(run);
    case reviewReasonRole:
        return entry.reviewReason ? QVariant(reason()) : QVariant();
    case errorRole:
        return run.errorMessage() ? QVariant(*run.errorMessage()) : QVariant();
    case runIDRole:
        return run.id();
    case Qt::AccessibleTextRole: {
        QStringList lines{run.question(), capitalizedWords(run.status()), details(run)};
        if (entry.reviewReason)
            lines << reason();
        if (run.errorMessage())
            lines << *run.errorMessage();
        return lines.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

} // namespace quillbrae
