// An ONVIF device that misbehaves on purpose: it passes every request on to the simulator's ONVIF face and
// its answers back, except for the operations a test changes, and it serves a snapshot of its own.
#ifndef KELOMIRA_TESTS_ONVIF_PROXY_H
#define KELOMIRA_TESTS_ONVIF_PROXY_H

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kelomira::testing {

class OnvifProxy {
public:
    // Turns the face's answer (status and body) into the one the bridge gets.
    struct Answer {
        int status = 200;
        std::string body;
    };
    using Change = std::function<Answer(Answer)>;

    // facePort: the simulator's ONVIF face, whose addresses in the answers become the proxy's.
    explicit OnvifProxy(int facePort);
    ~OnvifProxy();

    int Port() const { return port_; }
    std::string DeviceUrl() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/onvif/device_service";
    }
    // The proxy's own picture at /snapshot.jpg; the GetSnapshotUri answer is changed to name it.
    std::string SnapshotUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/snapshot.jpg"; }

    void SetChange(const std::string& operation, Change change);
    void ClearChanges();
    // What /snapshot.jpg answers, after waiting delayMs.
    void SetSnapshot(std::string body, int delayMs = 0);

private:
    void OnPost(const httplib::Request& request, httplib::Response& response);

    const int facePort_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;

    std::mutex mutex_;
    std::map<std::string, Change> changes_;
    std::shared_ptr<const std::string> snapshot_ = std::make_shared<const std::string>();
    int snapshotDelayMs_ = 0;
    std::atomic<bool> stopping_{false};
};

// Replaces every occurrence of from in text.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace kelomira::testing

#endif
