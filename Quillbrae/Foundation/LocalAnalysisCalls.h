#pragma once

#include "Analysis/TalvikContract.h"
#include "Service/LocalAnalysisLifecycleReport.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <vector>

namespace quillbrae {

// A call to the local-analysis service that did not give a result, with the sentence a user is
// shown for it ("Local analysis timed out.").
class LocalAnalysisCallFailure final : public std::exception {
public:
    explicit LocalAnalysisCallFailure(QString description) : description_(std::move(description)) { }

    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return "LocalAnalysisCallFailure"; }

private:
    QString description_;
};

// The calls of the local-analysis service that the start-up self-test makes. Each call opens its
// own connection to the service and blocks until it ends, so callers make them off the main
// thread. Every call throws LocalAnalysisCallFailure when it gives no result.
class LocalAnalysisCalls {
public:
    struct Input {
        QByteArray data;
        QString label;
    };

    virtual ~LocalAnalysisCalls() = default;

    // "profile" of one input or "compare" of two, in order; the service's decoded contract.
    virtual TalvikContract execute(const QString& operation, const std::vector<Input>& inputs) = 0;
    // True when an outbound network connection is refused inside the service.
    virtual bool verifyNoNetwork() = 0;
    // The service's lifecycle self-test: duplicate rejected, time-out bounded, cancel cleaned,
    // malformed and oversize requests rejected, progress ordered, and file access taken away.
    virtual LocalAnalysisLifecycleReport verifyLifecycle() = 0;
};

} // namespace quillbrae
