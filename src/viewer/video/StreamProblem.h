#pragma once

#include <QString>

namespace kelomira::viewer {

// Why the camera's video is not playing.
enum class StreamProblem {
    None,
    NotRtsp,       // the camera's stream address is not rtsp:// or rtsps://
    Refused,       // the camera refused the user name or password
    Unreachable,   // no connection, or the camera stopped answering
    NotFound,      // the camera has no stream at that address
    NoDecoder,     // a codec this viewer cannot decode
    Undecodable,   // data that does not decode
    TooLarge,      // frames beyond the viewer's limits
    BeyondLimits,  // answers beyond the viewer's limits: the detail says which
    Stalled,       // no frame for a while
    Ended,         // the camera ended the stream
    Failed,        // anything else; the detail says what
};

// The reason for the user, in a sentence.
QString StreamProblemText(StreamProblem problem, const QString& detail);

// Refusals count toward the camera's lockout: those are not tried again by themselves.
bool IsRetried(StreamProblem problem);

}  // namespace kelomira::viewer
