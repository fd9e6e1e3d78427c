#ifndef KELOMIRA_CAMERA_CAMERA_SERVER_H
#define KELOMIRA_CAMERA_CAMERA_SERVER_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CameraOptions.h"
#include "account/LoginService.h"
#include "account/SessionTable.h"
#include "backend/CameraBackend.h"
#include "backend/SimulatedCamera.h"
#include "onvif/face/OnvifFace.h"
#include "panorama/PanoramaService.h"
#include "rpc/Faults.h"
#include "rpc/RequestLog.h"
#include "rpc/RpcResponder.h"
#include "rpc/RpcRouter.h"
#include "services/CameraServices.h"
#include "snapshot/SnapshotService.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kelomira::camera {

class CameraHttpServer;
class RtspStreamServer;

// The simulated camera's device port: log-in, sessions, the JSON-RPC router with fault injection, and the
// request log. Services register their methods on Router().
class CameraServer {
public:
    explicit CameraServer(CameraOptions options);
    ~CameraServer();
    CameraServer(const CameraServer&) = delete;
    CameraServer& operator=(const CameraServer&) = delete;

    // Loads the scenario, opens the request log and starts listening; false with *error (when not null)
    // saying why not. A server starts at most once.
    bool Start(std::string* error);
    int Port() const { return port_; }
    // The ONVIF face's port, or 0 without one.
    int OnvifPort() const { return onvif_ ? onvif_->Port() : 0; }
    // The RTSP stream's port, or 0 without one.
    int RtspPort() const;
    // The stream's frames rendered so far, 0 without a stream.
    std::uint64_t StreamFramesRendered() const;
    // Idempotent; also ends delayed replies at once.
    void Stop();

    // The most recent requests, oldest first (the window of RequestLog).
    std::vector<RequestLogEntry> RequestLog() const { return requestLog_.Entries(); }
    // Requests of method since the start. Methods that no service answers and no fault names are counted
    // together under RequestLog::kOtherMethods.
    std::size_t CountRequests(std::string_view method) const { return requestLog_.Count(method); }
    RpcRouter& Router() { return router_; }
    // The simulated camera's services, once Start has read the scenario; null before, and for a bridge.
    const CameraServices* Services() const {
        return simulated_ != nullptr ? &simulated_->Services() : nullptr;
    }
    CameraServices* Services() { return simulated_ != nullptr ? &simulated_->Services() : nullptr; }
    // The simulated camera's panorama generation and its file on the web server, once Start has read the
    // scenario; null before, and for a bridge.
    PanoramaService* Panorama() { return simulated_ != nullptr ? &simulated_->Panorama() : nullptr; }
    // The scenario file's content ({} without one).
    const nlohmann::json& ScenarioDocument() const { return scenario_; }

    // Safe while the camera serves: the next request of method sees the change.
    void SetFault(std::string method, Fault fault) { faults_.Set(std::move(method), std::move(fault)); }
    void ClearFault(std::string_view method) { faults_.Clear(method); }
    void ClearFaults() { faults_.Clear(); }
    // Forgets every session, as a camera restart would.
    void EndAllSessions() { sessions_.CloseAll(); }
    std::size_t SessionCount() const { return sessions_.Count(); }

private:
    using RouteHandler = void (CameraServer::*)(const httplib::Request&, httplib::Response&);

    void InstallRoutes();
    // A POST route whose body is read within the connection limits; handler finds it in request.body.
    void PostWithBody(const char* path, RouteHandler handler);
    void OnChallenge(const httplib::Request& request, httplib::Response& response);
    void OnLogin(const httplib::Request& request, httplib::Response& response);
    void OnLogout(const httplib::Request& request, httplib::Response& response);
    void OnRpc(const httplib::Request& request, httplib::Response& response);
    // Waits delayMs unless the server stops first.
    void Delay(int delayMs);
    bool IsAuthorized(const httplib::Request& request) const;
    // A method a service answers or a fault is set for: the request log counts it by its name.
    bool IsKnownMethod(std::string_view method) const;
    // keloMiraControl.getStreamUri: the stream's URI at the address the request came to.
    RpcReply StreamUriReply(const RpcCall& call) const;

    CameraOptions options_;
    std::unique_ptr<CameraHttpServer> http_;
    std::thread listener_;
    std::atomic<bool> listenerDone_{false};
    int port_ = 0;
    bool started_ = false;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;

    LoginService login_;
    SessionTable sessions_;
    class RequestLog requestLog_;
    RpcRouter router_;
    std::unique_ptr<CameraBackend> backend_;     // its handlers sit in router_
    SimulatedCamera* simulated_ = nullptr;       // backend_, when it is the simulated camera
    std::unique_ptr<SnapshotService> snapshot_;  // the web server's live picture
    std::unique_ptr<RtspStreamServer> stream_;   // the live picture over RTSP, when asked for
    std::unique_ptr<onvif::OnvifFace> onvif_;    // the same camera over ONVIF, when asked for
    FaultTable faults_;
    RpcResponder responder_{router_, faults_};
    nlohmann::json scenario_ = nlohmann::json::object();
};

}  // namespace kelomira::camera

#endif
