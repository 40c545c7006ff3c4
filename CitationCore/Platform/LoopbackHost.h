#pragma once

#include <string_view>

namespace quillbrae {

// True for a host of this computer's loopback interface: the name "localhost" in any letter case,
// an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1 (with or without square brackets), each as
// inet_pton reads it. A longer name that merely begins with "localhost" or "127." is not loopback.
bool isLoopbackHost(std::string_view host);

} // namespace quillbrae
