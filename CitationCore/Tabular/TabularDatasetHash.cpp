#include "Tabular/TabularDataset.h"

#include "Platform/SHA256Hasher.h"

namespace quillbrae {

// Apart from the rest of the table so that a program that never hashes one, such as the analysis
// service, does not link OpenSSL: its relocations alone were most of that program's start.
std::string TabularDataset::canonicalHash(const std::stop_token& stopToken) const
{
    SHA256Hasher hasher;
    writeCanonicalBytes([&hasher](std::string_view block) { hasher.update(block); }, stopToken);
    return hasher.finish();
}

} // namespace quillbrae
