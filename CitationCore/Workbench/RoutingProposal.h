#pragma once

#include "Workbench/WorkbenchRoute.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace quillbrae {

class JSONReader;

// The workspace proposed for one captured item, with the rule that decided and why.
class RoutingProposal {
public:
    RoutingProposal(WorkbenchRoute route, double confidence, std::string ruleIdentifier, std::string explanation)
        : route_(route), confidence_(confidence), ruleIdentifier_(std::move(ruleIdentifier)),
          explanation_(std::move(explanation))
    {
    }

    WorkbenchRoute route() const { return route_; }
    // From 0 to 1 inclusive.
    double confidence() const { return confidence_; }
    // Dotted identifier of the deciding rule, such as "type.image".
    const std::string& ruleIdentifier() const { return ruleIdentifier_; }
    // One sentence for the user.
    const std::string& explanation() const { return explanation_; }

    nlohmann::ordered_json toJSON() const;
    static RoutingProposal fromJSON(const JSONReader& reader);

    friend bool operator==(const RoutingProposal&, const RoutingProposal&);

private:
    WorkbenchRoute route_;
    double confidence_;
    std::string ruleIdentifier_;
    std::string explanation_;
};

} // namespace quillbrae
