// A view dialog set up over a panorama that is ready, as a panel's tests need it to draw on the canvas.
#pragma once

#include "view/KeloMiraDlg.h"

#include <string>

// Initialises view with panorama shown and ready, its scaled copy at scaledPath.
inline void MakeReadyView(kelomira::CKeloMiraDlg& view, const std::string& panorama,
                          const std::string& scaledPath) {
    view.SetImageFiles(panorama, scaledPath);
    view.OnInitDialog();
    view.SelectImageFile(view.FullImagePath());
    view.SetImageReadyAll(true);
}
