/*
 * Joins host and port: "::1" with port 80 becomes "[::1]:80", while an address already in brackets
 * gets no second pair.
 */
#include "view/DeviceAddress.h"

namespace kelomira {

std::string FormatDeviceAddress(const std::string& address, int port) {
    const bool bareIpv6 = address.find(':') != std::string::npos && address.front() != '[';
    const std::string host = bareIpv6 ? "[" + address + "]" : address;
    return host + ":" + std::to_string(port);
}

}  // namespace kelomira
