#ifndef KELOMIRA_CAMERA_BRIDGE_PICTURE_SIZE_H
#define KELOMIRA_CAMERA_BRIDGE_PICTURE_SIZE_H

namespace kelomira::camera::bridge {

// A picture's width and height in pixels.
struct PictureSize {
    int width = 0;
    int height = 0;
};

}  // namespace kelomira::camera::bridge

#endif
