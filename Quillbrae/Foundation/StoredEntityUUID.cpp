/*
 * Converts a QUuid to the core's UUID by copying the bytes of its RFC 4122 form, in that order.
 */
#include "Foundation/StoredEntityUUID.h"

#include <QByteArray>

#include <algorithm>

namespace quillbrae {

UUID uuidOf(const QUuid& id)
{
    const QByteArray bytes = id.toRfc4122();
    UUID::Bytes raw{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), raw.size(), raw.begin());
    return UUID(raw);
}

} // namespace quillbrae
