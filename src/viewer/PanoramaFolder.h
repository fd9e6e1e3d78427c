#pragma once

#include "CameraAddress.h"

#include <QString>

namespace kelomira::viewer {

// What names a camera's panorama folder inside the viewer's image directory. A name stays the same from one
// run to the next, so that a camera's files are found again rather than piling up, and two cameras never
// share one: the module names its files after the camera's host alone.
struct PanoramaFolderSource {
    QString fixedFolder;    // a built-in camera's, used whatever the camera reports
    QString serialNumber;   // as the camera reported it at log-in
    CameraAddress address;  // the camera's own address, when it reports no usable serial number
};

// The fixed folder, else "serial_" and the serial number, else CameraFolderName of the address. A serial
// number is unusable when it is empty, longer than kMostSerialCharacters, holds a control character, or has
// no letter or digit other than 0 (a camera that was never given one); '/' and every character outside
// letters, digits, '-', '.' and '_' become '_', and no two dots stay together.
QString PanoramaFolderName(const PanoramaFolderSource& source);

// Built-in camera number k (from 1). The built-in cameras all report the same serial number.
QString BuiltInCameraFolderName(int k);

constexpr int kMostSerialCharacters = 64;

}  // namespace kelomira::viewer
