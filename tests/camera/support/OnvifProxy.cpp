/*
 * Serves two things on a loopback port from a background thread: POSTs under /onvif/, forwarded to
 * the face, and a picture set by the test. A forwarded answer first gets the proxy's address, then
 * passes through the change for its operation. The setters may be called while requests run, since
 * they and the handlers share the changes and the picture under mutex_.
 */
#include "OnvifProxy.h"

#include <chrono>

namespace kelomira::testing {

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

OnvifProxy::OnvifProxy(int facePort) : facePort_(facePort) {
    server_.Post(R"(/onvif/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        OnPost(request, response);
    });
    server_.Get("/snapshot.jpg", [this](const httplib::Request&, httplib::Response& response) {
        std::shared_ptr<const std::string> body;
        int delayMs = 0;
        {
            // Only the pointer is copied under the lock, so a slow answer neither blocks the
            // setters nor changes when a new picture is set.
            std::lock_guard lock(mutex_);
            body = snapshot_;
            delayMs = snapshotDelayMs_;
        }
        // Waits in steps of 10 ms so that the destructor can cut a long delay short; 25 ms become
        // three steps.
        for (int waited = 0; waited < delayMs && !stopping_; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (body->empty()) {
            response.set_content("", "image/jpeg");
            return;
        }
        // Sent from the one copy, so that the memory a test measures is the bridge's.
        response.set_content_provider(
            body->size(), "image/jpeg",
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // The captured pointer keeps the picture alive until it is sent.
                return sink.write(body->data() + offset, length);
            });
    });
    // The port must be known before the thread starts, because OnPost reads it without a lock.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

OnvifProxy::~OnvifProxy() {
    // Set before the join, which otherwise would wait out a delayed snapshot.
    stopping_ = true;
    server_.stop();
    thread_.join();
}

void OnvifProxy::SetChange(const std::string& operation, Change change) {
    std::lock_guard lock(mutex_);
    changes_[operation] = std::move(change);
}

void OnvifProxy::ClearChanges() {
    std::lock_guard lock(mutex_);
    changes_.clear();
}

void OnvifProxy::SetSnapshot(std::string body, int delayMs) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::make_shared<const std::string>(std::move(body));
    snapshotDelayMs_ = delayMs;
}

void OnvifProxy::OnPost(const httplib::Request& request, httplib::Response& response) {
    httplib::Client face("127.0.0.1", facePort_);
    httplib::Result forwarded =
        face.Post(request.path, request.body, request.get_header_value("Content-Type"));
    // An unreachable face becomes a 502 with an empty body, which a change can still replace.
    Answer answer{forwarded ? forwarded->status : 502, forwarded ? forwarded->body : std::string()};
    // The slash ends the port number, so that port 808 does not match the start of 8080.
    answer.body = ReplaceAll(answer.body, "127.0.0.1:" + std::to_string(facePort_) + "/",
                             "127.0.0.1:" + std::to_string(port_) + "/");
    Change change;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [operation, candidate] : changes_) {
            // The operation's element, whatever prefix the client gave it.
            if (request.body.find(":" + operation + ">") != std::string::npos ||
                request.body.find(":" + operation + "/>") != std::string::npos ||
                request.body.find("<" + operation + " ") != std::string::npos) {
                // Copied, so that the change runs without the lock. When several operations match,
                // the last in the map's order wins.
                change = candidate;
            }
        }
    }
    if (change) {
        answer = change(std::move(answer));
    }
    response.status = answer.status;
    response.set_content(answer.body, "application/soap+xml; charset=utf-8");
}

}  // namespace kelomira::testing
