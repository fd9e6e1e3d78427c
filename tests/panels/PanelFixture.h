#pragma once

#include "QrxRecords.h"
#include "device/DeviceRequest.h"
#include "toolkit/CPainter.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/CSkinDialog.h"
#include "toolkit/ControlId.h"

#include "DeviceFixture.h"
#include "MessageReceiver.h"
#include "PixelTools.h"
#include "RectCompare.h"
#include "ViewTestFiles.h"

#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

// A camera, a stand-in view window that answers display texts, and a panorama file: what a side panel needs.
class PanelFixture : public DeviceFixture {
protected:
    static constexpr QrxRect kCanvas{0, 0, 466, 115};

    void SetUp() override {
        DeviceFixture::SetUp();
        InitRegistry();
    }

    // The bounds of the dark pixels in the panel's middle band, where it writes that it has nothing to list.
    static QRect StatusText(QWidget& panel) {
        const QImage shown = Rendered(panel);
        const int middle = panel.height() / 2;
        return MatchingBounds(shown.copy(0, middle - 12, shown.width(), 24), IsDark)
            .translated(0, middle - 12);
    }

    // The params of every logged request of method, oldest first.
    std::vector<nlohmann::json> Sent(const char* method) {
        std::vector<nlohmann::json> params;
        for (const auto& entry : Camera().RequestLog())
            if (entry.method == method)
                params.push_back(entry.params);
        return params;
    }

    // The ptz.start commands the camera received, as (code, arg1).
    std::vector<std::pair<std::string, int>> Commands() {
        std::vector<std::pair<std::string, int>> commands;
        for (const nlohmann::json& params : Sent("ptz.start"))
            commands.emplace_back(params.value("code", ""), params.value("arg1", 0));
        return commands;
    }

    // What the camera says it runs, through the real request and codec.
    std::string MovementAction() {
        static const kelomira::DeviceRequest request{
            R"({"object":%u, "method":"configManager.getConfig","params":{"name":"PtzMovement"}})",
            kelomira::DeviceService::ConfigManager, 1024, "PtzMovement"};
        PtzMovementConfig movement{};
        kelomira::SendDeviceRequest(loginHandle_, request, &movement, sizeof movement);
        return movement.action;
    }

    PtzStatus CameraStatus() {
        static const kelomira::DeviceRequest request{
            R"({"object":%u, "method":"ptz.getStatus","params":null})", kelomira::DeviceService::Ptz, 20480,
            "GetStatus"};
        PtzStatus status{};
        kelomira::SendDeviceRequest(loginHandle_, request, &status, sizeof status);
        return status;
    }

    // The layer drawn by draw over a white canvas.
    template <typename Draw>
    static QImage Overlay(Draw draw) {
        QImage image = FilledImage(kCanvas.right, kCanvas.bottom);
        QPainter surface(&image);
        kelomira::CPainter painter;
        painter.AttachDC(&surface);
        draw(&painter);
        return image;
    }

    ImageDirectory files_;
    std::string panorama_ = files_.Write("camera_kelomira.jpg", 48, 12, Qt::white);
    MessageReceiver view_;
};

// Presets numbered 1 to count, spread over the panorama at tilt 10 and zoom 2.
inline nlohmann::json NumberedPresets(int count) {
    nlohmann::json presets = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
        presets.push_back({{"Index", i + 1},
                           {"Name", "Preset " + std::to_string(i + 1)},
                           {"Position", {20.0 + (i * 37) % 320, 10.0, 2.0}}});
    return presets;
}

// A translucent fill of colour over what was there: 35 of 255.
inline QColor Translucent(const QColor& colour, const QColor& under) {
    auto channel = [](int over, int base) { return base + ((over - base) * 35 + 127) / 255; };
    return QColor(channel(colour.red(), under.red()), channel(colour.green(), under.green()),
                  channel(colour.blue(), under.blue()));
}

// A panel's control as it is placed and drawn: where it stands in the panel and how it looks.
struct PlacedControl {
    int id;
    QRect place;
    int skin;  // a kelomira::ButtonSkin
};

// How a button of the given skin, size, caption and checked state looks, to hold a control's skin against.
inline QImage SkinnedButton(int skin, const QSize& size, const QString& caption, bool checked) {
    kelomira::CSkinDialog dialog;
    auto* button = new kelomira::CSkinButton(&dialog);
    kelomira::SetControlId(button, 1);
    button->setText(caption);
    button->SetChecked(checked);
    button->setGeometry(QRect(QPoint(0, 0), size));
    dialog.SetButtonSkin(1, skin);
    return button->grab().toImage();
}

// Every control of the table stands at its place in panel and looks as its skin does.
inline void ExpectControlsAsTabled(QWidget& panel, const std::vector<PlacedControl>& table) {
    for (const PlacedControl& row : table) {
        SCOPED_TRACE("control " + std::to_string(row.id));
        auto* button = qobject_cast<kelomira::CSkinButton*>(kelomira::FindControl(&panel, row.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), row.place);
        EXPECT_FALSE(button->isHidden());
        EXPECT_TRUE(button->grab().toImage() ==
                    SkinnedButton(row.skin, row.place.size(), button->text(), button->IsChecked()))
            << "not drawn with skin " << row.skin;
    }
}

inline bool IsCanvasMessage(QRgb p) {
    return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 140;  // the yellow of the canvas texts
}
