#include "KeloMira.h"
#include "device/DeviceRequest.h"
#include "generation/GenerateController.h"
#include "generation/ImageDownload.h"
#include "images/ImageFileOwner.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"

#include <QMetaObject>
#include <QObject>

#include <cstring>
#include <memory>
#include <new>

namespace kelomira {
namespace {

constexpr int kUrlCapacity = 5120;

// Parsed here rather than by the request pattern: the reply is logged before it is parsed.
const DeviceRequest kImageInfoRequest{
    R"({"object":%u, "method":"keloMiraControl.getImageInfo","params":null})", DeviceService::KeloMiraControl,
    kUrlCapacity};

}  // namespace

std::string CGenerateController::GetImageUrl() {
    std::unique_ptr<char[]> url(new (std::nothrow) char[kUrlCapacity]());
    if (!url)
        return {};
    std::string reply;
    const DeviceRequestResult result =
        SendDeviceRequestText(loginHandle_, kImageInfoRequest,
                              FormatDeviceRequest(loginHandle_, kImageInfoRequest), nullptr, 0, &reply);
    DebugOutputF("keloMiraControl.getImageInfo: %s\n", reply.c_str());
    if (result.sent) {
        int used = 0;
        if (QRX_CLIENT_ParseData("getImgUrl", reply.c_str(), url.get(), kUrlCapacity, &used) == 0)
            DebugOutput("QRX_CLIENT_ParseData PTZ_GET_CMD_IMGURL failed!\n");
    }
    url[kUrlCapacity - 1] = '\0';
    return url.get();
}

void CGenerateController::RetrieveImage(const std::string& hostAndPort, const std::string& imagePath) {
    const std::string urlPath = EncodeUrlPath(GetImageUrl());
    const std::string url = "http://" + hostAndPort + urlPath;
    // Only the path names the file: ".jpg" in the host, a query ("/x?y.jpg") or a fragment does not count.
    if (urlPath.substr(0, urlPath.find('?')).find(".jpg") == std::string::npos) {
        DebugOutput("KMSetResource find .jpg failed!\n");
        return;
    }
    // The path must start at the server's root: anything else could make the URL name another host.
    if (urlPath.empty() || urlPath.front() != '/') {
        DebugOutput("KMSetResource image path does not start with /\n");
        return;
    }
    const size_t slash = imagePath.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : imagePath.substr(0, slash);
    if (MakeDirectories(directory) != 0) {
        DebugOutput("Make Directory failed!\n");
        return;
    }
    auto* view = dynamic_cast<CImageFileOwner*>(viewWindow_);
    // Split here: the message box of a URL that cannot be split belongs to this thread.
    DownloadTarget target;
    if (!SplitDownloadUrl(url, target)) {
        ShowMessageBox("AfxParseURL failed", "Tip");
        retrieval_.Abandon();
        retrievalsEnded_ = retrievalsStarted_;
        if (view != nullptr)
            view->SetImageReadyAll(false);
        return;
    }
    RetrievalJob job{url, imagePath};
    if (view != nullptr) {
        RetrievalTargets targets = view->TargetsForRetrieval(imagePath);
        job.scaledCopyPath = std::move(targets.scaledCopyPath);
        job.scaledCopySize = targets.scaledCopySize;
        job.shownSize = targets.shownSize;
    }
    const unsigned retrieval = ++retrievalsStarted_;
    retrieval_.Start(std::move(job), [this, retrieval, imagePath, alive = alive_](RetrievalOutcome outcome) {
        QMetaObject::invokeMethod(
            viewWindow_,
            [this, retrieval, imagePath, alive, outcome = std::move(outcome)] {
                if (*alive)
                    FinishRetrieval(retrieval, imagePath, outcome);
            },
            Qt::QueuedConnection);
    });
}

void CGenerateController::FinishRetrieval(unsigned retrieval, const std::string& imagePath,
                                          const RetrievalOutcome& outcome) {
    if (retrieval != retrievalsStarted_)
        return;  // a later retrieval has taken over
    retrievalsEnded_ = retrieval;
    auto* view = dynamic_cast<CImageFileOwner*>(viewWindow_);
    if (view == nullptr)
        return;
    view->SetImageReadyAll(outcome.downloaded);
    if (outcome.downloaded)
        view->ShowRetrievedPicture(imagePath, outcome.shownPicture, outcome.writeSerial);
}

}  // namespace kelomira
