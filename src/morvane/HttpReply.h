#ifndef MORVANE_HTTP_REPLY_H
#define MORVANE_HTTP_REPLY_H

#include <string>

namespace morvane {

struct HttpReply {
    int error = 0;  // a MorvaneError for the transport; 0 when an HTTP answer arrived
    long status = 0;
    std::string body;
};

}  // namespace morvane

#endif
