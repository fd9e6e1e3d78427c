#ifndef MORVANE_CURL_GLOBAL_H
#define MORVANE_CURL_GLOBAL_H

namespace morvane {

// Starts libcurl once per process; later calls only report whether that worked.
bool InitCurlOnce();
bool IsInitialized();

}  // namespace morvane

#endif
