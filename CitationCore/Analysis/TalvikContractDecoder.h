#pragma once

#include "Analysis/TalvikContract.h"

#include <string_view>

namespace quillbrae {

// The one way a Talvik contract is read: by the analyzer on its own output, by the app on the
// service's reply and on stored run results. Strict: an unknown or missing key, a wrong type or a
// broken rule refuses the whole document.
class TalvikContractDecoder {
public:
    // Throws TalvikContractError and nothing else; never returns a partial contract.
    static TalvikContract decode(std::string_view bytes);
};

} // namespace quillbrae
