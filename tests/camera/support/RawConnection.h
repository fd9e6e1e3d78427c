// A bare TCP connection to the camera from a chosen loopback address, for sending exactly the bytes a test
// wants, as slowly as it wants, and seeing what the camera does with the connection.
#ifndef KELOMIRA_TESTS_CAMERA_RAW_CONNECTION_H
#define KELOMIRA_TESTS_CAMERA_RAW_CONNECTION_H

#include <string>
#include <string_view>

namespace kelomira::testing {

class RawConnection {
public:
    // Connects from localAddress (any address of 127.0.0.0/8) to 127.0.0.1:port.
    explicit RawConnection(int port, const std::string& localAddress = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    // False once the camera has ended the connection, or when the bytes are not taken within timeoutMs.
    bool Send(std::string_view bytes, int timeoutMs = 2000);
    // The status of the reply whose head arrives within timeoutMs; 0 when none does.
    int ReadStatus(int timeoutMs);
    // Whether the camera ends the connection (end of stream or reset) within timeoutMs; what it sends before
    // is dropped.
    bool ClosedWithin(int timeoutMs);

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

}  // namespace kelomira::testing

#endif
