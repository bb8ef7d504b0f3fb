/*
 * Tests parseEndpoint, which splits "host[:port]" and uses the given default port when there is no
 * colon. The port must be decimal digits in 1..65535. An empty host, an empty port, a sign, a
 * letter, more than one colon and the zero-padded "0000080" are all refused, even though the last
 * one's value is 80.
 */
#include "link/endpoint.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Endpoint, Parse) {
    const std::vector<std::pair<const char*, std::optional<Endpoint>>> table = {
        {"127.0.0.1", Endpoint{"127.0.0.1", 55555}},
        {"127.0.0.1:6000", Endpoint{"127.0.0.1", 6000}},
        {"localhost:65535", Endpoint{"localhost", 65535}},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:12a", std::nullopt},
        {"127.0.0.1:-1", std::nullopt},
        {":6000", std::nullopt},
        {"", std::nullopt},
        {"a:b:1", std::nullopt},
        {"127.0.0.1:0000080", std::nullopt},
    };
    // The default port 55555 appears only in the case without a colon.
    for (const auto& [text, want] : table) EXPECT_EQ(parseEndpoint(text, 55555), want) << text;
}

}  // namespace
}  // namespace kv
