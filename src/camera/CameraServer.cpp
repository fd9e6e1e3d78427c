#include "CameraServer.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>

#include "ConnectionCloser.h"
#include "RpcErrors.h"
#include "Scenario.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

constexpr const char* kJson = "application/json";
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
constexpr int kWorkerThreads = 32;  // idle keep-alive connections each hold one
constexpr int kKeepAliveSeconds = 5;
// As nginx counts them: at 100 a request in a hundred paid a new connection, a tenth of what a busy handle
// could carry.
constexpr int kKeepAliveRequests = 1000;

void SendJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), kJson);
}

void SendRefusal(httplib::Response& response, int status, const char* message) {
    SendJson(response, status, {{"error", {{"message", message}}}});
}

// The user name of a log-in step, or nullopt for a malformed body.
std::optional<std::string> UserOf(const json& body) {
    if (!body.is_object()) {
        return std::nullopt;
    }
    auto user = body.find("user");
    if (user == body.end() || !user->is_string()) {
        return std::nullopt;
    }
    return user->get<std::string>();
}

std::string TextMember(const json& body, const char* name) {
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kScheme = "Bearer ";
    return header.starts_with(kScheme) ? header.substr(kScheme.size()) : std::string();
}

// Handlers write to a peer that may already be gone; the write must fail, not kill the process.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace

CameraServer::CameraServer(CameraOptions options) : options_(std::move(options)) {}

CameraServer::~CameraServer() {
    Stop();
    morvane::proof::Wipe(options_.password);
}

bool CameraServer::Start(std::string* error) {
    std::string ignored;
    std::string& message = error != nullptr ? *error : ignored;
    if (started_) {
        message = "the camera was already started";
        return false;
    }
    started_ = true;
    if (options_.password.empty()) {
        message = "a password is required";
        return false;
    }
    if (options_.port < 0 || options_.port > 65535) {
        message = "port " + std::to_string(options_.port) + " is out of range";
        return false;
    }
    if (options_.lockoutAttempts < 1 || options_.lockoutSeconds < 0) {
        message = "lockout attempts must be at least 1 and lockout seconds not negative";
        return false;
    }
    if (options_.keyIterations < morvane::proof::kMinIterations ||
        options_.keyIterations > morvane::proof::kMaxIterations) {
        message = "key iterations out of range";
        return false;
    }
    CameraSetup setup = CameraSetup::Default();
    PanoramaSettings panorama;
    if (!options_.scenarioPath.empty()) {
        std::optional<Scenario> scenario = Scenario::Load(options_.scenarioPath, &message);
        if (!scenario) {
            return false;
        }
        scenario_ = std::move(scenario->document);
        setup = std::move(scenario->setup);
        panorama = std::move(scenario->panorama);
        for (auto& [method, fault] : scenario->faults) {
            faults_.Set(method, fault);
        }
    }
    if (!options_.requestLogPath.empty() && !requestLog_.OpenFile(options_.requestLogPath, &message)) {
        return false;
    }
    LoginService::Settings settings{options_.user, options_.keyIterations, options_.lockoutAttempts,
                                    std::chrono::seconds(options_.lockoutSeconds)};
    if (!login_.Init(std::move(settings), options_.password, &message)) {
        return false;
    }

    const PtzLimits limits = setup.limits;
    std::vector<Preset> presets = setup.presets;
    services_ = std::make_unique<CameraServices>(std::move(setup));
    services_->Register(router_);
    panorama_ = std::make_unique<PanoramaService>(std::move(panorama), services_->Ids().keloMiraControl, limits,
                                                  std::move(presets));
    panorama_->Register(router_);

    IgnoreBrokenPipes();
    http_ = std::make_unique<httplib::Server>();
    // httplib takes ownership of the queue it is handed.
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // httplib's default would set SO_REUSEPORT, letting a second camera share a port already in use.
    http_->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_timeout(kKeepAliveSeconds);
    http_->set_keep_alive_max_count(kKeepAliveRequests);
    http_->set_payload_max_length(kMaxRequestBytes);
    InstallRoutes();

    const bool bound = options_.port == 0 ? (port_ = http_->bind_to_any_port(options_.listenAddress)) > 0
                                          : http_->bind_to_port(options_.listenAddress, options_.port);
    if (!bound) {
        message = "cannot listen on " + options_.listenAddress + " port " + std::to_string(options_.port);
        http_.reset();
        return false;
    }
    if (options_.port != 0) {
        port_ = options_.port;
    }
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
    // httplib's stop() only takes effect once the accept loop runs.
    while (!http_->is_running() && !listenerDone_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (listenerDone_) {
        listener_.join();
        http_.reset();
        message = "the server on port " + std::to_string(port_) + " stopped at once";
        return false;
    }
    return true;
}

void CameraServer::Stop() {
    {
        std::lock_guard lock(stopMutex_);
        if (stopping_) {
            return;
        }
        stopping_ = true;
    }
    stopSignal_.notify_all();
    if (panorama_) {
        panorama_->Shutdown();
    }
    if (!http_) {
        return;
    }
    http_->stop();
    // Workers wait on idle keep-alive connections until their time-out; wake them now.
    ShutDownAllConnections(port_);
    if (listener_.joinable()) {
        listener_.join();
    }
}

void CameraServer::Delay(int delayMs) {
    std::unique_lock lock(stopMutex_);
    stopSignal_.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return stopping_; });
}

void CameraServer::InstallRoutes() {
    http_->Post("/login/challenge", [this](const httplib::Request& request, httplib::Response& response) {
        OnChallenge(request, response);
    });
    http_->Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
        OnLogin(request, response);
    });
    http_->Post("/logout", [this](const httplib::Request& request, httplib::Response& response) {
        OnLogout(request, response);
    });
    http_->Post("/rpc", [this](const httplib::Request& request, httplib::Response& response) {
        OnRpc(request, response);
    });
    // The web server: any GET is a file request, answered without a session as a camera's web server does.
    http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        requestLog_.Add("http.get", {{"path", request.path}});
        panorama_->ServeFile(request.path, response);
    });
}

bool CameraServer::IsAuthorized(const httplib::Request& request) const {
    const std::string token = BearerToken(request);
    return !token.empty() && sessions_.IsOpen(token);
}

void CameraServer::OnChallenge(const httplib::Request& request, httplib::Response& response) {
    const json body = json::parse(request.body, nullptr, false);
    std::optional<std::string> user = UserOf(body);
    requestLog_.Add("login.challenge", user ? json{{"user", *user}} : json(nullptr));
    if (!user) {
        SendRefusal(response, 400, "The request needs a user name");
        return;
    }
    std::optional<LoginService::Challenge> challenge = login_.IssueChallenge(*user);
    if (!challenge) {
        SendRefusal(response, 500, "No random numbers available");
        return;
    }
    SendJson(response, 200,
             {{"nonce", challenge->nonceHex},
              {"salt", challenge->saltHex},
              {"iterations", challenge->iterations}});
}

void CameraServer::OnLogin(const httplib::Request& request, httplib::Response& response) {
    const json body = json::parse(request.body, nullptr, false);
    std::optional<std::string> user = UserOf(body);
    requestLog_.Add("login", user ? json{{"user", *user}} : json(nullptr));
    if (!user) {
        SendRefusal(response, 400, "The request needs a user name");
        return;
    }
    switch (login_.Verify(*user, TextMember(body, "nonce"), TextMember(body, "proof"))) {
        case LoginService::Verdict::Locked:
            SendRefusal(response, 423, "The account is locked");
            return;
        case LoginService::Verdict::Rejected:
            SendRefusal(response, 403, "Wrong user name or password");
            return;
        case LoginService::Verdict::Accepted:
            break;
    }
    std::optional<std::string> token = sessions_.Open();
    if (!token) {
        SendRefusal(response, 500, "No random numbers available");
        return;
    }
    SendJson(response, 200,
             {{"token", *token},
              {"device",
               {{"model", options_.model}, {"serialNumber", options_.serialNumber}, {"channelCount", 1}}}});
}

void CameraServer::OnLogout(const httplib::Request& request, httplib::Response& response) {
    requestLog_.Add("logout", nullptr);
    if (!sessions_.Close(BearerToken(request))) {
        SendRefusal(response, 401, "Unknown session");
        return;
    }
    SendJson(response, 200, {{"result", true}});
}

void CameraServer::OnRpc(const httplib::Request& request, httplib::Response& response) {
    const json body = json::parse(request.body, nullptr, false);
    std::optional<RpcCall> call = RpcRouter::ReadCall(body);
    std::string method;
    if (body.is_object() && body.contains("method") && body["method"].is_string()) {
        method = body["method"].get<std::string>();
    }
    requestLog_.Add(method, call ? call->params : json(nullptr));
    if (!IsAuthorized(request)) {
        SendRefusal(response, 401, "Unknown session");
        return;
    }
    std::optional<Fault> fault = method.empty() ? std::nullopt : faults_.Find(method);
    if (fault && fault->delayMs > 0) {
        Delay(fault->delayMs);
    }
    const Fault::Kind kind = fault ? fault->kind : Fault::Kind::None;
    switch (kind) {
        case Fault::Kind::DropConnection:
            if (!ShutDownConnection(port_, request.remote_addr, request.remote_port)) {
                SendRefusal(response, 500, "The connection could not be dropped");
            }
            return;
        case Fault::Kind::MalformedReply:
            response.set_content(MalformedReplyBody(), kJson);
            return;
        case Fault::Kind::OversizedReply:
            response.set_content(OversizedReplyBody(fault->oversizedBytes), kJson);
            return;
        case Fault::Kind::ErrorReply:
            SendJson(response, 200, RpcReply::Error(fault->errorCode, fault->errorMessage).body);
            return;
        case Fault::Kind::CannedReply:
            SendJson(response, 200, fault->reply);
            return;
        case Fault::Kind::None:
            break;
    }
    SendJson(response, 200, router_.Dispatch(body).body);
}

}  // namespace kelomira::camera
