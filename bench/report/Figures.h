#pragma once

#include "Measurements.h"

#include <optional>
#include <string>
#include <vector>

enum class FigureUnit { Micros, Millis, PerSecond, Percent, MiB };

// One row of the report: what is measured, what it is held against and its target. Limits are in the
// figure's unit; ratios are the figure over its reference, an excess is the figure less its reference.
struct Figure {
    const char* section;
    const char* name;
    const char* key = "";  // the measurement; empty for a pending figure
    FigureUnit unit = FigureUnit::Micros;
    const char* referenceName = nullptr;
    const char* referenceKey = nullptr;  // keys joined with '+' are summed
    std::optional<double> atMost = std::nullopt;
    std::optional<double> atLeast = std::nullopt;
    std::optional<double> ratioAtMost = std::nullopt;
    std::optional<double> ratioAtLeast = std::nullopt;
    std::optional<double> excessAtMost = std::nullopt;  // the figure less its reference
    const char* mustBeZeroKey = nullptr;                // a count that must be 0, such as failed requests
    const char* pendingReason = nullptr;                // set: not measured yet, and why
};

// Every figure of the performance suite, in the order of the report.
const std::vector<Figure>& AllFigures();

enum class Verdict { Met, Missed, NotMeasured, Pending };

struct Evaluation {
    Verdict verdict = Verdict::NotMeasured;
    std::optional<double> value;      // in the figure's unit
    std::optional<double> reference;  // in the figure's unit
    std::optional<double> ratio;
    std::optional<double> excess;
    std::optional<double> mustBeZero;
};

Evaluation Evaluate(const Figure& figure, const Measurements& measurements);
std::string FormatValue(double value, FigureUnit unit);
std::string DescribeTarget(const Figure& figure);
