#pragma once

#include <QString>

#include <map>
#include <string>

namespace soak {

// What one built-in camera received, read from its request log as the camera appends to it.
class CCameraRequests {
public:
    explicit CCameraRequests(QString path) : path_(std::move(path)) {}

    // Reads the lines written since the last call.
    void Refresh();
    // Requests of method so far.
    int Count(const std::string& method) const;
    // ptz.start requests with this code ("GotoPreset", "StartTour", ...) and first argument.
    int CountCommand(const std::string& code, int arg1) const;
    const QString& Path() const { return path_; }
    const std::map<std::string, int>& Counts() const { return methods_; }

private:
    QString path_;
    long long read_ = 0;  // bytes of the file taken in, up to the end of the last whole line
    std::map<std::string, int> methods_;
    std::map<std::pair<std::string, int>, int> commands_;
};

}  // namespace soak
