#pragma once

#include "Platform/UUID.h"

#include <QUuid>

namespace quillbrae {

// The identifier of a stored entity as the core's specifications write it, so that a dataset
// version's id can be compared with the version a chart is bound to.
UUID uuidOf(const QUuid& id);

} // namespace quillbrae
