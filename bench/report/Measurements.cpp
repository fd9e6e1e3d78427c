/*
 * Turns result files into one flat map from key to number and answers look-ups in it. Load tells
 * two layouts apart by their top-level member: "figures", with one unit for the whole file, or
 * Google Benchmark's "benchmarks", where each run names its own time unit. Several files can be
 * loaded into one object: a figure or a median replaces an equal key, while a plain run leaves the
 * value already there.
 */
#include "Measurements.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using nlohmann::json;

// The factor that turns a time in unit into microseconds: 250 ns become 250 * 1e-3 = 0.25. A unit
// not listed here counts as microseconds.
double MicrosPer(const std::string& unit) {
    if (unit == "ns")
        return 1e-3;
    if (unit == "ms")
        return 1e3;
    if (unit == "s")
        return 1e6;
    return 1;  // "us"
}

// Members of a run that are not counters.
bool IsRunField(const std::string& name) {
    // A numeric member that is not in this list is stored as a counter of its run, so a new
    // bookkeeping field of the JSON format has to be added here.
    static const char* const kFields[] = {"name",
                                          "family_index",
                                          "per_family_instance_index",
                                          "run_name",
                                          "run_type",
                                          "repetitions",
                                          "repetition_index",
                                          "threads",
                                          "aggregate_name",
                                          "aggregate_unit",
                                          "iterations",
                                          "real_time",
                                          "cpu_time",
                                          "time_unit",
                                          "error_occurred",
                                          "error_message"};
    for (const char* field : kFields)
        if (name == field)
            return true;
    return false;
}

}  // namespace

bool Measurements::Load(const std::string& path, std::string* error) {
    std::ifstream file(path);
    // A file that does not open gives an empty text, which the parser rejects, so that failure is
    // reported as a parse error below.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Google Benchmark writes the spread of a counter that is always 0 as NaN, which JSON cannot spell.
    for (const std::string nan : {": NaN", ": -NaN"})
        for (auto at = text.find(nan); at != std::string::npos; at = text.find(nan, at))
            text.replace(at, nan.size(), ": null");
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& failure) {
        *error = path + ": " + failure.what();
        return false;
    }
    if (document.contains("figures")) {
        const double scale = MicrosPer(document.value("unit", "us"));
        // With the unit "ms" a figure of 12 is stored as 12000. Entries that are not numbers get
        // no key, so Find reports them as missing.
        for (const auto& [name, value] : document["figures"].items())
            if (value.is_number())
                values_[name] = value.get<double>() * scale;
        return true;
    }
    if (!document.contains("benchmarks") || !document["benchmarks"].is_array()) {
        *error = path + ": neither figures nor benchmarks";
        return false;
    }
    for (const json& run : document["benchmarks"]) {
        const bool median =
            run.value("run_type", "") == "aggregate" && run.value("aggregate_name", "") == "median";
        // run_name lacks the "_median" suffix that name carries on an aggregate, so the
        // repetitions and their median share one key.
        const std::string name = run.value("run_name", run.value("name", ""));
        // The median of the repetitions, which comes after them, or else the one run there was.
        if ((!median && run.value("run_type", "") != "iteration") || run.value("error_occurred", false) ||
            (!median && values_.count(name) != 0))
            continue;
        // For repetitions of 5, 7 and 6 us the first stores 5, the next two are skipped and the
        // median row then overwrites it with 6.
        values_[name] = run.value("real_time", 0.0) * MicrosPer(run.value("time_unit", "us"));
        for (const auto& [counter, value] : run.items())
            if (!IsRunField(counter) && value.is_number())
                values_[name + ":" + counter] = value.get<double>();
    }
    return true;
}

// An empty result keeps a missing key apart from a measured 0.
std::optional<double> Measurements::Find(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

// With a = 3 and b = 4.5, "a+b" gives 7.5. A string without keys gives 0, not an empty result.
std::optional<double> Measurements::Sum(const std::string& keys) const {
    double sum = 0;
    std::stringstream list(keys);
    std::string key;
    while (std::getline(list, key, '+')) {
        const std::optional<double> value = Find(key);
        if (!value)
            return std::nullopt;
        sum += *value;
    }
    return sum;
}
