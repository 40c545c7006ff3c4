#pragma once

#include <QString>

namespace quillbrae {

// Makes the folder, mode 0700, with any missing folders above it; an existing folder is used as it
// is. Throws ObjectStoreError: cannotOpen.
void ensurePrivateFolder(const QString& folder);

} // namespace quillbrae
