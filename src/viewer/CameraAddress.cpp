/*
 * Turns typed text into a camera host and port, and an address back into text or a folder name.
 * ParseCameraAddress only finds the colon between the two halves, then leaves each half to
 * ParseCameraHost and ParseCameraPort, which the text of a single field can also go through. Hosts
 * are held without brackets; ToText puts them back around IPv6. Every parser returns nullopt on
 * bad input and explains it through problem, which may be null.
 */
#include "CameraAddress.h"

#include <QCoreApplication>

#include <arpa/inet.h>

namespace kelomira::viewer {
QString CameraFolderName(const CameraAddress& address) {
    QString name = address.host + "-" + QString::number(address.port);
    // isLetterOrNumber also accepts letters beyond ASCII, hence the extra bound. Host ::1 with
    // port 8080 becomes "__1-8080".
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '-')
            c = '_';
    return name;
}

namespace {

// Expects the text without brackets. Characters outside Latin-1 turn into '?' in the conversion,
// which inet_pton refuses.
bool IsIpv6Literal(const QString& text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1;
}

// Looks at the characters only, so a dotted IPv4 address passes as well; an underscore or an empty
// text does not.
bool IsHostName(const QString& text) {
    for (const QChar c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return !text.isEmpty();
}

void Tell(QString* problem, const QString& text) {
    if (problem != nullptr)
        *problem = text;
}

}  // namespace

QString CameraAddress::ToText() const {
    // Without brackets the port could not be told from the last group of an IPv6 address.
    const QString shownHost = host.contains(':') ? "[" + host + "]" : host;
    return shownHost + ":" + QString::number(port);
}

std::optional<QString> ParseCameraHost(const QString& text, QString* problem) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // These three are shown in the connect dialog too; on the command line no translation is chosen yet.
        Tell(problem, QCoreApplication::translate("CameraAddress", "no camera address given"));
        return std::nullopt;
    }
    // Any colon means IPv6 here, so "cam:80" is refused as a host: a port has to be split off
    // first.
    if (trimmed.startsWith('[') || trimmed.contains(':')) {
        // Brackets are removed only as a pair. "[::1" keeps its bracket and then fails the literal
        // check.
        const bool bracketed = trimmed.startsWith('[') && trimmed.endsWith(']');
        const QString inner = bracketed ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
        if (!IsIpv6Literal(inner)) {
            Tell(problem,
                 QCoreApplication::translate("CameraAddress", "\"%1\" is not an IPv6 address").arg(trimmed));
            return std::nullopt;
        }
        return inner;
    }
    if (!IsHostName(trimmed)) {
        Tell(problem,
             QCoreApplication::translate(
                 "CameraAddress", "\"%1\" is not a host name or address (letters, digits, '.' and '-')")
                 .arg(trimmed));
        return std::nullopt;
    }
    return trimmed;
}

std::optional<int> ParseCameraPort(const QString& text, QString* problem) {
    bool isNumber = false;
    // Parsed wider than int, so 99999999999 is still reported as out of range and not as no
    // number.
    const long long port = text.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        Tell(problem, "the port \"" + text + "\" is not a number");
        return std::nullopt;
    }
    if (port < 1 || port > 65535) {
        Tell(problem, "the port " + text.trimmed() + " is outside 1 to 65535");
        return std::nullopt;
    }
    return static_cast<int>(port);
}

std::optional<CameraAddress> ParseCameraAddress(const QString& text, QString* problem) {
    const QString trimmed = text.trimmed();
    // Position of the colon before the port; -1 means that none was found.
    qsizetype colon = -1;
    if (trimmed.startsWith('[')) {
        const qsizetype close = trimmed.indexOf(']');
        if (close < 0) {
            Tell(problem, "\"" + trimmed + "\" has no closing ']' after the IPv6 address");
            return std::nullopt;
        }
        // In "[::1]:8080" the bracket closes at 4 and the colon is at 5, so the halves are "[::1]"
        // and "8080". A bare "[::1]" leaves colon at -1 and is reported below as having no port.
        if (close + 1 < trimmed.size() && trimmed[close + 1] == ':')
            colon = close + 1;
        else if (close + 1 != trimmed.size()) {
            Tell(problem, "\"" + trimmed + "\" has something other than \":PORT\" after the ']'");
            return std::nullopt;
        }
    } else {
        // In an unbracketed "::1:8080" the last group could be a port or part of the address, so
        // it is refused rather than guessed.
        if (trimmed.count(':') > 1) {
            Tell(problem, "\"" + trimmed + "\": write an IPv6 address in brackets, as in [::1]:8080");
            return std::nullopt;
        }
        colon = trimmed.indexOf(':');
    }
    if (colon < 0) {
        Tell(problem, "\"" + trimmed + "\" has no port (expected HOST:PORT)");
        return std::nullopt;
    }
    QString why;
    const std::optional<QString> host = ParseCameraHost(trimmed.left(colon), &why);
    // The port is parsed only after a good host, so why holds the first problem and is not
    // overwritten. "cam:" gets this far with an empty port and fails as not a number.
    const std::optional<int> port = host ? ParseCameraPort(trimmed.mid(colon + 1), &why) : std::nullopt;
    if (!host || !port) {
        Tell(problem, "\"" + trimmed + "\": " + why);
        return std::nullopt;
    }
    return CameraAddress{*host, *port};
}

}  // namespace kelomira::viewer
