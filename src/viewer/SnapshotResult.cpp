#include "SnapshotResult.h"

namespace kelomira::viewer {

QString SnapshotProblemText(const SnapshotResult& result) {
    switch (result.problem) {
        case SnapshotProblem::None:
            return QString();
        case SnapshotProblem::WrongCredentials:
            return "Wrong user or password (401): the camera refused them for the live picture. Log in again "
                   "to try once more.";
        case SnapshotProblem::Timeout:
            return "Time-out: the camera sent no picture in time.";
        case SnapshotProblem::NotJpeg:
            return "Not a JPEG: what the camera sent is no picture.";
        case SnapshotProblem::HttpStatus:
            return QString("HTTP status %1 from the camera.").arg(result.status);
        case SnapshotProblem::Unreachable:
            return "Camera unreachable: no picture came over the connection.";
        case SnapshotProblem::TooLarge:
            return "The picture is too large to show.";
        case SnapshotProblem::Other:
            return "No picture: " + result.detail + ".";
    }
    return QString();
}

}  // namespace kelomira::viewer
