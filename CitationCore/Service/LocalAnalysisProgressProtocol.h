#pragma once

namespace quillbrae {

// Where the service's progress goes: the app's side of the connection. Fractions are finite,
// within 0 and 1 and never fall for one request; they carry no request id, since the app tells
// its calls apart by their connection.
class LocalAnalysisProgressProtocol {
public:
    virtual ~LocalAnalysisProgressProtocol() = default;
    virtual void report(double fraction) = 0;
};

} // namespace quillbrae
