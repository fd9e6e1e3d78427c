#ifndef KELOMIRA_CAMERA_SESSION_TABLE_H
#define KELOMIRA_CAMERA_SESSION_TABLE_H

#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kelomira::camera {

// The camera's open sessions, by their random token.
class SessionTable {
public:
    // A new session's token (hex); nullopt when no random bytes could be had.
    std::optional<std::string> Open();
    bool IsOpen(std::string_view token) const;
    bool Close(std::string_view token);
    void CloseAll();
    std::size_t Count() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> tokens_;
};

}  // namespace kelomira::camera

#endif
