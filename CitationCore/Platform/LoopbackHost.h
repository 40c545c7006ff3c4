#pragma once

#include <string_view>

namespace quillbrae {

// True for a host of this computer's loopback interface: the name "localhost" in any letter case,
// an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1 (with or without square brackets), each as
// inet_pton reads it. A longer name that merely begins with "localhost" or "127." is not loopback.
bool isLoopbackHost(std::string_view host);

// True for a host on this computer or on a private network: the name "localhost" in any letter case,
// or an address that inet_pton reads in 10.0.0.0/8, 127.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16,
// ::1, fc00::/7 (unique local) or fe80::/10 (link-local); square brackets around it are ignored.
// Only what inet_pton reads counts, so names that merely look like such an address
// ("10.0.0.1.example.net", "+127.0.0.1", "010.0.0.1", which other parsers read as octal) are not local.
bool isLocalNetworkHost(std::string_view host);

} // namespace quillbrae
