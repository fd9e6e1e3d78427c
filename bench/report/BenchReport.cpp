// Writes the performance report from the results of one run of the benchmark programs: every figure with
// its reference, ratio, target and verdict, and the machine it ran on. Exits 1 when a measured figure misses
// its target or was not measured, 2 on bad input; figures still pending do not fail the run.
//
// kelomira_bench_report --template FILE --out FILE [--cpus LIST] [--driver-cpus LIST] [--load-before TEXT]
// RESULT.json...
#include "Figures.h"
#include "MachineInfo.h"
#include "Measurements.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The CPU lists and loadBefore are only quoted in the report; this program pins nothing itself,
// and the load from before the run has to be handed in because it can no longer be read by then.
struct Options {
    std::string templatePath;
    std::string out;
    std::string cpus;
    std::string loadBefore;
    std::string driverCpus;  // the desk driver's, when not those of the programs
    std::vector<std::string> results;
};

// missed also counts figures that were not measured, since FiguresTables sends both verdicts to
// that counter, and main takes its exit code from it.
struct Tally {
    int met = 0;
    int missed = 0;
    int pending = 0;
};

// Bold marks the two verdicts that make the run exit 1. The switch has no default, so a compiler
// can warn when a Verdict is added without a text here.
const char* VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Met:
            return "met";
        case Verdict::Missed:
            return "**missed**";
        case Verdict::NotMeasured:
            return "**not measured**";
        case Verdict::Pending:
            return "pending";
    }
    return "";
}

// A figure limited by its distance from the reference shows a signed difference in its own unit,
// such as "+0.40 % of one core"; a negative one already brings its minus sign. Other figures show
// a quotient: 3.456 becomes "3.46x" and 123.4 becomes "123x". The dash stands for a figure with
// neither.
std::string Ratio(const Evaluation& evaluation, const Figure& figure) {
    if (evaluation.excess)
        return (*evaluation.excess >= 0 ? "+" : "") + FormatValue(*evaluation.excess, figure.unit);
    if (!evaluation.ratio)
        return "–";
    char text[32];
    std::snprintf(text, sizeof text, *evaluation.ratio < 10 ? "%.2fx" : "%.0fx", *evaluation.ratio);
    return text;
}

// Builds the Markdown tables and fills the tally in the same pass. A new table starts whenever the
// section differs from the previous figure's, so figures of one section must stand together in
// AllFigures, or its heading appears twice.
std::string FiguresTables(const Measurements& measurements, Tally& tally) {
    std::ostringstream out;
    std::string section;
    for (const Figure& figure : AllFigures()) {
        if (section != figure.section) {
            section = figure.section;
            out << "\n### " << section << "\n\n"
                << "| Figure | Measured | Reference | Reference measured | Ratio | Target | Result |\n"
                << "|---|---|---|---|---|---|---|\n";
        }
        const Evaluation evaluation = Evaluate(figure, measurements);
        std::string measured = evaluation.value ? FormatValue(*evaluation.value, figure.unit) : "–";
        if (evaluation.mustBeZero)
            measured += ", " + std::to_string(static_cast<long long>(*evaluation.mustBeZero)) + " failed";
        // Evaluate looks nothing up for a pending figure, so the reason replaces only a dash.
        if (evaluation.verdict == Verdict::Pending)
            measured = std::string("pending: ") + figure.pendingReason;
        out << "| " << figure.name << " | " << measured << " | "
            << (figure.referenceName != nullptr ? figure.referenceName : "–") << " | "
            << (evaluation.reference ? FormatValue(*evaluation.reference, figure.unit) : "–") << " | "
            << Ratio(evaluation, figure) << " | " << DescribeTarget(figure) << " | "
            << VerdictText(evaluation.verdict) << " |\n";
        switch (evaluation.verdict) {
            case Verdict::Met:
                ++tally.met;
                break;
            case Verdict::Pending:
                ++tally.pending;
                break;
            // Covers Missed and NotMeasured alike; for the latter the message on stderr shows a
            // dash, possibly followed by the failure count.
            default:
                ++tally.missed;
                std::cerr << "missed: " << figure.name << " (" << measured << "; " << DescribeTarget(figure)
                          << ")\n";
                break;
        }
    }
    return out.str();
}

// The machine is read while the report is being written, after the benchmark programs have
// finished, which is why its load average is given as the one after the run.
std::string MachineText(const Options& options) {
    const MachineInfo machine = ReadMachineInfo();
    std::ostringstream out;
    out << "- CPU: " << machine.cpuModel << ", " << machine.cores << " cores online\n";
    out << "- Programs pinned to CPUs " << (options.cpus.empty() ? "(none: not pinned)" : options.cpus)
        << " (`taskset -c " << options.cpus << "`)\n";
    if (!options.driverCpus.empty() && options.driverCpus != options.cpus)
        out << "- The desk and video drivers and their X servers on CPUs " << options.driverCpus
            << ", the viewer, its cameras and gst-launch-1.0 on the programs' CPUs\n";
    out << "- Load average (1 / 5 / 15 min): " << (options.loadBefore.empty() ? "?" : options.loadBefore)
        << " before the run, " << machine.loadAverage << " after it\n";
    return out.str();
}

// Fills in the first occurrence only, so a template can use each placeholder once. A template
// without the placeholder is left as it is, with no error.
void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::string* target = argument == "--template"      ? &options.templatePath
                              : argument == "--out"         ? &options.out
                              : argument == "--cpus"        ? &options.cpus
                              : argument == "--load-before" ? &options.loadBefore
                              : argument == "--driver-cpus" ? &options.driverCpus
                                                            : nullptr;
        // Whatever is not a known option counts as a result file, including a misspelt option. A
        // known option takes the next argument whatever it looks like, so "--cpus --out x" sets
        // cpus to "--out" and leaves "x" as a result file. An option given twice keeps its last
        // value.
        if (target == nullptr) {
            options.results.push_back(argument);
        } else if (i + 1 < argc) {
            *target = argv[++i];
        } else {
            return false;
        }
    }
    return !options.templatePath.empty() && !options.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::cerr
            << "usage: kelomira_bench_report --template FILE --out FILE [--cpus LIST] [--driver-cpus LIST] "
               "[--load-before TEXT] "
               "RESULT.json...\n";
        return 2;
    }
    Measurements measurements;
    for (const std::string& path : options.results) {
        std::string error;
        // All files go into the same Measurements before any figure is evaluated, so a figure and
        // its reference may come from different files. The first file that fails ends the run
        // before the report is opened for writing.
        if (!measurements.Load(path, &error)) {
            std::cerr << error << '\n';
            return 2;
        }
    }
    std::ifstream templateFile(options.templatePath);
    if (!templateFile) {
        std::cerr << options.templatePath << ": cannot be read\n";
        return 2;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string report((std::istreambuf_iterator<char>(templateFile)), std::istreambuf_iterator<char>());

    Tally tally;
    // Has to run before the summary is put together, because it is what fills the tally.
    const std::string tables = FiguresTables(measurements, tally);
    std::ostringstream summary;
    summary << tally.met << " figures met their targets, " << tally.missed << " missed";
    if (tally.pending > 0)
        summary << ", " << tally.pending << " pending";
    summary << ".";
    Replace(report, "@MACHINE@", MachineText(options));
    Replace(report, "@SUMMARY@", summary.str());
    Replace(report, "@FIGURES@", tables);
    std::ofstream(options.out) << report;
    std::cout << summary.str() << '\n';
    // Pending figures are left out of this test, so a run with 40 met and 3 pending exits 0.
    return tally.missed == 0 ? 0 : 1;
}
