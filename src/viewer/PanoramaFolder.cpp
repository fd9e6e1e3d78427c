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

// The serial number as a folder name's part, or empty when it names no camera.
QString SerialPart(const QString& serialNumber) {
    const QString serial = serialNumber.trimmed();
    if (serial.isEmpty() || serial.size() > kMostSerialCharacters)
        return QString();
    bool named = false;
    QString part;
    for (const QChar c : serial) {
        if (c.category() == QChar::Other_Control)
            return QString();
        named = named || (IsAsciiLetterOrDigit(c) && c != '0');
        const bool kept =
            IsAsciiLetterOrDigit(c) || c == '-' || c == '_' || (c == '.' && !part.endsWith('.'));
        part += kept ? c : QChar('_');
    }
    return named ? part : QString();
}

}  // namespace

QString PanoramaFolderName(const PanoramaFolderSource& source) {
    if (!source.fixedFolder.isEmpty())
        return source.fixedFolder;
    const QString serial = SerialPart(source.serialNumber);
    return serial.isEmpty() ? CameraFolderName(source.address) : kSerialPrefix + serial;
}

QString BuiltInCameraFolderName(int k) {
    return kBuiltInPrefix + QString::number(k);
}

}  // namespace kelomira::viewer
