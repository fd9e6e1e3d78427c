#include "video/StreamProblem.h"

#include <QCoreApplication>

namespace kelomira::viewer {

QString StreamProblemText(StreamProblem problem, const QString& detail) {
    const auto text = [](const char* source) { return QCoreApplication::translate("StreamProblem", source); };
    switch (problem) {
        case StreamProblem::None:
            return QString();
        case StreamProblem::NotRtsp:
            return text("The camera's video address is not an RTSP address");
        case StreamProblem::Refused:
            return text("The camera refused the user name or password for its video");
        case StreamProblem::Unreachable:
            return text("The camera's video could not be reached");
        case StreamProblem::NotFound:
            return text("The camera has no video at the address it gave");
        case StreamProblem::NoDecoder:
            return detail.isEmpty()
                       ? text("The camera's video is in a format this viewer cannot play")
                       : text("The camera's video is in a format this viewer cannot play (%1)").arg(detail);
        case StreamProblem::Undecodable:
            return text("The camera's video could not be decoded");
        case StreamProblem::TooLarge:
            return text("The camera's video is larger than this viewer shows (%1)").arg(detail);
        case StreamProblem::Stalled:
            return text("The camera's video stopped coming");
        case StreamProblem::Ended:
            return text("The camera ended its video");
        case StreamProblem::Failed:
            return detail.isEmpty() ? text("The camera's video failed")
                                    : text("The camera's video failed: %1").arg(detail);
    }
    return QString();
}

bool IsRetried(StreamProblem problem) {
    return problem != StreamProblem::Refused && problem != StreamProblem::NotRtsp &&
           problem != StreamProblem::NoDecoder && problem != StreamProblem::None;
}

}  // namespace kelomira::viewer
