/*
 * Holds the open sessions as a set of random hex tokens, where being in the set is all that makes
 * a session open. Each access to the set takes the mutex, so several threads may call in at once.
 */
#include "account/SessionTable.h"

#include <array>

#include "LoginProof.h"

namespace kelomira::camera {

std::optional<std::string> SessionTable::Open() {
    std::array<unsigned char, morvane::proof::kTokenSize> bytes{};
    if (!morvane::proof::RandomBytes(bytes)) {
        return std::nullopt;
    }
    std::string token = morvane::proof::ToHex(bytes);
    // The token is made before locking, so other threads do not wait for the random source.
    std::lock_guard lock(mutex_);
    tokens_.insert(token);
    return token;
}

bool SessionTable::IsOpen(std::string_view token) const {
    std::lock_guard lock(mutex_);
    return tokens_.find(token) != tokens_.end();
}

bool SessionTable::Close(std::string_view token) {
    std::lock_guard lock(mutex_);
    auto found = tokens_.find(token);
    if (found == tokens_.end()) {
        return false;
    }
    tokens_.erase(found);
    return true;
}

void SessionTable::CloseAll() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

std::size_t SessionTable::Count() const {
    std::lock_guard lock(mutex_);
    return tokens_.size();
}

}  // namespace kelomira::camera
