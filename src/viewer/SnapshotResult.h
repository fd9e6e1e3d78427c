#pragma once

#include <QImage>
#include <QString>

namespace kelomira::viewer {

// Why a live picture did not come.
enum class SnapshotProblem {
    None,
    WrongCredentials,  // 401 after the digest exchange: the camera refused the user name or password
    Timeout,           // nothing, or not all of it, within the transfer's allowance
    NotJpeg,           // status 200, but the body is no JPEG that decodes
    HttpStatus,        // any status but 200 and 401
    Unreachable,       // no connection, or one that closed before the picture was all there
    TooLarge,          // a body beyond the size the pane takes
    Other,             // anything else libcurl reports, such as an untrusted certificate
};

struct SnapshotResult {
    SnapshotProblem problem = SnapshotProblem::None;
    long status = 0;  // the HTTP status, when an answer came
    QString detail;   // libcurl's sentence for Other
    QImage picture;   // decoded; null unless problem is None
};

// What the pane says about a failed picture, in a sentence: "Wrong user or password (401) ...".
QString SnapshotProblemText(const SnapshotResult& result);

}  // namespace kelomira::viewer
