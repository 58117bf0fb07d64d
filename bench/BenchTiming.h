#pragma once
// Timing helpers shared by the benchmark programs: a monotonic clock, the median of repeated
// runs, and the one-line form in which every figure is printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds that fn takes.
template <typename Fn>
double timed(Fn&& fn)
{
    const auto start = Clock::now();
    fn();
    return secondsSince(start);
}

// Seconds per call of fn, called times over in one timed stretch.
template <typename Fn>
double timedPerCall(int times, Fn&& fn)
{
    return timed([&] {
        for (int i = 0; i < times; ++i)
            fn();
    }) / std::max(1, times);
}

// Seconds per key of fn(key), called for every key in one timed stretch.
template <typename Keys, typename Fn>
double timedPerKey(const Keys& keys, Fn&& fn)
{
    return timed([&] {
        for (const auto& key : keys)
            fn(key);
    }) / double(std::max<size_t>(1, keys.size()));
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A duration in the unit that reads best ("812 us", "41.2 ms", "3.05 s").
inline const char* formatDuration(double seconds, char* buf, size_t size)
{
    if (seconds < 1e-3)
        std::snprintf(buf, size, "%.1f us", seconds * 1e6);
    else if (seconds < 1.0)
        std::snprintf(buf, size, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(buf, size, "%.2f s", seconds);
    return buf;
}

// One figure, one line: what was measured, the two times, and their ratio.
inline void printFigure(const char* what, const char* oursLabel, double ours, const char* baseLabel, double base)
{
    char a[32], b[32];
    std::printf("%-44s %s %s, %s %s, ratio %.2f\n", what, oursLabel, formatDuration(ours, a, sizeof a), baseLabel,
                formatDuration(base, b, sizeof b), base > 0 ? ours / base : 0.0);
    std::fflush(stdout);
}

inline double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// One figure of repeated runs: the medians and their ratio, then the fastest runs of each side
// and theirs.
inline void printRuns(const char* what, const char* oursLabel, const std::vector<double>& ours, const char* baseLabel,
                      const std::vector<double>& base)
{
    char a[32], b[32], c[32], d[32];
    const double mo = median(ours), mb = median(base), lo = minimum(ours), lb = minimum(base);
    std::printf("%-44s %s %s, %s %s, ratio %.2f; minimum %s, %s, ratio %.2f\n", what, oursLabel,
                formatDuration(mo, a, sizeof a), baseLabel, formatDuration(mb, b, sizeof b), mb > 0 ? mo / mb : 0.0,
                formatDuration(lo, c, sizeof c), formatDuration(lb, d, sizeof d), lb > 0 ? lo / lb : 0.0);
    std::fflush(stdout);
}

} // namespace bench
