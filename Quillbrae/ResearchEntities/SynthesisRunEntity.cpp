/*
 * Stores a synthesis run and strips credentials from its destination URL before that URL is ever
 * stored. The constructor and setDestination both go through withoutCredentials, and
 * storedDestination shows the text they would store. The result bytes are decoded on request, and
 * unreadable bytes count as no result. A run leaves pending once, through markEnded, to succeeded,
 * cancelled or failed.
 */
#include "ResearchEntities/SynthesisRunEntity.h"

#include "Platform/JSONReadError.h"
#include "Platform/JSONReader.h"
#include "Synthesis/SynthesisValidationError.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>

namespace quillbrae {

namespace {

// Parts of query item names that mark a credential; names are compared in lower case.
constexpr std::array<QStringView, 9> kCredentialNameParts = {
    u"key", u"token", u"secret", u"passw", u"pwd", u"auth", u"credential", u"signature", u"session",
};

// Lower-cases the name and tests whether any listed part appears anywhere in it. Example:
// "Api_Key" becomes "api_key", which contains "key", so it returns true; "monkey" also contains
// "key" and matches. "sig" counts only as the whole name.
bool carriesCredential(const QString& queryItemName)
{
    const QString name = queryItemName.toLower();
    if (name == u"sig")
        return true;
    for (const QStringView part : kCredentialNameParts) {
        if (name.contains(part))
            return true;
    }
    return false;
}

QString withoutCredentials(QUrl url)
{
    url.setUserInfo(QString());
    if (url.hasQuery()) {
        // Filtering the encoded items keeps every other item byte for byte.
        QStringList kept;
        for (const QString& item : url.query(QUrl::FullyEncoded).split('&')) {
            // Only the name before "=" is decoded, and only to test it. The kept item itself stays
            // encoded exactly as it was.
            if (!carriesCredential(QUrl::fromPercentEncoding(item.section('=', 0, 0).toUtf8())))
                kept.push_back(item);
        }
        // A null string removes the query, so a URL whose only items were credentials ends with no
        // trailing "?".
        url.setQuery(kept.isEmpty() ? QString() : kept.join('&'));
    }
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

const EntityType& SynthesisRunEntity::mapping()
{
    // Built once, on the first call. The project reference uses the nullify rule, so deleting the
    // project clears it instead of deleting the run.
    static const EntityType type =
        describe("SynthesisRunEntity",
                 {
                     columnField<&SynthesisRunRecord::id>("id"),
                     referenceField<&SynthesisRunRecord::project>("project", DeleteRule::nullify),
                     columnField<&SynthesisRunRecord::createdAt>("createdAt"),
                     columnField<&SynthesisRunRecord::completedAt>("completedAt"),
                     columnField<&SynthesisRunRecord::status>("status"),
                     columnField<&SynthesisRunRecord::question>("question"),
                     columnField<&SynthesisRunRecord::provider>("provider"),
                     columnField<&SynthesisRunRecord::model>("model"),
                     columnField<&SynthesisRunRecord::scopeHash>("scopeHash"),
                     columnField<&SynthesisRunRecord::errorMessage>("errorMessage"),
                     columnField<&SynthesisRunRecord::retryOfID>("retryOfID"),
                     columnField<&SynthesisRunRecord::requestHash>("requestHash"),
                     columnField<&SynthesisRunRecord::destination>("destination"),
                     payloadField<&SynthesisRunRecord::evidenceData>("evidenceData"),
                     payloadField<&SynthesisRunRecord::resultData>("resultData"),
                 });
    return type;
}

// The evidence is stored as a payload. The destination is stored only after credentials are
// stripped, and stays unset when none is given.
SynthesisRunEntity::SynthesisRunEntity(std::shared_ptr<ResearchProject> project, QString question, QString provider,
                                       QString model, QString scopeHash, QByteArray evidenceData,
                                       std::optional<QUuid> retryOfID, std::optional<QString> requestHash,
                                       const std::optional<QUrl>& destination)
{
    values_.project = std::move(project);
    values_.question = std::move(question);
    values_.provider = std::move(provider);
    values_.model = std::move(model);
    values_.scopeHash = std::move(scopeHash);
    values_.evidenceData.replace(std::move(evidenceData));
    values_.retryOfID = retryOfID;
    values_.requestHash = std::move(requestHash);
    if (destination)
        values_.destination = withoutCredentials(*destination);
}

SynthesisRunEntity::SynthesisRunEntity(StoreConstruction)
{
}

// Applies the same stripping as the constructor, so neither path can store user info or credential
// query items.
void SynthesisRunEntity::setDestination(const std::optional<QUrl>& value)
{
    set(&SynthesisRunRecord::destination, value ? std::optional(withoutCredentials(*value)) : std::nullopt);
}

// Returns exactly the text that the constructor or setDestination would store for this URL.
QString SynthesisRunEntity::storedDestination(const QUrl& url)
{
    return withoutCredentials(url);
}

// Returns nullopt when no result bytes exist, or when they fail to parse or to validate as a
// result.
std::optional<EvidenceSynthesisResult> SynthesisRunEntity::result() const
{
    const std::optional<QByteArray> data = resultData();
    if (!data)
        return std::nullopt;
    try {
        return EvidenceSynthesisResult::fromJSON(JSONReader(parseJSONWithUniqueKeys(data->toStdString())));
    } catch (const JSONReadError&) {
        // Damaged or foreign bytes read as no result; the run's status still tells what happened.
        return std::nullopt;
    } catch (const SynthesisValidationError&) {
        return std::nullopt; // another contract version
    }
}

// The result bytes are written only if the run was still pending. The error message is cleared to
// nullopt.
bool SynthesisRunEntity::markSucceeded(QByteArray resultData)
{
    if (!markEnded(SynthesisRunStatus::succeeded, std::nullopt))
        return false;
    setResultData(std::move(resultData));
    return true;
}

bool SynthesisRunEntity::markCancelled(QString errorMessage)
{
    return markEnded(SynthesisRunStatus::cancelled, std::move(errorMessage));
}

bool SynthesisRunEntity::markFailed(QString errorMessage)
{
    return markEnded(SynthesisRunStatus::failed, std::move(errorMessage));
}

// Only a pending run ends. Example: markFailed after markSucceeded returns false and keeps the
// success, its result and its completion time. On success the order is completedAt, then the
// message, then status.
bool SynthesisRunEntity::markEnded(const QString& status, std::optional<QString> errorMessage)
{
    if (values_.status != SynthesisRunStatus::pending)
        return false;
    setCompletedAt(QDateTime::currentDateTimeUtc());
    setErrorMessage(std::move(errorMessage));
    setStatus(status);
    return true;
}

} // namespace quillbrae
