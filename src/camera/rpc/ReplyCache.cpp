#include "rpc/ReplyCache.h"

#include <openssl/evp.h>

namespace kelomira::camera {

namespace {

// Tells a resend (the same text) from another request that reuses an id. A failed digest leaves zeros: the
// request is then taken for a resend of another failed digest only, which costs nothing but an execution.
std::array<unsigned char, 32> DigestOf(std::string_view text) {
    // Fetched once: OpenSSL looks a named algorithm up under a lock at every use otherwise.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, sha256, nullptr);
    return digest;
}

}  // namespace

ReplyCache::Claim ReplyCache::Begin(std::string session, std::uint64_t id, std::string_view requestText) {
    Claim claim;
    claim.key_ = {id, std::move(session)};
    const Digest digest = DigestOf(requestText);
    std::unique_lock lock(mutex_);
    for (;;) {
        auto found = entries_.find(claim.key_);
        if (found != entries_.end() && found->second.slot->digest == digest) {
            std::shared_ptr<Slot> slot = found->second.slot;
            changed_.wait(lock, [&] { return slot->done || slot->abandoned; });
            if (slot->done) {
                claim.replay_ = slot->reply;
                return claim;
            }
            continue;  // the first try was not carried out: this one is the first execution
        }
        if (found != entries_.end()) {
            Erase(found);  // another request under a used id: not a resend
        }
        claim.cache_ = this;
        claim.slot_ = std::make_shared<Slot>();
        claim.slot_->digest = digest;
        ages_.push_back(claim.key_);
        entries_.emplace(claim.key_, Entry{claim.slot_, std::prev(ages_.end())});
        Evict();
        return claim;
    }
}

std::size_t ReplyCache::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void ReplyCache::Complete(const Key& key, const std::shared_ptr<Slot>& slot, std::string reply) {
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        bool kept = found != entries_.end() && found->second.slot == slot;
        if (kept && reply.size() > limits_.replyBytes) {
            Erase(found);  // while the slot is not done, its reply is not counted
            kept = false;
        }
        slot->reply = std::move(reply);
        slot->done = true;
        if (kept) {
            replyBytes_ += slot->reply.size();
            Evict();
        }
    }
    changed_.notify_all();
}

void ReplyCache::Abandon(const Key& key, const std::shared_ptr<Slot>& slot) {
    {
        std::lock_guard lock(mutex_);
        slot->abandoned = true;
        auto found = entries_.find(key);
        if (found != entries_.end() && found->second.slot == slot) {
            Erase(found);
        }
    }
    changed_.notify_all();
}

void ReplyCache::Erase(std::map<Key, Entry>::iterator entry) {
    if (entry->second.slot->done) {
        replyBytes_ -= entry->second.slot->reply.size();
    }
    ages_.erase(entry->second.age);
    entries_.erase(entry);
}

void ReplyCache::Evict() {
    // Requests still being answered go too when the table is full; their waiters keep the slot.
    while (!ages_.empty() && (entries_.size() > limits_.entries || replyBytes_ > limits_.replyBytes)) {
        Erase(entries_.find(ages_.front()));
    }
}

ReplyCache::Claim& ReplyCache::Claim::operator=(Claim&& other) noexcept {
    if (this != &other) {
        if (cache_ != nullptr && slot_) {
            cache_->Abandon(key_, slot_);
        }
        cache_ = std::exchange(other.cache_, nullptr);
        key_ = std::move(other.key_);
        slot_ = std::move(other.slot_);
        replay_ = std::move(other.replay_);
    }
    return *this;
}

ReplyCache::Claim::~Claim() {
    if (cache_ != nullptr && slot_) {
        cache_->Abandon(key_, slot_);
    }
}

void ReplyCache::Claim::Complete(std::string reply) {
    if (cache_ != nullptr && slot_) {
        cache_->Complete(key_, slot_, std::move(reply));
        cache_ = nullptr;
    }
}

}  // namespace kelomira::camera
