#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// Simulated cameras as programs of their own (kelomira-camera), each with a panorama ready and a request
// log, all with one account whose password is in PasswordFile(). They end with the object.
class SimulatedCameras {
public:
    SimulatedCameras() = default;
    ~SimulatedCameras();
    SimulatedCameras(const SimulatedCameras&) = delete;
    SimulatedCameras& operator=(const SimulatedCameras&) = delete;

    // Starts count cameras on loopback ports and waits until each listens; cpus (when not empty) keeps
    // them there. false with *problem when one does not come up.
    bool Start(int count, const std::string& cpus, std::string* problem);

    const std::vector<int>& Ports() const { return ports_; }
    QString PasswordFile() const { return folder_.filePath("password"); }
    // The requests all cameras have logged so far.
    long LoggedRequests() const;

private:
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> cameras_;
    std::vector<int> ports_;
};
