#pragma once

#include <string_view>

namespace quillbrae {

// Whether a request to the host goes straight to it rather than through a proxy named in the
// environment. A proxy sees what it forwards, and a plain-http request in clear: a server on this
// computer or on the user's own network (a local model reading a document) is reached directly.
// Direct are: the hosts of isLocalNetworkHost (loopback, 10/8, 172.16/12, 192.168/16, fc00::/7,
// fe80::/10), the IPv4 link-local 169.254/16, such an IPv4 address written as IPv4-mapped IPv6,
// names ending in ".local" (multicast DNS, any letter case, a final dot allowed), and the hosts
// that `noProxy` names.
//
// `noProxy` is read as libcurl reads no_proxy: entries separated by commas or white space; "*"
// alone names every host; a name covers itself and every name below it ("example.org" and
// ".example.org" both cover "api.example.org" and "example.org"), in any letter case; an IP
// address covers that address, and an address with a prefix length ("10.0.0.0/8", "fd00::/8") the
// addresses of its network.
bool bypassesProxy(std::string_view host, std::string_view noProxy);

} // namespace quillbrae
