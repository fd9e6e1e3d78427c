/*
 * Sends one GET on a connection of its own and keeps the reply as it came, so that tests can check
 * its framing. The request asks the server to close, and reading goes on until it does or falls
 * silent. The head is then split into status and headers, and the body is either unchunked or
 * taken as it stands. A cut body is kept as far as it arrived.
 */
#include "RawHttpGet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kelomira::testing {

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string ReadAll(int port, const std::string& request, int timeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return {};
    }
    // 2500 ms become 2 s and 500000 µs. The limit holds for each recv, not for the whole reply, so
    // a server that keeps sending can take longer.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return received;
}

// Chunks up to the last one; chunkedComplete tells whether it arrived.
void Dechunk(const std::string& raw, RawHttpResponse& response) {
    // For "5\r\nhello\r\n0\r\n\r\n" the first size line puts at on 3, "hello" is added and at
    // moves by 5 + 2 to 10, where the size 0 ends the body as complete.
    std::size_t at = 0;
    for (;;) {
        const std::size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos) {
            return;
        }
        const std::size_t size = std::strtoul(raw.substr(at, lineEnd - at).c_str(), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) {
            response.chunkedComplete = true;
            return;
        }
        // The chunk or its closing line break is cut off. substr takes at most size bytes, so a
        // lone "\r" behind the data stays out of the body.
        if (raw.size() < at + size + 2) {
            response.body += raw.substr(at, size);
            return;
        }
        response.body += raw.substr(at, size);
        at += size + 2;
    }
}

}  // namespace

std::optional<std::size_t> RawHttpResponse::ContentLength() const {
    auto found = headers.find("content-length");
    if (found == headers.end()) {
        return std::nullopt;
    }
    // Gives the header's number as sent, without comparing it with the body received.
    return std::strtoull(found->second.c_str(), nullptr, 10);
}

RawHttpResponse RawHttpGet(int port, const std::string& path, int timeoutMs) {
    const std::string raw =
        ReadAll(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", timeoutMs);
    RawHttpResponse response;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    // Without a complete head the response is returned as constructed.
    if (headEnd == std::string::npos || !raw.starts_with("HTTP/1.1 ")) {
        return response;
    }
    response.status = std::atoi(raw.c_str() + 9);
    // Skips the status line. When no headers follow, this is already past headEnd and the loop
    // does not run.
    std::size_t line = raw.find("\r\n") + 2;
    while (line < headEnd) {
        const std::size_t end = raw.find("\r\n", line);
        const std::string header = raw.substr(line, end - line);
        if (const std::size_t colon = header.find(':'); colon != std::string::npos) {
            std::string value = header.substr(colon + 1);
            // For a value that is empty or all spaces the search gives npos, and erase clears it.
            value.erase(0, value.find_first_not_of(' '));
            // Lower-case names let the look-ups ignore the server's spelling; of a repeated header
            // the last value stays.
            response.headers[Lower(header.substr(0, colon))] = value;
        }
        line = end + 2;
    }
    const std::string body = raw.substr(headEnd + 4);
    auto encoding = response.headers.find("transfer-encoding");
    if (encoding != response.headers.end() && Lower(encoding->second) == "chunked") {
        Dechunk(body, response);
    } else {
        response.body = body;
    }
    return response;
}

}  // namespace kelomira::testing
