#include "Study/StudyFailureDescription.h"

#include "Foundation/FailureDescription.h"
#include "Study/ModelSynthesisDispatchError.h"
#include "Study/StudyWorkflowError.h"

namespace quillbrae {

QString studyFailureDescription(const std::exception& failure)
{
    if (const auto* workflow = dynamic_cast<const StudyWorkflowError*>(&failure))
        return workflow->message();
    if (const auto* refusal = dynamic_cast<const ModelSynthesisDispatchError*>(&failure))
        return refusal->message();
    return localizedDescription(failure);
}

} // namespace quillbrae
