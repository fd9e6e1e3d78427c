/*
 * Turns a stream's failure into a sentence for the user and tells which failures may be tried
 * again. Both functions work from their arguments alone. The English sentences are also the keys
 * Qt finds translations by, so rewording one here loses its translations until they are updated.
 */
#include "video/StreamProblem.h"

#include <QCoreApplication>

namespace kelomira::viewer {

QString StreamProblemText(StreamProblem problem, const QString& detail) {
    // No default, so that a compiler that checks enum switches can point out a problem without a
    // text.
    switch (problem) {
        case StreamProblem::None:
            return QString();
        case StreamProblem::NotRtsp:
            return QCoreApplication::translate("StreamProblem",
                                               "The camera's video address is not an RTSP address");
        case StreamProblem::Refused:
            return QCoreApplication::translate("StreamProblem",
                                               "The camera refused the user name or password for its video");
        case StreamProblem::Unreachable:
            return QCoreApplication::translate("StreamProblem", "The camera's video could not be reached");
        case StreamProblem::NotFound:
            return QCoreApplication::translate("StreamProblem",
                                               "The camera has no video at the address it gave");
        case StreamProblem::NoDecoder:
            // An empty detail picks the sentence without parentheses. The detail is put in after
            // the lookup, which needs the text with its %1 unchanged.
            return detail.isEmpty()
                       ? QCoreApplication::translate(
                             "StreamProblem", "The camera's video is in a format this viewer cannot play")
                       : QCoreApplication::translate(
                             "StreamProblem",
                             "The camera's video is in a format this viewer cannot play (%1)")
                             .arg(detail);
        case StreamProblem::Undecodable:
            return QCoreApplication::translate("StreamProblem", "The camera's video could not be decoded");
        // The detail goes in unchecked here and for BeyondLimits, so whoever reports these must
        // give one: 5000x3000 ends the sentence in (5000x3000).
        case StreamProblem::TooLarge:
            return QCoreApplication::translate("StreamProblem",
                                               "The camera's video is larger than this viewer shows (%1)")
                .arg(detail);
        case StreamProblem::BeyondLimits:
            return QCoreApplication::translate(
                       "StreamProblem", "The camera sent more than this viewer takes for its video (%1)")
                .arg(detail);
        case StreamProblem::Stalled:
            return QCoreApplication::translate("StreamProblem", "The camera's video stopped coming");
        case StreamProblem::Ended:
            return QCoreApplication::translate("StreamProblem", "The camera ended its video");
        case StreamProblem::Failed:
            return detail.isEmpty()
                       ? QCoreApplication::translate("StreamProblem", "The camera's video failed")
                       : QCoreApplication::translate("StreamProblem", "The camera's video failed: %1")
                             .arg(detail);
    }
    return QString();
}

// A new enumerator is retried unless it is added here. An address that is not RTSP or a missing
// decoder would fail the same way again, and None is no failure.
bool IsRetried(StreamProblem problem) {
    return problem != StreamProblem::Refused && problem != StreamProblem::NotRtsp &&
           problem != StreamProblem::NoDecoder && problem != StreamProblem::None;
}

}  // namespace kelomira::viewer
