// JPEGs that tests write themselves to attack a decoder: many scans, markers that pad a file.
#pragma once

#include <string>

namespace kelomira::testing {

// A flat grey JPEG of width x height: baseline for 0 scans, else progressive in exactly `scans` scans (1 to
// 694), all in a valid progression so that libjpeg reads every one without a warning: a DC scan, then one
// coefficient at a time from its highest bit down. Each scan costs a decoder a pass over the whole picture,
// for a few bytes of file.
std::string GreyJpeg(int width, int height, int scans);

// jpeg with comment markers of `bytes` in all put in after its start marker.
std::string PaddedWithComments(const std::string& jpeg, long long bytes);

}  // namespace kelomira::testing
