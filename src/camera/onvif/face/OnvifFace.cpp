/*
 * Answers ONVIF requests over HTTP. Start binds the port and runs the listener on its own thread;
 * a POST passes the HTTP Digest gate, if there is one, and goes to Handle. Handle parses the SOAP
 * envelope, looks the operation up by namespace and name in a table the constructor filled, has
 * CheckToken judge the login where one is needed, and wraps the operation's Answer in an envelope.
 * Requests can run at the same time on several workers, so the nonces seen so far have a mutex.
 * Stop ends the listener and the connections before the server is destroyed.
 */
#include "onvif/face/OnvifFace.h"

#include <httplib.h>
#include <sys/socket.h>

#include "LoginProof.h"
#include "http/CameraHttpServer.h"
#include "onvif/SoapXml.h"
#include "onvif/WsSecurity.h"
#include "snapshot/DigestGate.h"

namespace kelomira::camera::onvif {

namespace {

using nlohmann::json;

// How far a token's Created time may be from the face's clock, either way, and so how long a nonce is kept.
constexpr auto kCreatedWindow = std::chrono::minutes(5);
// Bounds the memory for nonces; when it is full, TakeNonce forgets the oldest to make room.
constexpr std::size_t kMaxNonces = 4096;
// Levels of an operation's parameters that the request log shows.
constexpr int kLoggedDepth = 5;

// An operation's parameters for the request log: its child elements by local name, text leaves as text and
// attributes beside them. Bounded in depth; the log cuts what is too long.
json ParamsJson(const pugi::xml_node& element, int depth) {
    // An element with two children b holding 1 and 2 becomes {"b": ["1", "2"]}, while a single b
    // stays a plain value.
    json object = json::object();
    for (pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        // Namespace declarations are attributes to pugixml but no parameters, so they are kept out
        // of the log.
        if (!name.starts_with("xmlns")) {
            object[std::string(name)] = attribute.value();
        }
    }
    bool hasElements = false;
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        hasElements = true;
        const std::string name(LocalName(child));
        // Depth counts down with each level; at 1 a child is shown as "..." instead of being
        // entered, so deep nesting cannot drive the recursion further.
        json value = depth > 1 ? ParamsJson(child, depth - 1) : json("...");
        // A name seen before, be it a child's or an attribute's, turns the entry into an array
        // first, so that nothing is overwritten.
        if (object.contains(name)) {
            if (!object[name].is_array()) {
                object[name] = json::array({object[name]});
            }
            object[name].push_back(std::move(value));
        } else {
            object[name] = std::move(value);
        }
    }
    // A leaf without attributes is just its text. A leaf with attributes has to stay an object, so
    // its text goes under "value" below.
    if (!hasElements && object.empty()) {
        return TextOf(element);
    }
    if (!hasElements) {
        if (std::string text = TextOf(element); !text.empty()) {
            object["value"] = text;
        }
    }
    return object;
}

OnvifFace::Reply Soap(int status, const std::string& body) {
    return {status, Envelope({}, body)};
}

}  // namespace

// Services, login and log are held by reference and must outlive the face. The position mapping
// and the first home position are taken from the camera's setup once, here.
OnvifFace::OnvifFace(OnvifFaceSettings settings, std::string user, std::string password, int devicePort,
                     CameraServices& services, LoginService& login, RequestLog& log)
    : settings_(std::move(settings)),
      user_(std::move(user)),
      password_(std::move(password)),
      devicePort_(devicePort),
      services_(services),
      login_(login),
      log_(log),
      mapping_(PositionMapping::ForLimits(services.Setup().limits)),
      home_(services.Setup().start) {
    // The namespace is part of the key because names repeat: GetServiceCapabilities is entered for
    // device, media and PTZ with a different member for each.
    const auto add = [this](std::string_view nameSpace, const char* name, Operation operation) {
        operations_[{std::string(nameSpace), name}] = operation;
    };
    add(ns::kDevice, "GetSystemDateAndTime", &OnvifFace::GetSystemDateAndTime);
    add(ns::kDevice, "GetCapabilities", &OnvifFace::GetCapabilities);
    add(ns::kDevice, "GetServices", &OnvifFace::GetServices);
    add(ns::kDevice, "GetServiceCapabilities", &OnvifFace::GetDeviceServiceCapabilities);
    add(ns::kMedia, "GetServiceCapabilities", &OnvifFace::GetMediaServiceCapabilities);
    add(ns::kPtz, "GetServiceCapabilities", &OnvifFace::GetPtzServiceCapabilities);
    add(ns::kDevice, "GetDeviceInformation", &OnvifFace::GetDeviceInformation);
    add(ns::kMedia, "GetProfiles", &OnvifFace::GetProfiles);
    add(ns::kMedia, "GetProfile", &OnvifFace::GetProfile);
    add(ns::kMedia, "GetVideoSources", &OnvifFace::GetVideoSources);
    add(ns::kMedia, "GetSnapshotUri", &OnvifFace::GetSnapshotUri);
    add(ns::kMedia, "GetVideoSourceConfigurations", &OnvifFace::GetVideoSourceConfigurations);
    add(ns::kMedia, "GetVideoSourceConfiguration", &OnvifFace::GetVideoSourceConfiguration);
    add(ns::kMedia, "GetVideoEncoderConfigurations", &OnvifFace::GetVideoEncoderConfigurations);
    add(ns::kMedia, "GetVideoEncoderConfiguration", &OnvifFace::GetVideoEncoderConfiguration);
    add(ns::kMedia, "GetVideoEncoderConfigurationOptions", &OnvifFace::GetVideoEncoderConfigurationOptions);
    add(ns::kMedia, "GetStreamUri", &OnvifFace::GetStreamUri);
    add(ns::kPtz, "GetNodes", &OnvifFace::GetNodes);
    add(ns::kPtz, "GetNode", &OnvifFace::GetNode);
    add(ns::kPtz, "GetConfigurations", &OnvifFace::GetConfigurations);
    add(ns::kPtz, "GetConfiguration", &OnvifFace::GetConfiguration);
    add(ns::kPtz, "GetConfigurationOptions", &OnvifFace::GetConfigurationOptions);
    add(ns::kPtz, "GetStatus", &OnvifFace::GetStatus);
    add(ns::kPtz, "AbsoluteMove", &OnvifFace::AbsoluteMove);
    add(ns::kPtz, "Stop", &OnvifFace::Stop);
    add(ns::kPtz, "GetPresets", &OnvifFace::GetPresets);
    add(ns::kPtz, "GotoPreset", &OnvifFace::GotoPreset);
    add(ns::kPtz, "GetPresetTours", &OnvifFace::GetPresetTours);
    add(ns::kPtz, "OperatePresetTour", &OnvifFace::OperatePresetTour);
    add(ns::kPtz, "SetPreset", &OnvifFace::SetPreset);
    add(ns::kPtz, "RemovePreset", &OnvifFace::RemovePreset);
    add(ns::kPtz, "GetPresetTour", &OnvifFace::GetPresetTour);
    add(ns::kPtz, "GetPresetTourOptions", &OnvifFace::GetPresetTourOptions);
    add(ns::kPtz, "CreatePresetTour", &OnvifFace::CreatePresetTour);
    add(ns::kPtz, "ModifyPresetTour", &OnvifFace::ModifyPresetTour);
    add(ns::kPtz, "RemovePresetTour", &OnvifFace::RemovePresetTour);
    add(ns::kPtz, "ContinuousMove", &OnvifFace::ContinuousMove);
    add(ns::kPtz, "RelativeMove", &OnvifFace::RelativeMove);
    add(ns::kPtz, "SetHomePosition", &OnvifFace::SetHomePosition);
    add(ns::kPtz, "GotoHomePosition", &OnvifFace::GotoHomePosition);
    // Comes last, as it takes entries out again that were added above.
    DropMovesNotOffered();
}

// Stop comes first: until the workers have ended, a request may still be reading password_ in
// CheckToken.
OnvifFace::~OnvifFace() {
    Stop();
    morvane::proof::Wipe(password_);
}

bool OnvifFace::Start(std::string* error) {
    ConnectionLimits limits;
    limits.workers = 8;
    limits.perAddress = 16;
    limits.maxBodyBytes = 256 * 1024;  // the operations are small
    // Made before the handler below is registered, so no request can come in ahead of the gate.
    if (settings_.httpDigest && !digest_) {
        digest_ = std::make_unique<DigestGate>(
            user_, password_, std::vector{DigestAlgorithm::Sha256, DigestAlgorithm::Md5}, login_);
        // Dropped on failure so that a later Start tries to make it again instead of finding one
        // that is not ready.
        if (!digest_->Ready()) {
            digest_.reset();
            *error = "the ONVIF face cannot make its HTTP Digest secrets";
            return false;
        }
    }
    http_ = std::make_unique<CameraHttpServer>(limits);
    // Replaces httplib's own socket options. SO_REUSEADDR lets the port be bound again while old
    // connections on it are still timing out.
    http_->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_->set_tcp_nodelay(true);
    http_->set_payload_max_length(limits.maxBodyBytes);
    // Whole seconds by integer division: 500 ms would become 0, so at least 1 is used.
    http_->set_keep_alive_timeout(std::max(1, limits.idleTimeoutMs / 1000));
    // The path after /onvif/ does not choose the service; Handle goes by the namespace of the
    // operation in the body.
    http_->Post(R"(/onvif/[a-z_]+)", [this](const httplib::Request& request, httplib::Response& response) {
        if (digest_ && !digest_->Admit(request, response)) {
            return;
        }
        const Reply reply = Handle(request.body, {request.remote_addr, request.local_addr});
        response.status = reply.status;
        response.set_content(reply.envelope, "application/soap+xml; charset=utf-8");
    });
    if (!http_->StartConnections(error)) {
        http_.reset();
        return false;
    }
    // With port 0 the system picks a free port, and port_ keeps the one it picked; a result of 0
    // or less means the bind failed. With a fixed port, port_ is set further down.
    const bool bound = settings_.port == 0 ? (port_ = http_->bind_to_any_port(settings_.listenAddress)) > 0
                                           : http_->bind_to_port(settings_.listenAddress, settings_.port);
    if (!bound) {
        *error = "cannot listen for ONVIF on " + settings_.listenAddress + " port " +
                 std::to_string(settings_.port);
        http_.reset();
        return false;
    }
    if (settings_.port != 0) {
        port_ = settings_.port;
    }
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        listenerDone_ = true;
    });
    // Waits until the server runs, so that a Stop right after Start meets a running server.
    // listenerDone_ ends the wait when listening fails and is_running would not come true.
    while (!http_->is_running() && !listenerDone_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (listenerDone_) {
        listener_.join();
        http_.reset();
        *error = "the ONVIF server stopped at once";
        return false;
    }
    return true;
}

// Does nothing without a server, so the destructor may call it after an earlier Stop. The listener
// is joined before http_ is reset because its thread is still inside that object until then.
void OnvifFace::Stop() {
    if (!http_) {
        return;
    }
    http_->stop();
    if (listener_.joinable()) {
        listener_.join();
    }
    http_->StopConnections();
    http_.reset();
}

// With an offset of 90 s, 12:00:00 on the host is 12:01:30 here. CheckToken measures a token's
// Created time against this clock, so a client must go by the face's time.
std::chrono::system_clock::time_point OnvifFace::Now() const {
    return std::chrono::system_clock::now() + settings_.clockOffset;
}

std::string OnvifFace::BaseUrl(const Peer& peer, int port) const {
    // The address the peer reached us on: it can reach the device port there too.
    std::string host = peer.localAddress.empty() ? settings_.listenAddress : peer.localAddress;
    // An IPv6 address has colons of its own, and a URL needs it in brackets to set them apart from
    // the one before the port.
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";
    }
    return "http://" + host + ":" + std::to_string(port);
}

// A Receiver fault goes out with HTTP status 500, other codes with 400.
OnvifFace::Answer OnvifFace::Fault(SoapFault fault) {
    return {fault.code == "Receiver" ? 500 : 400, fault.Xml()};
}

OnvifFace::Answer OnvifFace::InvalidArgument(std::string subsubcode, std::string reason) {
    return Fault({"Sender", "InvalidArgVal", std::move(subsubcode), std::move(reason)});
}

OnvifFace::Reply OnvifFace::Handle(std::string_view body, const Peer& peer) {
    pugi::xml_document document;
    // No DOCTYPE, no entities of the sender's: pugixml expands only the five of XML itself.
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_doctype);
    const pugi::xml_node envelope = FirstElement(document);
    // Compared by local name, so the sender may use whatever prefix it likes. The namespace check
    // that follows is what turns other SOAP versions away.
    if (!parsed || LocalName(envelope) != "Envelope") {
        log_.Add("onvif.(malformed)", nullptr, {}, false);
        return Soap(400, SoapFault{"Sender", "WellFormed", "", "The request is no SOAP envelope"}.Xml());
    }
    if (NamespaceOf(envelope) != ns::kSoap) {
        log_.Add("onvif.(malformed)", nullptr, {}, false);
        return Soap(400, SoapFault{"VersionMismatch", "", "", "Only SOAP 1.2 is spoken here"}.Xml());
    }
    // The first element in Body names the operation. With no Body or an empty one the name is
    // empty; it is logged as "(empty)" and answered as not offered.
    const pugi::xml_node operation = FirstElement(Child(envelope, ns::kSoap, "Body"));
    const std::string name(LocalName(operation));
    auto found = operations_.find({NamespaceOf(operation), name});
    const bool known = found != operations_.end();
    // Logged before the login check, so refused requests show up too. The name comes from the
    // sender and can be long, hence the cut.
    log_.Add(RequestLog::CutText("onvif." + (name.empty() ? std::string("(empty)") : name),
                                 RequestLog::kMaxMethodBytes),
             operation ? ParamsJson(operation, kLoggedDepth) : json(nullptr), {}, known);
    if (!known) {
        return Soap(
            500, SoapFault{"Receiver", "ActionNotSupported", "", "The device does not offer " + name}.Xml());
    }
    // What a client needs before it can log in comes without one: the time, so that its Created times
    // agree with ours, and where the services are and what they can do.
    const bool beforeLogIn =
        found->second == &OnvifFace::GetSystemDateAndTime || found->second == &OnvifFace::GetCapabilities ||
        found->second == &OnvifFace::GetServices || found->second == &OnvifFace::GetDeviceServiceCapabilities;
    // Goes by the member found, not by the name: GetServiceCapabilities needs no token in the
    // device namespace but does in media and PTZ.
    if (!beforeLogIn) {
        if (std::optional<SoapFault> refusal = CheckToken(Child(envelope, ns::kSoap, "Header"), peer)) {
            return Soap(400, refusal->Xml());
        }
    }
    const Answer answer = (this->*(found->second))(operation, peer);
    return Soap(answer.status, answer.body);
}

// Each refusal returns the same fault, whatever the cause, and an empty result means the request
// may go on.
std::optional<SoapFault> OnvifFace::CheckToken(const pugi::xml_node& header, const Peer& peer) {
    const SoapFault refused{"Sender", "NotAuthorized", "", "Sender not authorized"};
    std::optional<UsernameToken> token = ReadUsernameToken(header);
    if (!token) {
        return refused;
    }
    // Read once, so that the window check and the nonce's age go by the same instant.
    const auto now = Now();
    std::optional<std::chrono::system_clock::time_point> created = ParseUtc(token->created);
    // A token from outside the window proves nothing about this request: no password check, no count.
    if (!created || *created < now - kCreatedWindow || *created > now + kCreatedWindow) {
        return refused;
    }
    if (token->passwordType != ns::kPasswordDigest) {
        return refused;  // no proof of the password to check
    }
    // A wrong user name or digest does not return here: the check goes on with passed false, so
    // that Judge learns of the failed guess.
    const bool passed = token->user == user_ && DigestMatches(*token, password_);
    // A nonce is good once: a captured request cannot be sent again. A replay proves nothing new, so it
    // counts neither way (counted as a success, it would wipe the count of wrong guesses).
    if (passed && !TakeNonce(token->nonce, now)) {
        return refused;
    }
    // A check the lockout refuses is answered as a wrong one: the fault tells nothing either way.
    if (login_.Judge(token->user, peer.remoteAddress, passed) != LoginService::Verdict::Accepted) {
        return refused;
    }
    return std::nullopt;
}

// Called for tokens whose digest has matched, so wrong guesses take up no places. False means the
// nonce was seen before or is no base64.
bool OnvifFace::TakeNonce(const std::string& nonce, std::chrono::system_clock::time_point now) {
    std::lock_guard lock(nonceMutex_);
    // Twice the window, because Created may lie ahead: at 12:00 a token created for 12:05 is
    // accepted and stays inside the window until 12:10, so its nonce must be remembered for those
    // ten minutes. Entries are added at the back, so the oldest are at the front.
    while (!nonceOrder_.empty() &&
           (nonceOrder_.front().first < now - 2 * kCreatedWindow || nonceOrder_.size() >= kMaxNonces)) {
        // The set and the queue hold the same nonces and must lose them together, or a forgotten
        // nonce would be refused for good.
        nonces_.erase(nonceOrder_.front().second);
        nonceOrder_.pop_front();
    }
    // Remembered by its bytes: base64 spells the same bytes in several ways (the unused bits of its last
    // character), and each spelling would otherwise pass once.
    const std::optional<std::string> bytes = Base64Decode(nonce);
    if (!bytes || !nonces_.insert(*bytes).second) {
        return false;
    }
    nonceOrder_.emplace_back(now, *bytes);
    return true;
}

}  // namespace kelomira::camera::onvif
