#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// What each camera is started with: its scenario (the built-in camera's, a panorama ready, by default) and
// whether it streams its live picture over RTSP.
struct SimulatedCameraKind {
    std::string scenario = R"({"panorama": {"ready": true}})";
    bool rtsp = false;
};

// Simulated cameras as programs of their own (kelomira-camera), each with a request log, all with one
// account whose password is in PasswordFile(). They end with the object.
class SimulatedCameras {
public:
    SimulatedCameras() = default;
    ~SimulatedCameras();
    SimulatedCameras(const SimulatedCameras&) = delete;
    SimulatedCameras& operator=(const SimulatedCameras&) = delete;

    // Starts count cameras on loopback ports and waits until each listens; cpus (when not empty) keeps
    // them there. false with *problem when one does not come up.
    bool Start(int count, const std::string& cpus, std::string* problem,
               const SimulatedCameraKind& kind = {});

    const std::vector<int>& Ports() const { return ports_; }
    // The RTSP ports, in the order of Ports(); empty unless the kind streams.
    const std::vector<int>& RtspPorts() const { return rtspPorts_; }
    // The account's password, as in PasswordFile().
    static const char* Password() { return "bench-desk-password"; }
    QString PasswordFile() const { return folder_.filePath("password"); }
    // The requests all cameras have logged so far.
    long LoggedRequests() const;
    // The live pictures (GET /snapshot.jpg) all cameras have logged so far.
    long LoggedSnapshots() const;

private:
    QTemporaryDir folder_;
    std::vector<std::unique_ptr<QProcess>> cameras_;
    std::vector<int> ports_;
    std::vector<int> rtspPorts_;
};
