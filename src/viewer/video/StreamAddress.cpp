#include "video/StreamAddress.h"

namespace kelomira::viewer {

StreamAddress ParseStreamAddress(const QString& text) {
    StreamAddress address;
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "rtsp" && scheme != "rtsps") || url.host().isEmpty())
        return address;
    address.user = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    url.setScheme(scheme);
    address.url = url;
    return address;
}

}  // namespace kelomira::viewer
