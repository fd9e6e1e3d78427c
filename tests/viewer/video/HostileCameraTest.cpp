// The player against cameras that answer RTSP as no camera should: each is cut off with a reason, within
// bounded time and memory, and nothing crashes.
#include "HostileRtspServer.h"
#include "video/StreamPlayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator's count of live bytes.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace kelomira::viewer;
using viewer_test::HostileRtspServer;

namespace {

// The memory the process holds, in MiB: under a sanitizer its allocator's live bytes (freed memory waits in
// its quarantine, which would count as held), otherwise the resident set.
double ResidentMiB() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#endif
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

TEST(HostileCamera, IsCutOffWithAReasonInBoundedTimeAndMemory) {
    struct Case {
        const char* what;
        HostileRtspServer::Way way;
        std::vector<StreamProblem> problems;  // any of these
    };
    const Case cases[] = {
        {"endless headers", HostileRtspServer::Way::EndlessHeaders, {StreamProblem::BeyondLimits}},
        {"an endless description", HostileRtspServer::Way::EndlessDescription, {StreamProblem::BeyondLimits}},
        {"a codec nobody has", HostileRtspServer::Way::UnknownCodec, {StreamProblem::NoDecoder}},
        {"no answer to SETUP",
         HostileRtspServer::Way::Stalls,
         {StreamProblem::Unreachable, StreamProblem::Stalled}},
        {"garbage frames from random sources",
         HostileRtspServer::Way::GarbageFrames,
         {StreamProblem::BeyondLimits}},
    };
    StreamLimits limits;
    limits.connectTimeoutMs = 1000;
    limits.stallTimeoutMs = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileRtspServer server(c.way);
        const double before = ResidentMiB();
        double most = before;
        CStreamPlayer player(limits);
        QSignalSpy failures(&player, &CStreamPlayer::Failed);
        player.Play(QUrl(QString("rtsp://127.0.0.1:%1/x").arg(server.Port())), "admin", "password");
        QElapsedTimer clock;
        clock.start();
        while (failures.isEmpty() && clock.elapsed() < 15000) {
            QTest::qWait(50);
            most = std::max(most, ResidentMiB());
        }
        ASSERT_EQ(failures.size(), 1) << "still open after " << clock.elapsed() << " ms";
        const auto problem = failures.first().at(0).value<StreamProblem>();
        EXPECT_NE(std::find(c.problems.begin(), c.problems.end(), problem), c.problems.end())
            << StreamProblemText(problem, failures.first().at(1).toString()).toStdString();
        EXPECT_LT(most - before, 96) << "MiB more while it played; it sent " << server.Sent() << " bytes";
        EXPECT_FALSE(player.IsOpen());
    }
}

}  // namespace
