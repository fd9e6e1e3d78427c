/*
 * Takes one request from its id to its reply: it claims the id in the reply cache, replays a
 * stored reply if there is one, and otherwise applies the method's fault or dispatches to the
 * router. Branches that dispatch complete the claim; the others return with it open, and its
 * destructor abandons it, so a resend is handled afresh. A request without a valid id gets an
 * empty claim, on which these steps do nothing.
 */
#include "rpc/RpcResponder.h"

#include <httplib.h>

#include <memory>
#include <optional>

#include "rpc/RpcRequestId.h"

namespace kelomira::camera {

using nlohmann::json;

namespace {

constexpr const char* kJson = "application/json";
// How long an extra reply waits for the client's next request, so that it is read as that request's answer.
constexpr int kExtraReplyWaitMs = 1000;

std::string MethodOf(const json& body) {
    if (!body.is_object()) {
        return {};
    }
    auto method = body.find("method");
    return method != body.end() && method->is_string() ? method->get<std::string>() : std::string();
}

void SendJson(httplib::Response& response, const json& body) {
    response.status = 200;
    response.set_content(body.dump(), kJson);
}

void Drop(const RpcConnection& connection, httplib::Response& response) {
    if (!connection.drop()) {
        response.status = 500;
        response.set_content(json({{"error", {{"message", "The connection could not be dropped"}}}}).dump(),
                             kJson);
    }
}

// The reply, and then once more as a response of its own when the client's next request has arrived: a
// camera that has lost track of which answer belongs to which request.
void SendTwice(std::string reply, const RpcConnection& connection, httplib::Response& response) {
    // The provider runs after this function has returned, when httplib writes the response, so it
    // shares ownership of the texts and copies the wait function instead of referring to
    // connection.
    auto body = std::make_shared<const std::string>(std::move(reply));
    auto stray = std::make_shared<const std::string>(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(body->size()) + "\r\n\r\n" + *body);
    response.set_content_provider(
        body->size(), kJson,
        [body, stray, wait = connection.waitForInput](std::size_t, std::size_t, httplib::DataSink& sink) {
            if (!sink.write(body->data(), body->size())) {
                return false;
            }
            // The result is not looked at: after a wait without input the second copy is written
            // all the same.
            wait(kExtraReplyWaitMs);
            return sink.write(stray->data(), stray->size());
        });
}

}  // namespace

void RpcResponder::Answer(const json& body, std::string_view requestText, std::string session,
                          const RpcConnection& connection, httplib::Response& response) {
    const RequestId id = ReadRequestId(body);
    ReplyCache::Claim claim =
        id.IsValid() ? replies_.Begin(std::move(session), id.value, requestText) : ReplyCache::Claim();
    // A resend gets the first execution's answer, faults and all: the method is not carried out again.
    if (const std::string* replay = claim.Replay()) {
        response.set_content(*replay, kJson);
        return;
    }
    const std::string method = MethodOf(body);
    std::optional<Fault> fault = method.empty() ? std::nullopt : faults_.Find(method);
    // The claim is held during the delay, so a resend that arrives meanwhile waits in Begin.
    if (fault && fault->delayMs > 0) {
        connection.delay(fault->delayMs);
    }
    const Fault::Kind kind = fault ? fault->kind : Fault::Kind::None;
    switch (kind) {
        case Fault::Kind::DropConnection:
            Drop(connection, response);
            return;
        case Fault::Kind::MalformedReply:
            response.set_content(MalformedReplyBody(), kJson);
            return;
        case Fault::Kind::OversizedReply:
            response.set_content(OversizedReplyBody(fault->oversizedBytes, RequestIdMember(id)), kJson);
            return;
        case Fault::Kind::ErrorReply:
            SendJson(response,
                     WithRequestId(RpcReply::Error(fault->errorCode, fault->errorMessage).body, id));
            return;
        case Fault::Kind::CannedReply:
            // A canned object with an "id" of its own keeps it, and a reply that is no object goes
            // out as it is.
            SendJson(response, WithRequestId(fault->reply, id));
            return;
        case Fault::Kind::DropAfterExecute:
            // Completed before the connection closes, so that the client's resend finds the reply:
            // it is replayed above and does not reach this fault again.
            claim.Complete(router_.Dispatch(body, connection.localAddress).body.dump());
            Drop(connection, response);
            return;
        case Fault::Kind::ExtraReply: {
            std::string reply = router_.Dispatch(body, connection.localAddress).body.dump();
            claim.Complete(reply);
            SendTwice(std::move(reply), connection, response);
            return;
        }
        case Fault::Kind::None:
            break;
    }
    // If Dispatch throws, claim is destroyed uncompleted, and a resend waiting in Begin wakes to
    // execute the request itself.
    std::string reply = router_.Dispatch(body, connection.localAddress).body.dump();
    claim.Complete(reply);
    response.set_content(std::move(reply), kJson);
}

}  // namespace kelomira::camera
