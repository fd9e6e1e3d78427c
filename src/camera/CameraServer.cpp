/*
 * Runs one camera as a network service: it checks the options, builds either the simulated camera
 * or a bridge to an ONVIF device, and answers log-in, JSON-RPC, snapshot and file requests over
 * HTTP. Start() does the set-up in a fixed order, because several parts need the password before
 * the log-in setup wipes it, and the ONVIF face needs the ports that were really bound. A log-in
 * goes through challenge, proof and session token, and each RPC must then carry that token before
 * its body is parsed. Handlers share the request log, sessions and backend. Stop() wakes delayed
 * handlers and then takes the parts down.
 */
#include "CameraServer.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "Scenario.h"
#include "backend/SimulatedCamera.h"
#include "bridge/OnvifCamera.h"
#include "http/CameraHttpServer.h"
#include "http/ConnectionCloser.h"
#include "http/RequestBody.h"
#include "http/RequestFraming.h"
#include "rpc/RequestJson.h"
#include "rpc/RpcErrors.h"
#include "stream/RtspStreamServer.h"
#include "stream/StreamSettings.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

constexpr const char* kJson = "application/json";
// What the request log calls an /rpc request refused for want of a session.
constexpr const char* kUnauthorizedRpc = "rpc.unauthorized";
// The routes that take a body; httplib reads any other request's body whole before it routes.
constexpr std::string_view kBodyRoutes[] = {"/login/challenge", "/login", "/logout", "/rpc"};

// dump() throws on a string that is not valid UTF-8, so text taken from a request must not go into
// a reply unchecked.
void SendJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), kJson);
}

// The nested braces build an object within an object: the message "Unknown session" becomes
// {"error":{"message":"Unknown session"}}.
void SendRefusal(httplib::Response& response, int status, const std::string& message) {
    SendJson(response, status, {{"error", {{"message", message}}}});
}

// A body that was not read whole leaves the connection out of step: it ends after this reply.
void RefuseBody(httplib::Response& response, int status, const std::string& message) {
    SendRefusal(response, status, message);
    response.set_header("Connection", "close");
    CloseConnectionAfterReply();
}

// The user name of a log-in step, or nullopt for a malformed body.
std::optional<std::string> UserOf(const json& body) {
    // An array, a number or a bare string has no members to look up. An empty user name is still a
    // string and passes; nullopt stands only for a missing or wrongly typed one.
    if (!body.is_object()) {
        return std::nullopt;
    }
    auto user = body.find("user");
    if (user == body.end() || !user->is_string()) {
        return std::nullopt;
    }
    return user->get<std::string>();
}

// A log-in step's params in the request log: the user name only, cut to its limit.
json LoggedUser(const std::optional<std::string>& user) {
    return user ? json{{"user", RequestLog::CutText(*user, RequestLog::kMaxUserBytes)}} : json(nullptr);
}

// A missing member and one of another type both give an empty string, so the caller needs no
// separate error path for them.
std::string TextMember(const json& body, const char* name) {
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string BearerToken(const httplib::Request& request) {
    // The scheme is compared with its case and its one space: "Bearer abc" yields "abc", while
    // "bearer abc" or a missing header yields an empty token.
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kScheme = "Bearer ";
    return header.starts_with(kScheme) ? header.substr(kScheme.size()) : std::string();
}

// Handlers write to a peer that may already be gone; the write must fail, not kill the process.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    // The signal setting belongs to the whole process, so it is changed only while it is still the
    // default; a handler the surrounding program installed stays in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace

// Nothing is checked here; bad options are reported by Start().
CameraServer::CameraServer(CameraOptions options) : options_(std::move(options)) {}

CameraServer::~CameraServer() {
    // The threads must end before the members they use are destroyed. The wipes after it cover an
    // object whose Start() was never called or gave up before the password was used.
    Stop();
    morvane::proof::Wipe(options_.password);
    morvane::proof::Wipe(options_.onvif.password);
}

bool CameraServer::Start(std::string* error) {
    // Gives the rest of Start() a string to write to even when the caller passed null.
    std::string ignored;
    std::string& message = error != nullptr ? *error : ignored;
    if (started_) {
        message = "the camera was already started";
        return false;
    }
    // Set before the checks, so an object gets one attempt only: after a failed Start() a new
    // CameraServer is needed.
    started_ = true;
    if (options_.password.empty()) {
        message = "a password is required";
        return false;
    }
    // 0 passes on purpose and means any free port, which is settled at the bind below.
    if (options_.port < 0 || options_.port > 65535) {
        message = "port " + std::to_string(options_.port) + " is out of range";
        return false;
    }
    // Zero lockout seconds are accepted, zero attempts are not.
    if (options_.lockoutAttempts < 1 || options_.lockoutSeconds < 0) {
        message = "lockout attempts must be at least 1 and lockout seconds not negative";
        return false;
    }
    const ConnectionLimits& connections = options_.connections;
    // Each limit must be at least 1, except lingerMs, which may be 0.
    if (connections.perAddress < 1 || connections.total < 1 || connections.workers < 1 ||
        connections.headerTimeoutMs < 1 || connections.bodyTimeoutMs < 1 || connections.idleTimeoutMs < 1 ||
        connections.writeTimeoutMs < 1 || connections.lingerMs < 0 || connections.requestsPerConnection < 1 ||
        connections.maxHeaderBytes < 1 || connections.maxBodyBytes < 1) {
        message = "connection limits out of range";
        return false;
    }
    if (options_.keyIterations < morvane::proof::kMinIterations ||
        options_.keyIterations > morvane::proof::kMaxIterations) {
        message = "key iterations out of range";
        return false;
    }
    // These defaults stand when no scenario is given. A scenario replaces them as a whole, and the
    // file wins when both a path and a text are set.
    CameraSetup setup = CameraSetup::Default();
    PanoramaSettings panorama;
    SnapshotSettings snapshot;
    StreamSettings stream;
    onvif::FaceScenario onvifScenario;
    if (!options_.scenarioPath.empty() || !options_.scenarioText.empty()) {
        std::optional<Scenario> scenario = !options_.scenarioPath.empty()
                                               ? Scenario::Load(options_.scenarioPath, &message)
                                               : Scenario::Parse(options_.scenarioText, &message);
        if (!scenario) {
            return false;
        }
        scenario_ = std::move(scenario->document);
        setup = std::move(scenario->setup);
        panorama = std::move(scenario->panorama);
        snapshot = std::move(scenario->snapshot);
        stream = scenario->stream;
        onvifScenario = scenario->onvif;
        // Faults are kept by method name, whether or not a route exists for it; IsKnownMethod()
        // therefore asks both the router and this table.
        for (auto& [method, fault] : scenario->faults) {
            faults_.Set(method, fault);
        }
    }
    requestLog_.SetWindowEntries(options_.requestLogWindowEntries);
    if (!options_.requestLogPath.empty() && !requestLog_.OpenFile(options_.requestLogPath, &message)) {
        return false;
    }
    // Changes are written back to the file, so a scenario given as text alone is refused here, as
    // is a bridge, whose presets are not the scenario's.
    if (options_.scenarioWritable && (options_.scenarioPath.empty() || !options_.onvif.url.empty())) {
        message = "a writable scenario needs a scenario file and the simulated camera";
        return false;
    }
    if (options_.onvif.url.empty()) {
        auto simulated = std::make_unique<SimulatedCamera>(std::move(setup), std::move(panorama), snapshot,
                                                           options_.model, options_.serialNumber);
        // A plain pointer to the object that backend_ owns from the next line on. It stays null
        // for a bridge, and later steps use that to tell the two kinds of camera apart.
        simulated_ = simulated.get();
        backend_ = std::move(simulated);
        if (options_.scenarioWritable) {
            // The callback owns the writer, and it is mutable because Keep() may change the writer
            // between calls.
            simulated_->Services().KeepPresetsWith(
                [writer = ScenarioPresetWriter(options_.scenarioPath)](const CameraSetup& kept) mutable {
                    writer.Keep(kept);
                });
        }
    } else if (options_.onvifPort >= 0) {
        // Any port from 0 up asks for a face, so 0 is refused here just like a fixed port; only a
        // negative value means none.
        message = "an ONVIF face is the simulated camera's; a bridge has none";
        return false;
    } else if (options_.rtspPort >= 0) {
        message = "an RTSP stream is the simulated camera's; a bridge has none";
        return false;
    } else {
        backend_ = std::make_unique<bridge::OnvifCamera>(std::move(options_.onvif));
        // Moving a short string can leave its characters in the source, so the old place is wiped
        // too. After the move the url in options_ can no longer be relied on to tell a bridge from
        // a simulation.
        morvane::proof::Wipe(options_.onvif.password);
    }
    if (!backend_->Start(&message)) {
        return false;
    }
    // Before the log-in wipes the password: the live picture's digest log-in keeps hashes made from it.
    snapshot_ = std::make_unique<SnapshotService>(
        snapshot, options_.user, options_.password,
        [this](std::string* error) { return backend_->LivePicture(error); }, login_);
    if (!snapshot_->Ready()) {
        message = "cannot derive the web server's digest keys";
        return false;
    }
    // Built now because it takes the password, but started only after login_ is ready. simulated_
    // cannot be null here: a bridge with an RTSP port was refused above.
    if (options_.rtspPort >= 0) {
        stream_ = std::make_unique<RtspStreamServer>(
            options_.listenAddress, options_.rtspPort, stream, options_.user, options_.password,
            simulated_->FrameRenderer(stream.width, stream.height), login_);
    }
    // The ONVIF face checks password digests, which takes the password itself.
    std::string onvifPassword = options_.onvifPort >= 0 ? options_.password : std::string();
    // Whatever way Start leaves, no copy stays behind but the face's own.
    const std::unique_ptr<std::string, void (*)(std::string*)> wipeOnvifPassword(
        &onvifPassword, [](std::string* text) { morvane::proof::Wipe(*text); });
    LoginService::Settings settings{options_.user, options_.keyIterations, options_.lockoutAttempts,
                                    std::chrono::seconds(options_.lockoutSeconds)};
    // From here on options_.password must be treated as gone; anything that needs it has to be
    // built or copied above.
    if (!login_.Init(std::move(settings), options_.password, &message)) {
        return false;
    }

    // Before the device port answers, so that its requests find the stream's port settled.
    if (stream_ && !stream_->Start(&message)) {
        // Without the object, RtspPort() reports 0 and Stop() has no stream to end.
        stream_.reset();
        return false;
    }
    backend_->Register(router_);
    // StreamUriReply() dereferences simulated_, so the method must not be registered for a bridge.
    // It is registered even without a stream and then answers with an error.
    if (simulated_ != nullptr) {
        router_.Register("keloMiraControl.getStreamUri",
                         [this](const RpcCall& call) { return StreamUriReply(call); });
    }

    IgnoreBrokenPipes();
    http_ = std::make_unique<CameraHttpServer>(connections);
    // httplib's default would set SO_REUSEPORT, letting a second camera share a port already in use.
    http_->set_socket_options([](int socket) {
        // SO_REUSEADDR lets a restarted camera take its port again while old connections are still
        // in TIME_WAIT; on Linux a port with a live listener is still refused.
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_tcp_nodelay(true);
    // What the Keep-Alive header of each reply says; the connections keep to it themselves.
    http_->set_keep_alive_timeout(std::max(1, connections.idleTimeoutMs / 1000));
    http_->set_keep_alive_max_count(connections.requestsPerConnection);
    http_->set_payload_max_length(connections.maxBodyBytes);
    // The routes go in before the port is bound, so no request can meet a half-filled table.
    InstallRoutes();
    if (!http_->StartConnections(&message)) {
        // With http_ null, Stop() still ends the stream and the backend but skips the listener,
        // which does not exist yet.
        http_.reset();
        return false;
    }

    // Cleared so that a failure that sets no errno is not reported with the reason of some earlier
    // call.
    errno = 0;
    // For port 0 the system picks the port and port_ takes it within the condition; a result that
    // is not above 0 counts as failure. A fixed port is stored further down, once it is bound.
    const bool bound = options_.port == 0 ? (port_ = http_->bind_to_any_port(options_.listenAddress)) > 0
                                          : http_->bind_to_port(options_.listenAddress, options_.port);
    if (!bound) {
        // The socket call that failed last left its reason, such as a port another program has.
        const int reason = errno;
        // errno was saved first, since building this text may change it.
        message = "cannot listen on " + options_.listenAddress + " port " + std::to_string(options_.port);
        if (reason != 0)
            message += std::string(": ") + std::strerror(reason);
        http_.reset();
        return false;
    }
    if (options_.port != 0) {
        port_ = options_.port;
    }
    http_->WidenListenQueue();
    // listenerDone_ is set whenever the accept loop returns, so the wait below ends both when the
    // server runs and when it fails at once.
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
    // httplib's stop() only takes effect once the accept loop runs.
    while (!http_->is_running() && !listenerDone_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (listenerDone_) {
        // A std::thread that is destroyed while still joinable terminates the process, so it is
        // joined even though its work is over.
        listener_.join();
        http_.reset();
        message = "the server on port " + std::to_string(port_) + " stopped at once";
        return false;
    }
    // The face comes last because it is given port_ and RtspPort(), which hold the real numbers
    // only after both binds, even when the options asked for 0.
    if (options_.onvifPort >= 0) {
        onvif::OnvifFaceSettings face;
        face.listenAddress = options_.listenAddress;
        face.port = options_.onvifPort;
        face.clockOffset = onvifScenario.clockOffset;
        face.model = options_.model;
        face.serialNumber = options_.serialNumber;
        face.pictureWidth = snapshot.width;
        face.pictureHeight = snapshot.height;
        face.httpDigest = options_.onvifHttpDigest;
        face.absoluteMoves = options_.onvifAbsoluteMoves;
        face.relativeMoves = options_.onvifRelativeMoves;
        face.continuousMoves = options_.onvifContinuousMoves;
        face.rtspPort = RtspPort();
        face.stream = stream;
        onvif_ = std::make_unique<onvif::OnvifFace>(std::move(face), options_.user, std::move(onvifPassword),
                                                    port_, simulated_->Services(), login_, requestLog_);
        if (!onvif_->Start(&message)) {
            onvif_.reset();
            // The HTTP listener is already serving at this point, so this failure needs the full
            // shutdown and not just a reset.
            Stop();
            return false;
        }
    }
    return true;
}

void CameraServer::Stop() {
    {
        // The lock covers only the flag. Holding it longer would block the handlers in Delay(),
        // which need the same mutex to wake up. A second call returns at once, without waiting for
        // the first to finish.
        std::lock_guard lock(stopMutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    // Wakes handlers sleeping in Delay(), so that a long simulated delay does not hold up the
    // shutdown.
    stopSignal_.notify_all();
    if (onvif_) {
        // The face works on the simulated camera's services, so it ends before the backend does.
        onvif_->Stop();
    }
    // Before the camera it renders goes.
    if (stream_) {
        stream_->Stop();
    }
    if (backend_) {
        backend_->Shutdown();
    }
    // Null when Start() was never called or gave up before the server was listening.
    if (!http_) {
        return;
    }
    // stop() ends the accept loop, which lets the join return; only then, with no new connections
    // coming in, are the open ones ended.
    http_->stop();
    if (listener_.joinable()) {
        listener_.join();
    }
    http_->StopConnections();
}

void CameraServer::Delay(int delayMs) {
    std::unique_lock lock(stopMutex_);
    // Waiting releases the mutex, so several handlers can be delayed at once. The condition is
    // checked before the wait and on each wake-up: a stopping camera does not wait at all, and a
    // stray wake-up does not cut the delay short.
    stopSignal_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopping_; });
}

void CameraServer::InstallRoutes() {
    http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // Paths are compared exactly, so "/rpc/" is not a body route. A new route with a body must
        // also be listed in kBodyRoutes, or its requests end here with 404.
        const bool bodyRoute = std::ranges::find(kBodyRoutes, request.path) != std::end(kBodyRoutes);
        if (!MethodTakesBody(request.method) || (request.method == "POST" && bodyRoute)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // No route of ours: refused before httplib would read the body, and the connection ends with it.
        response.status = 404;
        response.set_content("Not found\n", "text/plain");
        response.set_header("Connection", "close");
        CloseConnectionAfterReply();
        return httplib::Server::HandlerResponse::Handled;
    });
    PostWithBody("/login/challenge", &CameraServer::OnChallenge);
    PostWithBody("/login", &CameraServer::OnLogin);
    PostWithBody("/logout", &CameraServer::OnLogout);
    PostWithBody("/rpc", &CameraServer::OnRpc);
    // httplib tries patterns in the order they were added, so this one must stay ahead of the
    // catch-all below, which would otherwise take /snapshot.jpg as a file request.
    http_->Get(R"(/snapshot\.jpg)", [this](const httplib::Request& request, httplib::Response& response) {
        requestLog_.Add("http.get", {{"path", request.path}});
        snapshot_->Serve(request, response);
    });
    // The web server: any GET is a file request, answered without a session as a camera's web server does.
    http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        requestLog_.Add("http.get", {{"path", request.path}});
        backend_->ServeFile(request.path, response);
    });
}

void CameraServer::PostWithBody(const char* path, RouteHandler handler) {
    // Taking a ContentReader makes httplib leave the body unread, so that it is read here, under
    // the camera's own limit and with its own error replies.
    http_->Post(path, [this, handler](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        const std::size_t limit = options_.connections.maxBodyBytes;
        RequestBody body = RequestBody::Read(request, reader, limit);
        switch (body.status) {
            case RequestBody::Status::Read:
                break;
            case RequestBody::Status::TooLarge:
                RefuseBody(response, 413,
                           "The request body is larger than " + std::to_string(limit) + " bytes");
                return;
            case RequestBody::Status::Unreadable:
                // A body that came too slowly and one that broke off both end up as Unreadable;
                // only this test tells 408 from 400.
                if (RequestReadTimedOut()) {
                    RefuseBody(response, 408, "The request body did not arrive in time");
                } else {
                    RefuseBody(response, 400, "The request body could not be read");
                }
                return;
        }
        // A copy with the body in its usual place, so that the handlers read it as on any route.
        httplib::Request withBody = request;
        withBody.body = std::move(body.text);
        (this->*handler)(withBody, response);
    });
}

bool CameraServer::IsKnownMethod(std::string_view method) const {
    // A method that has only a fault set for it counts as known too. The result goes into the
    // request log and does not decide whether a call is answered.
    return router_.Has(method) || faults_.Find(method).has_value();
}

int CameraServer::RtspPort() const {
    return stream_ ? stream_->Port() : 0;
}

std::uint64_t CameraServer::StreamFramesRendered() const {
    return stream_ ? stream_->FramesRendered() : 0;
}

RpcReply CameraServer::StreamUriReply(const RpcCall& call) const {
    // A keloMiraControl method as the others: on the object its factory.instance handed out.
    if (!call.objectId || *call.objectId != simulated_->Services().Ids().keloMiraControl) {
        // The object is checked first, so a wrong object id gets this error even on a camera
        // without a stream.
        return RpcReply::Error(RpcUnknownObject, "Unknown object");
    }
    if (!stream_) {
        return RpcReply::Error(RpcUnknownMethod, "The camera has no stream");
    }
    const std::string host = call.localAddress.empty() ? options_.listenAddress : call.localAddress;
    return RpcReply::Result(true, {{"uri", RtspStreamServer::Uri(host, stream_->Port())}});
}

bool CameraServer::IsAuthorized(const httplib::Request& request) const {
    const std::string token = BearerToken(request);
    // An empty token, from a missing or malformed header, is refused without looking it up.
    return !token.empty() && sessions_.IsOpen(token);
}

void CameraServer::OnChallenge(const httplib::Request& request, httplib::Response& response) {
    const json body = ParseRequestJson(request.body);
    std::optional<std::string> user = UserOf(body);
    // Logged before the check, so malformed attempts are recorded as well, with null in place of
    // the user.
    requestLog_.Add("login.challenge", LoggedUser(user));
    if (!user) {
        SendRefusal(response, 400, "The request needs a user name");
        return;
    }
    std::optional<LoginService::Challenge> challenge = login_.IssueChallenge(*user, request.remote_addr);
    if (!challenge) {
        SendRefusal(response, 500, "No random numbers available");
        return;
    }
    // The client needs the salt and the iteration count to derive the same key from its password,
    // and the nonce to make a proof for this one log-in.
    SendJson(response, 200,
             {{"nonce", challenge->nonceHex},
              {"salt", challenge->saltHex},
              {"iterations", challenge->iterations}});
}

void CameraServer::OnLogin(const httplib::Request& request, httplib::Response& response) {
    const json body = ParseRequestJson(request.body);
    std::optional<std::string> user = UserOf(body);
    requestLog_.Add("login", LoggedUser(user));
    if (!user) {
        SendRefusal(response, 400, "The request needs a user name");
        return;
    }
    // A missing nonce or proof reaches Verify() as empty text and is judged there. The sender's
    // address goes along with it.
    switch (login_.Verify(*user, TextMember(body, "nonce"), TextMember(body, "proof"), request.remote_addr)) {
        case LoginService::Verdict::Locked:
            SendRefusal(response, 423, "The account is locked");
            return;
        case LoginService::Verdict::Rejected:
            SendRefusal(response, 403, "Wrong user name or password");
            return;
        case LoginService::Verdict::Accepted:
            break;
    }
    // A session is opened only once the proof was accepted; refused attempts have returned above.
    std::optional<std::string> token = sessions_.Open();
    if (!token) {
        SendRefusal(response, 500, "No random numbers available");
        return;
    }
    SendJson(
        response, 200,
        {{"token", *token},
         {"device",
          {{"model", backend_->Model()}, {"serialNumber", backend_->SerialNumber()}, {"channelCount", 1}}}});
}

void CameraServer::OnLogout(const httplib::Request& request, httplib::Response& response) {
    requestLog_.Add("logout", nullptr, request.body);
    // The session to close is named by the Authorization header, not by the body, which is only
    // logged.
    if (!sessions_.Close(BearerToken(request))) {
        SendRefusal(response, 401, "Unknown session");
        return;
    }
    SendJson(response, 200, {{"result", true}});
}

void CameraServer::OnRpc(const httplib::Request& request, httplib::Response& response) {
    // Nothing a sender without a session wrote is parsed.
    if (!IsAuthorized(request)) {
        requestLog_.Add(kUnauthorizedRpc, nullptr, request.body);
        SendRefusal(response, 401, "Unknown session");
        return;
    }
    const json body = ParseRequestJson(request.body);
    std::optional<RpcCall> call = RpcRouter::ReadCall(body);
    std::string method;
    // The name is read apart from the call, so that a request ReadCall() cannot use is still
    // logged under its method. contains() must come first: operator[] on a const object requires
    // the key to exist.
    if (body.is_object() && body.contains("method") && body["method"].is_string()) {
        method = body["method"].get<std::string>();
    }
    requestLog_.Add(method, call ? call->params : json(nullptr), request.body, IsKnownMethod(method));
    // The callbacks let an answer wait, cut the connection or watch it for input. The peer's
    // address and ports are copied into them, so they do not depend on the request object.
    const RpcConnection connection{
        [this](int delayMs) { Delay(delayMs); },
        [port = port_, peer = request.remote_addr, peerPort = request.remote_port] {
            return ShutDownConnection(port, peer, peerPort);
        },
        [port = port_, peer = request.remote_addr, peerPort = request.remote_port](int timeoutMs) {
            return WaitForInput(port, peer, peerPort, timeoutMs);
        },
        request.local_addr};
    // Unreadable or malformed calls are passed on too; the responder gets both the parsed body and
    // the raw text and writes the reply.
    responder_.Answer(body, request.body, BearerToken(request), connection, response);
}

}  // namespace kelomira::camera
