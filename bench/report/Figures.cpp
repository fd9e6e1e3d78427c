/*
 * Holds the table of performance figures with their limits, and turns raw measurements into
 * verdicts and report text. MakeFigures lists the figures as plain data, each naming the key of
 * its value and, where it has them, those of its reference and failure count; AllFigures hands out
 * that one list. Evaluate looks the keys up, converts the results to the figure's unit and
 * compares them with its limits, while FormatValue and DescribeTarget put values and limits into
 * words. Limits are compared after the conversion, so they must be written in the unit the row
 * names.
 */
#include "Figures.h"

#include <cstdio>

namespace {

// These titles become the headings of the report, and a change of title from one figure to the
// next is what starts a new table there.
const char* const kCanvas = "Canvas repaint";
const char* const kRequests = "Requests to the camera";
const char* const kCodec = "Codec";
const char* const kImages = "Image files";
const char* const kPanel = "The panel in its event loop";
const char* const kCamera = "The simulator";
const char* const kViewer = "The viewer";
const char* const kDesk = "The desk: 16 cameras in a grid";
const char* const kBridge = "The ONVIF bridge";
const char* const kVideo = "Live video";

// Measurements are in microseconds, counters as they are.
double FromMeasured(double value, FigureUnit unit) {
    // Only Millis is rescaled: a raw 60000 becomes 60 and is then compared with a limit such as
    // 60.0. Rates, percentages and MiB pass through, so they must be stored in the unit they are
    // shown in.
    return unit == FigureUnit::Millis ? value / 1000 : value;
}

// The order of the add calls is the order of the report. Each row names only the members it uses,
// and the limits it leaves out are not checked. Designated initializers must follow the order in
// which Figure declares its members, so a new field in a row has to go in its proper place.
std::vector<Figure> MakeFigures() {
    std::vector<Figure> figures;
    auto add = [&figures](Figure figure) { figures.push_back(figure); };
    using enum FigureUnit;

    // Shared reference names such as this one are pointers to string literals, which live as long
    // as the program, so the figures may keep them after this function returns.
    const char* cached = "one QPainter::drawImage of the cached picture";
    // Where a row has both an absolute and a relative limit, both must hold. A repaint of 20 µs
    // against a drawImage of 5 µs is well under 50 µs but has a ratio of 4, so it misses.
    add({.section = kCanvas,
         .name = "repaint, unchanged panorama, view box + 12 preset boxes + a tour path, 466 x 115 (compact)",
         .key = "canvas/unchanged/compact",
         .unit = Micros,
         .referenceName = cached,
         .referenceKey = "canvas/drawImage/compact",
         .atMost = 50.0,
         .ratioAtMost = 3.0});
    add({.section = kCanvas,
         .name = "the same, 1860 x 463 (full width)",
         .key = "canvas/unchanged/wide",
         .unit = Micros,
         .referenceName = cached,
         .referenceKey = "canvas/drawImage/wide",
         .atMost = 300.0,
         .ratioAtMost = 3.0});
    struct Changed {
        const char* name;
        const char* key;
        const char* referenceKey;
    };
    // The limit here is a floor: a repaint after a file change must cost at least 100 times the
    // unchanged one. With 40 µs for the unchanged repaint, anything under 4000 µs misses. The
    // reference keys are the value keys of the two figures above, so making the unchanged repaint
    // slower can also fail these rows.
    for (const Changed& changed : {Changed{"the same repaint with the file changed on every tick, compact",
                                           "canvas/changedEveryTick/compact", "canvas/unchanged/compact"},
                                   Changed{"the same repaint with the file changed on every tick, full width",
                                           "canvas/changedEveryTick/wide", "canvas/unchanged/wide"}})
        add({.section = kCanvas,
             .name = changed.name,
             .key = changed.key,
             .unit = Micros,
             .referenceName = "the unchanged repaint",
             .referenceKey = changed.referenceKey,
             .ratioAtLeast = 100.0});

    const char* echo = "raw TCP echo round trip on loopback";
    // Both percentiles share this failure counter, so a single failed request makes the median and
    // the 99th percentile miss together.
    const char* requestFailures = "request/syncRequest/iterations:20000:failures";
    // Each percentile is compared with the same percentile of the echo, median with median and
    // 99th with 99th. The iteration count is part of the keys, so changing it in the benchmark
    // means changing it here too.
    add({.section = kRequests,
         .name = "CLIENT_SyncRequest round trip, small reply: median",
         .key = "request/syncRequest/iterations:20000:p50_us",
         .unit = Micros,
         .referenceName = echo,
         .referenceKey = "request/echo/iterations:20000:p50_us",
         .atMost = 60.0,
         .ratioAtMost = 4.0,
         .mustBeZeroKey = requestFailures});
    add({.section = kRequests,
         .name = "CLIENT_SyncRequest round trip, small reply: 99th percentile",
         .key = "request/syncRequest/iterations:20000:p99_us",
         .unit = Micros,
         .referenceName = echo,
         .referenceKey = "request/echo/iterations:20000:p99_us",
         .atMost = 500.0,
         .ratioAtMost = 4.0,
         .mustBeZeroKey = requestFailures});
    struct Threads {
        const char* name;
        const char* key;
        const char* failures;
        double atLeast;
    };
    // These rows have a floor in requests per second and no reference, so their ratio column shows
    // a dash. The floors do not ask for linear scaling: eight threads need 50000, not eight times
    // the 15000 of one thread. Each row has its own failure counter, so failures with 8 threads
    // leave the other two rows alone.
    for (const Threads& threads : {Threads{"one login handle from 1 thread",
                                           "request/sharedHandle/real_time/threads:1:items_per_second",
                                           "request/sharedHandle/real_time/threads:1:failures", 15000},
                                   Threads{"one login handle from 2 threads",
                                           "request/sharedHandle/real_time/threads:2:items_per_second",
                                           "request/sharedHandle/real_time/threads:2:failures", 25000},
                                   Threads{"one login handle from 8 threads",
                                           "request/sharedHandle/real_time/threads:8:items_per_second",
                                           "request/sharedHandle/real_time/threads:8:failures", 50000}})
        add({.section = kRequests,
             .name = threads.name,
             .key = threads.key,
             .unit = PerSecond,
             .atLeast = threads.atLeast,
             .mustBeZeroKey = threads.failures});

    struct Codec {
        const char* name;
        const char* key;
        const char* referenceKey;
    };
    // Only the ratio is limited, so the verdict depends on both measurements: without the
    // nlohmann::json one, the row is not measured however fast the codec was.
    for (const Codec& codec :
         {Codec{"parse a 300-preset table (PtzPreset)", "codec/parse/presets", "codec/nlohmannParse/presets"},
          Codec{"parse 8 tours x 300 points (PtzTour)", "codec/parse/tours", "codec/nlohmannParse/tours"},
          Codec{"pack a 300-entry PointList (getKeloMiraPoints)", "codec/pack/points",
                "codec/nlohmannParse/points"}})
        add({.section = kCodec,
             .name = codec.name,
             .key = codec.key,
             .unit = Micros,
             .referenceName = "nlohmann::json::parse of the same text",
             .referenceKey = codec.referenceKey,
             .ratioAtMost = 2.0});

    // The ratio can be the tighter limit: 50 ms is under 60 ms, but against 30 ms for
    // libjpeg-turbo alone it is 1.67 times the reference and misses.
    add({.section = kImages,
         .name = "SaveScaledCopy of a 2400 x 600 panorama to 4800 x 1200",
         .key = "scaledCopy/saveScaledCopy",
         .unit = Millis,
         .referenceName = "decoding and encoding the same pictures with libjpeg-turbo alone",
         .referenceKey = "scaledCopy/libjpeg",
         .atMost = 60.0,
         .ratioAtMost = 1.5});

    // The reference is made of three measurements joined by "+", which Evaluate passes to Sum
    // rather than Find. It is there for comparison only: no limit refers to it, so the verdict
    // rests on the 150 ms alone, even when the reference is missing.
    add({.section = kPanel,
         .name = "from UM_GENERATE_END to the new panorama on the canvas, 2400 x 600, worst of the runs",
         .key = "view/endToCanvas/max",
         .unit = Millis,
         .referenceName = "its download, scaled copy and first repaint, each alone",
         .referenceKey =
             "view/endToCanvas/download+view/endToCanvas/scaledCopy+view/endToCanvas/firstRepaint",
         .atMost = 150.0});
    // The three stall figures have neither reference nor failure counter, so the value and its
    // ceiling decide alone.
    add({.section = kPanel,
         .name = "longest stall of the user-interface thread, panel shown and idle",
         .key = "view/stall/idle",
         .unit = Millis,
         .atMost = 5.0});
    add({.section = kPanel,
         .name = "longest stall of the user-interface thread while a generation runs",
         .key = "view/stall/generation",
         .unit = Millis,
         .atMost = 20.0});
    add({.section = kPanel,
         .name =
             "longest stall of the user-interface thread while the view box follows a camera answering in "
             "150 ms",
         .key = "view/stall/followSlowCamera",
         .unit = Millis,
         .atMost = 20.0});

    add({.section = kCamera,
         .name = "a full-size panorama picture (2400 x 600) rendered and encoded",
         .key = "camera/panorama",
         .unit = Millis,
         .atMost = 150.0});
    struct LiveView {
        const char* name;
        const char* key;
    };
    // The four views share one ceiling of 10 ms but are judged row by row, so a slow view shows up
    // by itself instead of vanishing in an average.
    for (const LiveView& live :
         {LiveView{"one live picture (/snapshot.jpg) rendered and encoded: the ground, [180, 30, 1]",
                   "LiveViewJpeg/Ground"},
          LiveView{"the same: the town close up, [110, 0, 3]", "LiveViewJpeg/Town"},
          LiveView{"the same: across pan 0, [350, -10, 1]", "LiveViewJpeg/AcrossNorth"},
          LiveView{"the same: preset 8 at zoom 30, [84, 40, 30]", "LiveViewJpeg/PresetAtZoom30"}})
        add({.section = kCamera, .name = live.name, .key = live.key, .unit = Millis, .atMost = 10.0});

    const char* noPanel = "the viewer with no panel";
    // The limit is on the difference from the viewer with no panel, in percent of one core. With
    // 1.2 for the empty viewer and 1.6 with the panel, the excess is 0.4 and the row is met; the
    // ratio is not worked out for such rows.
    add({.section = kViewer,
         .name = "CPU of a viewer showing one idle panel for 30 s, compact, Xvfb with xcb, live picture off",
         .key = "viewer/cpu/onePanel/compact",
         .unit = Percent,
         .referenceName = noPanel,
         .referenceKey = "viewer/cpu/noPanel",
         .excessAtMost = 0.5});
    add({.section = kViewer,
         .name = "the same at full width (canvas 1860 pixels wide)",
         .key = "viewer/cpu/onePanel/fullWidth",
         .unit = Percent,
         .referenceName = noPanel,
         .referenceKey = "viewer/cpu/noPanel",
         .excessAtMost = 1.0});
    // By their names, value and reference both already have the empty viewer taken off, so they
    // are compared as a ratio rather than as an excess. A ratio of 1.0 means 16 panels may cost no
    // more than 16 single ones: with a reference of 3.2, the real ceiling is 3.2 and not 5.
    add({.section = kViewer,
         .name = "CPU of 16 idle panels (16 built-in cameras) for 30 s: the viewer's more than with no panel",
         .key = "viewer/cpu/desk/panels",
         .unit = Percent,
         .referenceName = "16 times the compact panel's (its viewer's more than with no panel)",
         .referenceKey = "viewer/cpu/onePanel/compactPanelTimesDesk",
         .atMost = 5.0,
         .ratioAtMost = 1.0});
    add({.section = kViewer,
         .name = "resident memory: viewer with one panel, its built-in camera included",
         .key = "viewer/memory/onePanel",
         .unit = MiB,
         .atMost = 80.0});
    // The division described in the name is not done here; the value is expected under its key
    // already worked out per panel.
    add({.section = kViewer,
         .name = "resident memory: each further panel, its built-in camera included (16 against 1, over 15)",
         .key = "viewer/memory/furtherPanel",
         .unit = MiB,
         .atMost = 16.0});
    add({.section = kViewer,
         .name = "viewer start to the first panorama on screen, built-in camera, slowest of the starts",
         .key = "viewer/start/firstPanorama/slowest",
         .unit = Millis,
         .atMost = 1500.0});

    // Each camera a kelomira-camera program of its own, so that the figures are the viewer's alone.
    const char* noCamera = "the viewer with no camera, same window";
    // The viewer without cameras is shown beside this figure but is not subtracted: the 3.0
    // applies to the whole CPU use of the viewer. The value measured here serves as the reference
    // of the next row.
    add({.section = kDesk,
         .name =
             "CPU of the viewer showing 16 cameras in a 4 x 4 grid (3840 x 2160, Xvfb with xcb) for 20 s, "
             "live pictures off",
         .key = "desk/grid/cpu/idle",
         .unit = Percent,
         .referenceName = noCamera,
         .referenceKey = "desk/grid/cpu/noCamera",
         .atMost = 3.0});
    add({.section = kDesk,
         .name = "the same with one live picture a second in each cell",
         .key = "desk/grid/cpu/live",
         .unit = Percent,
         .referenceName = "the same grid, live pictures off",
         .referenceKey = "desk/grid/cpu/idle",
         .atMost = 25.0});
    add({.section = kDesk,
         .name = "resident memory: each further camera of the grid (16 against 1, over 15)",
         .key = "desk/grid/memory/furtherCamera",
         .unit = MiB,
         .referenceName = "the viewer with one camera, all of it",
         .referenceKey = "desk/grid/memory/oneCamera",
         .atMost = 8.0});
    add({.section = kDesk,
         .name = "viewer start until all 16 cells show their panel with its panorama, slower of 2 starts",
         .key = "desk/grid/start/fullScreen/slowest",
         .unit = Millis,
         .referenceName = "the same with one camera, until its panorama shows",
         .referenceKey = "desk/grid/start/oneCamera",
         .atMost = 3000.0});

    // There is no limit in milliseconds, only one relative to the other client's round trip, so a
    // slower machine that slows both alike leaves the verdict unchanged.
    add({.section = kBridge,
         .name =
             "a click on the panorama until the AbsoluteMove arrives at the camera's ONVIF face through the "
             "bridge, median",
         .key = "bridge/click/toFace/median",
         .unit = Millis,
         .referenceName = "the npm onvif client's own absoluteMove round trip to the same face, median",
         .referenceKey = "bridge/click/peerAbsoluteMove/median",
         .ratioAtMost = 2.0});
    // The reference adds up two measurements. With 20 s of moves and 10 s of snapshots made alone,
    // the sweep may take up to 39 s.
    add({.section = kBridge,
         .name =
             "a sweep of the default grid through the bridge, default settings without the dwell, until the "
             "camera is sent back",
         .key = "bridge/sweep/total",
         .unit = Millis,
         .referenceName = "the sum of its moves' and snapshots' own times, each made again alone",
         .referenceKey = "bridge/sweep/ownMoves+bridge/sweep/ownSnapshots",
         .ratioAtMost = 1.3});

    // Each camera a kelomira-camera program streaming H.264 over RTSP, 640 x 360 at 15 a second.
    add({.section = kVideo,
         .name = "a frame's render in the camera until the live pane (video mode) has painted it, loopback: "
                 "median",
         .key = "video/latency/p50",
         .unit = Millis,
         .atMost = 150.0});
    add({.section = kVideo,
         .name = "the same: 99th percentile",
         .key = "video/latency/p99",
         .unit = Millis,
         .atMost = 300.0});
    // Which limit binds depends on the reference: with gst-launch-1.0 at 4 % the ratio allows 6 %,
    // while at 6 % it would allow 9 % and the 8 % ceiling takes over.
    add({.section = kVideo,
         .name =
             "CPU of kelomira-viewer playing one camera's stream for 20 s (Xvfb with xcb, 650 x 720 window)",
         .key = "video/cpu/oneStream",
         .unit = Percent,
         .referenceName = "gst-launch-1.0 decoding the same stream into a fakesink, same seconds",
         .referenceKey = "video/cpu/gstLaunch",
         .atMost = 8.0,
         .ratioAtMost = 1.5});
    // The sixteenfold value is looked up under a key of its own, not calculated from the row
    // above.
    add({.section = kVideo,
         .name = "CPU of the viewer playing 16 cameras' streams in a 4 x 4 grid (3840 x 2160) for 20 s",
         .key = "video/cpu/sixteenStreams",
         .unit = Percent,
         .referenceName = "16 times the one stream's",
         .referenceKey = "video/cpu/oneStreamTimesSixteen",
         .ratioAtMost = 1.3});
    return figures;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to the figures in it.
const std::vector<Figure>& AllFigures() {
    static const std::vector<Figure> figures = MakeFigures();
    return figures;
}

// Returns whatever was found along with the verdict, so the report can show a value even when its
// reference is missing and no verdict could be reached.
Evaluation Evaluate(const Figure& figure, const Measurements& measurements) {
    Evaluation evaluation;
    // Tested before any lookup: a figure with a pending reason stays pending even if the results
    // hold a value for it.
    if (figure.pendingReason != nullptr) {
        evaluation.verdict = Verdict::Pending;
        return evaluation;
    }
    if (const auto value = measurements.Find(figure.key))
        evaluation.value = FromMeasured(*value, figure.unit);
    if (figure.referenceKey != nullptr)
        if (const auto reference = measurements.Sum(figure.referenceKey))
            evaluation.reference = FromMeasured(*reference, figure.unit);
    // The failure count is kept raw, without the conversion to the figure's unit.
    if (figure.mustBeZeroKey != nullptr)
        evaluation.mustBeZero = measurements.Find(figure.mustBeZeroKey);
    // A reference is required only when a limit refers to it; otherwise it is extra information
    // and its absence does not matter.
    const bool needsReference = figure.ratioAtMost || figure.ratioAtLeast || figure.excessAtMost;
    // This return relies on the verdict a new Evaluation starts with. A missing failure count also
    // ends here, so a figure is never called met without knowing whether anything failed.
    if (!evaluation.value || (needsReference && !evaluation.reference) ||
        (figure.mustBeZeroKey != nullptr && !evaluation.mustBeZero))
        return evaluation;  // not measured
    // A figure gets an excess or a ratio, not both. The ratio is also worked out for figures that
    // do not limit it, so that the report can show it. A reference of zero or below gives no
    // ratio, which avoids dividing by zero.
    if (figure.excessAtMost && evaluation.reference)
        evaluation.excess = *evaluation.value - *evaluation.reference;
    else if (evaluation.reference && *evaluation.reference > 0)
        evaluation.ratio = *evaluation.value / *evaluation.reference;
    const double value = *evaluation.value;
    // An absent limit counts as kept, and a value exactly on its limit is met.
    bool met = (!figure.atMost || value <= *figure.atMost) && (!figure.atLeast || value >= *figure.atLeast);
    // An excess limit takes precedence: ratio limits on the same figure would not be checked.
    // Where a ratio is limited but could not be worked out because the reference was zero or
    // below, the figure is missed, not "not measured".
    if (figure.excessAtMost)
        met = met && evaluation.excess && *evaluation.excess <= *figure.excessAtMost;
    else if (needsReference)
        met = met && evaluation.ratio && (!figure.ratioAtMost || *evaluation.ratio <= *figure.ratioAtMost) &&
              (!figure.ratioAtLeast || *evaluation.ratio >= *figure.ratioAtLeast);
    // One failure is enough to miss, however good the value is.
    if (evaluation.mustBeZero)
        met = met && *evaluation.mustBeZero == 0;
    evaluation.verdict = met ? Verdict::Met : Verdict::Missed;
    return evaluation;
}

// Expects a value already in the figure's unit. Times keep about three digits: 9.5 gives "9.50",
// 42.37 gives "42.4" and 640.2 gives "640". Verdicts use the unrounded value, so a repaint of
// 50.04 µs is printed as "50.0 µs" and still misses a limit of 50.
std::string FormatValue(double value, FigureUnit unit) {
    char text[64];
    switch (unit) {
        case FigureUnit::Micros:
            std::snprintf(text, sizeof text,
                          value < 10    ? "%.2f µs"
                          : value < 100 ? "%.1f µs"
                                        : "%.0f µs",
                          value);
            break;
        case FigureUnit::Millis:
            std::snprintf(text, sizeof text,
                          value < 10    ? "%.2f ms"
                          : value < 100 ? "%.1f ms"
                                        : "%.0f ms",
                          value);
            break;
        case FigureUnit::PerSecond:
            std::snprintf(text, sizeof text, "%.0f /s", value);
            break;
        case FigureUnit::Percent:
            std::snprintf(text, sizeof text, "%.2f %% of one core", value);
            break;
        case FigureUnit::MiB:
            std::snprintf(text, sizeof text, "%.1f MiB", value);
            break;
    }
    return text;
}

// Names each limit the figure sets, the relative ones first. The compact repaint, with a ratio of
// 3.0 and a ceiling of 50.0, gives "at most 3x the reference, at most 50.0 µs". A limit added to
// Figure needs a line here as well as a test in Evaluate, or the report will not mention it.
std::string DescribeTarget(const Figure& figure) {
    std::string target;
    // The comma goes in front of every part but the first, so the checks below need not know which
    // of them comes first.
    auto append = [&target](const std::string& part) { target += (target.empty() ? "" : ", ") + part; };
    char text[64];
    if (figure.ratioAtMost) {
        // %g drops trailing zeros, so 3.0 reads "3x" while 1.5 stays "1.5x".
        std::snprintf(text, sizeof text, "at most %gx the reference", *figure.ratioAtMost);
        append(text);
    }
    if (figure.ratioAtLeast) {
        std::snprintf(text, sizeof text, "at least %gx the reference", *figure.ratioAtLeast);
        append(text);
    }
    if (figure.excessAtMost)
        append("at most " + FormatValue(*figure.excessAtMost, figure.unit) + " more than the reference");
    if (figure.atMost)
        append("at most " + FormatValue(*figure.atMost, figure.unit));
    if (figure.atLeast)
        append("at least " + FormatValue(*figure.atLeast, figure.unit));
    if (figure.mustBeZeroKey != nullptr)
        append("none failing");
    return target;
}
