/*
 * Checks the User-Agent text for the default contact and a configured one, so the fixed prefix,
 * the order of the addresses and the mailto: tag stay as expected.
 */
#include "Platform/CatalogContact.h"

#include <gtest/gtest.h>

namespace quillbrae {
namespace {

TEST(CatalogContact, UserAgentNamesTheWebAddressAndTheMailAddress)
{
    EXPECT_EQ(CatalogContact{}.userAgent(),
              "Quillbrae/1.0 (https://quillbrae.example; mailto:catalogs@quillbrae.example)");
    const CatalogContact configured{.webAddress = "https://lab.example.net/q", .email = "me@example.net"};
    EXPECT_EQ(configured.userAgent(), "Quillbrae/1.0 (https://lab.example.net/q; mailto:me@example.net)");
}

} // namespace
} // namespace quillbrae
