#pragma once

#include <string>

namespace kelomira {

// "host:port" for the camera's web server; an IPv6 address goes in brackets so that the port stays its own.
std::string FormatDeviceAddress(const std::string& address, int port);

}  // namespace kelomira
