// Feeds arbitrary Authorization headers to the live picture's digest check, which parses them and answers
// the ones it can use.
#include <cstdint>
#include <string>

#include "snapshot/DigestAuthenticator.h"

using namespace kelomira::camera;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DigestAuthenticator digest("admin", "correct horse battery",
                                      {DigestAlgorithm::Sha256, DigestAlgorithm::Md5},
                                      DigestAuthenticator::Limits{});
    const std::string header(reinterpret_cast<const char*>(data), size);
    (void)digest.Check(header, "GET", "/snapshot.jpg", DigestAuthenticator::Clock::now());
    return 0;
}
