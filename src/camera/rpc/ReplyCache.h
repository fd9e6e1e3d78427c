#ifndef KELOMIRA_CAMERA_REPLY_CACHE_H
#define KELOMIRA_CAMERA_REPLY_CACHE_H

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelomira::camera {

// The replies of recent requests, by session and request id. A client's HTTP layer sends a request again when
// its connection closed before the answer; the camera answers such a resend from the first execution instead
// of carrying the command out twice.
class ReplyCache {
public:
    struct Limits {
        std::size_t entries = 256;
        std::size_t replyBytes = 8 * 1024 * 1024;  // a larger reply is handed over but not kept
    };

    class Claim;

    explicit ReplyCache(Limits limits) : limits_(limits) {}
    ReplyCache() : ReplyCache(Limits{}) {}
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    // The claim to answer the request with this id in this session: either the reply of its first execution
    // (the same request text under the same id), or the duty to execute it and Complete the claim. While the
    // first execution is still under way on another connection, this waits for it.
    Claim Begin(std::string session, std::uint64_t id, std::string_view requestText);

    std::size_t Size() const;

private:
    // The id first: the requests of one session differ by it, so a comparison seldom reads the session's
    // token.
    using Key = std::pair<std::uint64_t, std::string>;
    using Digest = std::array<unsigned char, 32>;
    struct Slot {
        Digest digest{};
        bool done = false;
        bool abandoned = false;
        std::string reply;
    };
    struct Entry {
        std::shared_ptr<Slot> slot;
        std::list<Key>::iterator age;
    };

    void Complete(const Key& key, const std::shared_ptr<Slot>& slot, std::string reply);
    void Abandon(const Key& key, const std::shared_ptr<Slot>& slot);
    // Callers hold mutex_.
    void Erase(std::map<Key, Entry>::iterator entry);
    void Evict();

    const Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Key, Entry> entries_;
    std::list<Key> ages_;  // oldest first
    std::size_t replyBytes_ = 0;
};

// Held while a request is answered. Neither replayed nor completed when it goes away, it is abandoned: the
// request was not carried out, and a resend of it will be.
class ReplyCache::Claim {
public:
    Claim() = default;  // for a request without an id: nothing to remember
    Claim(Claim&& other) noexcept { *this = std::move(other); }
    Claim& operator=(Claim&& other) noexcept;
    ~Claim();

    // The first execution's reply when this request was answered before; null when it is to be executed.
    const std::string* Replay() const { return replay_ ? &*replay_ : nullptr; }
    // Remembers the reply of this execution.
    void Complete(std::string reply);

private:
    friend class ReplyCache;

    ReplyCache* cache_ = nullptr;
    Key key_;
    std::shared_ptr<Slot> slot_;
    std::optional<std::string> replay_;
};

}  // namespace kelomira::camera

#endif
