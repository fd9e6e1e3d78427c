// Writes the module's artwork as PNG files into the directory given on the command line. The output is
// committed under resources/artwork; run this by hand after changing the drawing code.
#include "Artwork.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    if (!directory.exists()) {
        std::fprintf(stderr, "%s: no such directory\n", argv[1]);
        return 1;
    }
    int failures = 0;
    auto save = [&](const QImage& image, const QString& name) {
        const QString path = directory.filePath(name);
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    };
    for (const auto& bitmap : kelomira::artwork::DrawBitmaps())
        save(bitmap.image, QStringLiteral("bitmap_%1.png").arg(bitmap.id));
    save(kelomira::artwork::DrawHandCursor(), QStringLiteral("cursor_1031.png"));
    return failures == 0 ? 0 : 1;
}
