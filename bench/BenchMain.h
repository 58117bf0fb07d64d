#pragma once
// The frame of a benchmark's main(), which every program on the generated shop shares.

#include "BenchOptions.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace bench {

// A benchmark program: its name in messages, whether it takes --regenerate, and what comes
// before each step of making the shop when the cache lacks it.
struct BenchProgram {
    const char* name;
    bool takesRegenerate = true;
    const char* stepPrefix = "  generating: ";
};

// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, the application, the command
// line read into options (parseOptions, with the program's count options), then the shop of
// the options' scale (prepareShop) handed to body, whose result is the exit status. An
// exception that leaves the shop's making or the body is printed as "<program>: <what>" and
// ends the run with status 1.
inline int benchMain(int argc, char** argv, const BenchProgram& program, BenchOptions& options,
                     const std::vector<CountOption>& counts, const std::function<int(const ShopFile&)>& body)
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    parseOptions(app.arguments(), program.name, options, counts, program.takesRegenerate);
    try {
        const ShopFile shop = prepareShop(program.name, options, program.stepPrefix);
        return body(shop);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.name, e.what());
        return 1;
    }
}

} // namespace bench
