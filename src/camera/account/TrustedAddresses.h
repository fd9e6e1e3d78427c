#ifndef KELOMIRA_CAMERA_TRUSTED_ADDRESSES_H
#define KELOMIRA_CAMERA_TRUSTED_ADDRESSES_H

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelomira::camera {

// The addresses that proved the account's password lately: the most recent kCapacity, each for kLifetime
// after its last success. A failure from one ends its trust. An empty address is never trusted. Not
// thread-safe: its owner serialises calls.
class TrustedAddresses {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kCapacity = 16;
    static constexpr auto kLifetime = std::chrono::hours(24);

    bool Contains(std::string_view address, Clock::time_point now) const;
    // Trusts address from now on; the one trusted longest ago goes when there is no room.
    void Add(std::string_view address, Clock::time_point now);
    void Remove(std::string_view address);

    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::string address;
        Clock::time_point since;
    };

    std::vector<Entry> entries_;  // oldest success first
};

}  // namespace kelomira::camera

#endif
