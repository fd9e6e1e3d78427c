#ifndef KELOMIRA_CAMERA_SOURCE_PENALTIES_H
#define KELOMIRA_CAMERA_SOURCE_PENALTIES_H

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace kelomira::camera {

// Failed proofs per peer address, whatever names they were for. After `attempts` failures in a row an address
// is refused for a penalty that starts at the lock time and doubles with each further penalty, up to
// kMaxDoublings doublings; an address forgets its penalties once it stays quiet for kMemory after the last
// one. So one address takes only a few of a name's guesses, and cannot fill the table of names. The table is
// bounded: when full, a new address goes uncounted rather than displacing one that is remembered. Not
// thread-safe: its owner serialises calls.
class SourcePenalties {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kMaxDoublings = 6;
    static constexpr auto kMemory = std::chrono::hours(1);

    SourcePenalties(int attempts, Clock::duration basePenalty, std::size_t capacity);

    // An empty address is never penalized.
    bool IsPenalized(std::string_view address, Clock::time_point now) const;
    // Whether address has a failure or a penalty on record that it has not yet outlived.
    bool HasFailures(std::string_view address, Clock::time_point now) const;
    void Fail(std::string_view address, Clock::time_point now);
    void Succeed(std::string_view address);

    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        int failures = 0;
        int penalties = 0;
        Clock::time_point lastFailure{};
        Clock::time_point penalizedUntil{};

        bool Forgotten(Clock::time_point now) const;
    };

    int attempts_;
    Clock::duration basePenalty_;
    std::size_t capacity_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kelomira::camera

#endif
