/*
 * Builds a preset panel on the base fixture's view and camera, ready to be activated by the test
 * itself. Setup gives the panel its login handle, panorama and canvas size, but requests from the
 * camera wait for SetActive. The helpers then find controls by number and read back what is shown
 * or drawn.
 */
#pragma once

#include "panels/PresetDlg.h"
#include "toolkit/CSkinButton.h"
#include "toolkit/ControlId.h"

#include "PanelFixture.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The preset panel over the camera, as the view sets it up.
class PresetPanelFixture : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        MakePanel();
    }

    // Replaces the panel too, so references to its controls or entries taken before this call
    // dangle.
    void UseCamera(const nlohmann::json& scenario) {
        RestartCamera(scenario.dump());
        MakePanel();
    }

    void MakePanel(bool knowsCanvas = true) {
        panel_ = std::make_unique<kelomira::CPresetDlg>(&view_);
        panel_->OnInitDialog();
        panel_->SetLoginHandle(loginHandle_);
        panel_->SetImagePath(panorama_);
        panel_->SetImageReady(true);
        if (knowsCanvas)
            panel_->OnCanvasResize(kCanvas.right, kCanvas.bottom);
    }

    QLabel& Indicator() { return *panel_->findChild<QLabel*>(); }
    kelomira::CSkinButton& Control(int id) {
        for (kelomira::CSkinButton* button : panel_->findChildren<kelomira::CSkinButton*>())
            if (kelomira::ControlId(button) == id)
                return *button;
        // Records the failure and returns slot 0's button, so the caller still has a valid
        // reference and the test runs on.
        ADD_FAILURE() << "no control " << id;
        return *panel_->SlotButton(0);
    }

    // The captions of the slot buttons shown, slot 0 first.
    std::vector<std::string> ShownSlots() {
        std::vector<std::string> shown;
        for (int slot = 0; slot < 8; ++slot)
            if (!panel_->SlotButton(slot)->isHidden())
                shown.push_back(panel_->SlotButton(slot)->text().toStdString());
        return shown;
    }

    QImage PanelOverlay() {
        return Overlay(
            [&](kelomira::CPainter* painter) { kelomira::CPresetDlg::CanvasDraw(painter, panel_.get()); });
    }

    // Destroyed before the base fixture's view, its Qt parent, so the view no longer has it as a
    // child to delete.
    std::unique_ptr<kelomira::CPresetDlg> panel_;
};
