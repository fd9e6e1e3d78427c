/*
 * Turns the kind of a failed start into one translated sentence and hands it back together with
 * the kind and the unchanged technical detail. Kinds with advice of their own return straight from
 * the switch; the rest reach the general sentence after it.
 */
#include "OnvifProblem.h"

#include <QCoreApplication>

#include <cstdlib>

namespace kelomira::viewer {
namespace {

QString Sentence(const camera::OnvifStartFailure& failure, const QString& camera,
                 const QString& settingsPath) {
    using camera::OnvifFailure;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a newly added kind. The camera's name goes in after translation, which lets a translator
    // move %1 within the sentence.
    switch (failure.kind) {
        case OnvifFailure::FailureLogin:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The camera %1 refused the user name or the password. Check both and try again.")
                .arg(camera);
        // The sign is dropped and the division rounds down: an offset of -330 seconds reads as 5
        // minutes, without saying which clock is ahead. The camera has to be filled in first, as
        // each arg call replaces the lowest marker left.
        case OnvifFailure::FailureClock:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The camera %1 refused the log-in, and its clock is %2 minutes off this computer's. "
                       "Set the camera's clock (or let it take the time from a time server), then try again.")
                .arg(camera)
                .arg(std::llabs(failure.clockOffsetSeconds) / 60);
        case OnvifFailure::FailureNotPtz:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The camera %1 cannot pan, tilt or zoom: the panorama panel needs a PTZ camera.")
                .arg(camera);
        case OnvifFailure::FailureNoAnswer:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The camera %1 did not answer. Check that it is switched on and on the network, and "
                       "that the address is right.")
                .arg(camera);
        // Kept apart from no answer because the advice differs: port and ONVIF switch here, power
        // and network there.
        case OnvifFailure::FailureRefused:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "Nothing at %1 takes ONVIF connections: the address or the port may be wrong, or "
                       "ONVIF may be switched off in the camera.")
                .arg(camera);
        case OnvifFailure::FailureUnknownName:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The name %1 is not found on the network. Check how it is written, or enter the "
                       "camera's IP address.")
                .arg(camera);
        case OnvifFailure::FailureNotOnvif:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "Something answered at %1, but not as an ONVIF camera. Check the address; some "
                       "cameras need ONVIF switched on first.")
                .arg(camera);
        // The one case that names the settings file instead of the camera, since that is what the
        // user has to correct.
        case OnvifFailure::FailureSettings:
            return QCoreApplication::translate(
                       "OnvifProblem",
                       "The bridge settings file %1 cannot be used. Correct it, or leave the field empty for "
                       "the defaults.")
                .arg(settingsPath);
        // Even FailureNone gets the general sentence, so the result never has an empty one.
        case OnvifFailure::FailureNone:
        case OnvifFailure::FailureOther:
            break;
    }
    return QCoreApplication::translate("OnvifProblem", "The ONVIF camera %1 cannot be opened.").arg(camera);
}

}  // namespace

OnvifProblem DescribeOnvifFailure(const camera::OnvifStartFailure& failure, const QString& detail,
                                  const QString& camera, const QString& settingsPath) {
    // The order follows the fields of OnvifProblem; sentence and detail are both strings, so
    // swapping them would still compile.
    return {failure.kind, Sentence(failure, camera, settingsPath), detail};
}

}  // namespace kelomira::viewer
