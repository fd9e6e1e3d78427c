#include "PanoramaFolder.h"

namespace kelomira::viewer {
namespace {

// Names made here hold '_' beside letters outside hexadecimal digits, which a name from an address (host
// name characters, or an IPv6 literal with its ':' made '_') never does.
constexpr char kSerialPrefix[] = "serial_";
constexpr char kBuiltInPrefix[] = "built-in_";

bool IsAsciiLetterOrDigit(QChar c) {
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// The serial number made safe in a folder name, or empty when it names no camera.
QString SafeSerial(const QString& serialNumber) {
    const QString serial = serialNumber.trimmed();
    if (serial.isEmpty() || serial.size() > kMostSerialCharacters)
        return QString();
    bool named = false;
    QString safe;
    for (const QChar c : serial) {
        if (c.category() == QChar::Other_Control)
            return QString();
        named = named || (IsAsciiLetterOrDigit(c) && c != '0');
        const bool kept =
            IsAsciiLetterOrDigit(c) || c == '-' || c == '_' || (c == '.' && !safe.endsWith('.'));
        safe += kept ? c : QChar('_');
    }
    return named ? safe : QString();
}

}  // namespace

QString PanoramaFolderName(const PanoramaFolderSource& source) {
    if (!source.fixedFolder.isEmpty())
        return source.fixedFolder;
    const QString serial = SafeSerial(source.serialNumber);
    return serial.isEmpty() ? CameraFolderName(source.address) : kSerialPrefix + serial;
}

QString BuiltInCameraFolderName(int k) {
    return kBuiltInPrefix + QString::number(k);
}

}  // namespace kelomira::viewer
