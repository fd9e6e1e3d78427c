/*
 * Tallies a camera's log of one JSON object per line, by method and, for ptz.start, also by code
 * and first argument. Refresh resumes where the last call stopped and adds to both maps; the
 * counts answer from those maps alone, so they are only as fresh as the last Refresh.
 */
#include "CameraRequests.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace soak {

void CCameraRequests::Refresh() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(read_))
        return;
    const QByteArray added = file.readAll();
    // A line still being written waits for its newline: for "abc\nde" whole is 4, and the next
    // call starts at "de".
    const qsizetype whole = added.lastIndexOf('\n') + 1;
    read_ += whole;
    for (const QByteArray& line : added.left(whole).split('\n')) {
        // With exceptions off, a malformed line, or the empty piece after the last newline, gives
        // a discarded value that is_object() rejects.
        const nlohmann::json entry = nlohmann::json::parse(line.constData(), nullptr, false);
        if (!entry.is_object() || !entry.contains("method") || !entry["method"].is_string())
            continue;
        const std::string method = entry["method"];
        ++methods_[method];
        const nlohmann::json& params = entry.value("params", nlohmann::json());
        if (method == "ptz.start" && params.is_object() &&
            params.value("code", nlohmann::json()).is_string() &&
            params.value("arg1", nlohmann::json()).is_number_integer())
            ++commands_[{params["code"].get<std::string>(), params["arg1"].get<int>()}];
    }
}

int CCameraRequests::Count(const std::string& method) const {
    const auto found = methods_.find(method);
    return found != methods_.end() ? found->second : 0;
}

int CCameraRequests::CountCommand(const std::string& code, int arg1) const {
    const auto found = commands_.find({code, arg1});
    return found != commands_.end() ? found->second : 0;
}

}  // namespace soak
