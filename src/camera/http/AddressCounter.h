#ifndef KELOMIRA_CAMERA_ADDRESS_COUNTER_H
#define KELOMIRA_CAMERA_ADDRESS_COUNTER_H

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kelomira::camera {

// Connections open per peer address, each held by a slot that gives its place back when it goes.
class AddressCounter {
public:
    class Slot {
    public:
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&&) = delete;
        Slot(const Slot&) = delete;
        ~Slot();

    private:
        friend class AddressCounter;
        Slot(AddressCounter* counter, std::string address);

        AddressCounter* counter_;
        std::string address_;
    };

    explicit AddressCounter(int perAddress) : perAddress_(perAddress) {}

    // A slot for one more connection from address; nullopt when it has perAddress already.
    std::optional<Slot> Admit(const std::string& address);
    int Count(const std::string& address) const;

private:
    void Release(const std::string& address);

    const int perAddress_;
    mutable std::mutex mutex_;
    std::map<std::string, int, std::less<>> open_;  // only addresses with connections
};

}  // namespace kelomira::camera

#endif
