#ifndef KELOMIRA_CAMERA_ONVIF_STREAM_URI_H
#define KELOMIRA_CAMERA_ONVIF_STREAM_URI_H

#include <cstddef>
#include <optional>
#include <string>

namespace kelomira::camera::onvif {

// A camera's stream URI as it may be handed on: rtsp:// or rtsps:// with a host, at most kMaxStreamUriBytes,
// with any user name, password and log-in options taken out, so that who watches logs in with an account
// of their own. nullopt for any other URI.
inline constexpr std::size_t kMaxStreamUriBytes = 2048;
std::optional<std::string> PassableStreamUri(const std::string& uri);

}  // namespace kelomira::camera::onvif

#endif
