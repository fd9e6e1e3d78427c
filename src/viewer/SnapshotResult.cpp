/*
 * Turns a snapshot result into the translated sentence for the user, with the HTTP status or
 * libcurl's text filled in where the problem calls for it. The translation is looked up on each
 * call, so the sentence follows the language in force at that moment.
 */
#include "SnapshotResult.h"

#include <QCoreApplication>

namespace kelomira::viewer {

QString SnapshotProblemText(const SnapshotResult& result) {
    switch (result.problem) {
        case SnapshotProblem::None:
            return QString();
        case SnapshotProblem::WrongCredentials:
            return QCoreApplication::translate(
                "SnapshotResult",
                "Wrong user or password (401): the camera refused them for the live picture. Log in again "
                "to try once more.");
        case SnapshotProblem::Timeout:
            return QCoreApplication::translate("SnapshotResult",
                                               "Time-out: the camera sent no picture in time.");
        case SnapshotProblem::NotJpeg:
            return QCoreApplication::translate("SnapshotResult",
                                               "Not a JPEG: what the camera sent is no picture.");
        case SnapshotProblem::HttpStatus:
            // The number goes in after the translation, so one entry serves every status: 404
            // gives "HTTP status 404 from the camera."
            return QCoreApplication::translate("SnapshotResult", "HTTP status %1 from the camera.")
                .arg(result.status);
        case SnapshotProblem::Unreachable:
            return QCoreApplication::translate("SnapshotResult",
                                               "Camera unreachable: no picture came over the connection.");
        case SnapshotProblem::TooLarge:
            return QCoreApplication::translate("SnapshotResult", "The picture is too large to show.");
        case SnapshotProblem::Other:
            return QCoreApplication::translate("SnapshotResult", "No picture: %1.").arg(result.detail);
    }
    // Reached only with a value outside the enumerators; as the switch has no default, a compiler
    // can warn when a new one lacks its sentence.
    return QString();
}

}  // namespace kelomira::viewer
