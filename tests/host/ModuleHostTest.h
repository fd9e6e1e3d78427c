#pragma once

// A test fixture that holds the module as a host does: loaded with dlopen, reached through its two entry
// points alone, with a plain window for the panel and a folder for its pictures.
#include "KeloMira.h"

#include "PixelTools.h"

#include <dlfcn.h>

#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

// The host's text lookup: "Stop" is the one text it translates, so the panel is seen to use the lookup.
inline const char* HostTexts(const char* key, void*, int) {
    return std::string(key) == "Stop" ? "Halt" : key;
}

inline bool IsViewBoxGreen(QRgb p) {
    return qGreen(p) > qRed(p) + 5 && qBlue(p) + 10 < qRed(p);
}

template <typename Base>
class ModuleHostTest : public Base {
protected:
    // Call from SetUp, after the camera is up.
    void LoadModule() {
        library_ = dlopen(KELOMIRA_LIB_DIR "/libKeloMira.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        create_ = reinterpret_cast<decltype(&CreateKeloMira)>(dlsym(library_, "CreateKeloMira"));
        release_ = reinterpret_cast<decltype(&ReleaseKeloMira)>(dlsym(library_, "ReleaseKeloMira"));
        ASSERT_NE(create_, nullptr);
        ASSERT_NE(release_, nullptr);
    }

    // Call from TearDown, before the camera goes.
    void UnloadModule() {
        if (library_ != nullptr)
            dlclose(library_);
        library_ = nullptr;
    }

    // The panel's children are the module's own classes; a host sees them only as widgets.
    QWidget* Child(const char* className) {
        for (QWidget* child : host_.findChildren<QWidget*>())
            if (std::string(child->metaObject()->className()) == className && child->isVisible())
                return child;
        return nullptr;
    }

    void Click(QWidget& widget, QPoint at) {
        QTest::mouseClick(host_.windowHandle(), Qt::LeftButton, {}, widget.mapTo(&host_, at));
    }

    QImage CanvasShown() { return Rendered(*Child("kelomira::CImageCanvas")); }

    // Whether the canvas shows a picture rather than its flat background (under a tenth of it flat): the
    // panorama is shown once its retrieval has told the view, a moment after the download.
    bool CanvasShowsAPanorama() {
        const QImage shown = CanvasShown();
        const QRgb flat = qRgb(125, 134, 128);
        long long flatPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                flatPixels += (shown.pixel(x, y) & 0xFFFFFF) == (flat & 0xFFFFFF);
        return !shown.isNull() && flatPixels * 10 < static_cast<long long>(shown.width()) * shown.height();
    }

    void* library_ = nullptr;
    decltype(&CreateKeloMira) create_ = nullptr;
    decltype(&ReleaseKeloMira) release_ = nullptr;
    QWidget host_;
    QTemporaryDir images_;
};
