#pragma once

#include "bridge/OnvifStartFailure.h"

#include <QString>

namespace kelomira::viewer {

// Why an ONVIF camera did not open, for a camera operator: one sentence of what is wrong and what to do,
// and the technical account (the ONVIF fault, the network's words) for whoever looks further.
struct OnvifProblem {
    camera::OnvifFailure kind = camera::OnvifFailure::FailureNone;
    QString sentence;
    QString detail;
};

// camera is the camera as the user knows it (OnvifCameraAddressText); settingsPath the bridge settings file.
OnvifProblem DescribeOnvifFailure(const camera::OnvifStartFailure& failure, const QString& detail,
                                  const QString& camera, const QString& settingsPath);

}  // namespace kelomira::viewer
