/*
 * Checks random, parse, the two text writers, ordering and hashing of UUID. For random identifiers
 * it checks the version and variant bits and that draws stay distinct over many batches and across
 * a fork. For text it checks the exact canonical form in both cases, rejects near-misses, and
 * checks that text order matches byte order and that equal identifiers share a hash.
 */
#include "Platform/UUID.h"

#include <gtest/gtest.h>

#include <string_view>
#include <unordered_set>

#include <sys/wait.h>
#include <unistd.h>

namespace quillbrae {
namespace {

TEST(UUID, RandomIdentifiersAreVersion4AndDistinct)
{
    const UUID first = UUID::random();
    const UUID second = UUID::random();
    EXPECT_NE(first, second);
    for (const UUID& uuid : {first, second}) {
        // A high nibble of 4 in byte 6 means version 4, and top bits 10 in byte 8 mean the RFC
        // 4122 variant.
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] >> 6, 0b10);
        const std::string text = uuid.uuidString();
        EXPECT_EQ(text.size(), 36U);
        // Index 14 is the first digit after the second hyphen, which is the high nibble of byte 6.
        EXPECT_EQ(text[14], '4');
        EXPECT_EQ(UUID::parse(text), uuid);
    }
}

TEST(UUID, RandomIdentifiersStayDistinctAcrossManyDraws)
{
    // Enough to pass several batches of the kernel's random bytes.
    std::unordered_set<UUID> identifiers;
    // 1000 draws of 16 bytes use 16,000 bytes, about 31 batches of 512, so several refills take
    // place.
    for (int i = 0; i < 1000; ++i) {
        const UUID uuid = UUID::random();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] >> 6, 0b10);
        identifiers.insert(uuid);
    }
    EXPECT_EQ(identifiers.size(), 1000U);
}

TEST(UUID, AForkedChildDoesNotRepeatItsParentsNextIdentifier)
{
    // This leaves 496 bytes drawn ahead in the parent's batch. Without the fork handler, the child
    // would copy them and make the same identifier as the parent's next draw.
    UUID::random(); // the parent now holds random bytes drawn ahead
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const UUID made = UUID::random();
        const bool written =
            write(ends[1], made.bytes().data(), made.bytes().size()) == static_cast<ssize_t>(made.bytes().size());
        // _exit ends the child without running the test framework's exit handling a second time.
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    UUID::Bytes childBytes{};
    const ssize_t got = read(ends[0], childBytes.data(), childBytes.size());
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(got, static_cast<ssize_t>(childBytes.size()));
    // The child's identifier is compared with the one the parent makes right after the fork.
    EXPECT_NE(UUID{childBytes}, UUID::random());
}

TEST(UUID, WritesCanonicalTextInBothCases)
{
    const UUID uuid{{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xff}};
    EXPECT_EQ(uuid.uuidString(), "001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FF");
    EXPECT_EQ(uuid.lowercaseString(), "001a2b3c-4d5e-6f70-8192-a3b4c5d6e7ff");
}

TEST(UUID, ParsesOnlyTheCanonicalTextInEitherCase)
{
    const UUID expected = *UUID::parse("001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FF");
    EXPECT_EQ(UUID::parse("001a2b3c-4d5e-6f70-8192-a3b4c5d6e7ff"), expected);
    EXPECT_EQ(UUID::parse("001a2b3c-4D5E-6f70-8192-A3B4c5d6e7ff"), expected);
    // These are rejected in turn: empty, no hyphens, braces, one digit short, one digit long, a
    // misplaced hyphen, a non-hexadecimal "G", spaces for hyphens and a leading "+".
    for (const std::string_view text : {
             "",
             "001A2B3C4D5E6F708192A3B4C5D6E7FF",
             "{001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FF}",
             "001A2B3C-4D5E-6F70-8192-A3B4C5D6E7F",
             "001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FFF",
             "001A2B3C-4D5E-6F70-8192A-3B4C5D6E7FF",
             "001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FG",
             "001A2B3C 4D5E 6F70 8192 A3B4C5D6E7FF",
             "+01A2B3C-4D5E-6F70-8192-A3B4C5D6E7FF",
         })
        EXPECT_EQ(UUID::parse(text), std::nullopt) << text;
}

TEST(UUID, TextOrderEqualsByteOrder)
{
    // The first bytes are 0x0F and 0xA0. In upper-case text, "0" sorts before "A" because ASCII
    // puts digits before letters, so both orders agree.
    const UUID low = *UUID::parse("0FFFFFFF-FFFF-4FFF-8FFF-FFFFFFFFFFFF");
    const UUID high = *UUID::parse("A0000000-0000-4000-8000-000000000000");
    EXPECT_LT(low, high);
    EXPECT_LT(low.uuidString(), high.uuidString());
}

TEST(UUID, KeysHashSetsByValue)
{
    const UUID uuid = *UUID::parse("001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FF");
    // The upper- and lower-case texts parse to the same bytes, so only two distinct identifiers
    // remain.
    const std::unordered_set<UUID> identifiers{uuid, *UUID::parse("001a2b3c-4d5e-6f70-8192-a3b4c5d6e7ff"),
                                               *UUID::parse("001A2B3C-4D5E-6F70-8192-A3B4C5D6E7FE")};
    EXPECT_EQ(identifiers.size(), 2U);
    EXPECT_TRUE(identifiers.contains(uuid));
    EXPECT_EQ(std::hash<UUID>{}(uuid), std::hash<UUID>{}(UUID{uuid.bytes()}));
}

} // namespace
} // namespace quillbrae
