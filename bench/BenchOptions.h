#pragma once
// What the benchmark programs share around their figures: the options every one of them
// takes, the start on the cached shop file, and message boxes that never block a run.

#include "ShopGenerator.h"

#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The options of every benchmark.
struct BenchOptions {
    QString cache;            // --cache DIR
    double scale = 1.0;       // --scale F
    int repeat = 9;           // --repeat N
    bool regenerate = false;  // --regenerate, for the programs that take it
};

// A program's own option: a whole number of at least 1 ("--moves M").
struct CountOption {
    const char* name;     // "--moves"
    const char* metavar;  // "M"
    const char* help;     // "customer cursor moves per run"; the usage adds the default
    int* value;           // holds the default; receives the number given
};

// Reads the command line into options: --cache (default defaultCacheFolder()), --scale,
// --repeat (options.repeat holds the program's default), the program's count options, then
// --regenerate where the program takes it, and --help. A bad command line prints
// "<program>: <problem>" and the usage on stderr and ends the process with status 2.
void parseOptions(const QStringList& args, const char* program, BenchOptions& options,
                  const std::vector<CountOption>& counts = {}, bool takesRegenerate = true);

// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (before the application
// object is made): a benchmark needs no display.
void useOffscreenUnlessSet();

// Prints "<program>: shop generator version V, scale S, cache C" and returns the shop of the
// options' scale from the cache, made when the cache lacks it (or always, with regenerate);
// each step of making it is printed on a line of its own after stepPrefix.
// Throws std::runtime_error on failure.
ShopFile prepareShop(const char* program, const BenchOptions& options, const char* stepPrefix = "  generating: ");

// A private program folder under the cache holding a copy of the shop file, for a benchmark
// that writes to the file (the cache stays as generated); removed with the object. The
// folder is named after the benchmark and the process ("totals-1234/").
// Throws std::runtime_error on failure.
struct PrivateCopy {
    QString folder;    // with a trailing "/"
    QString fileName;  // the copy of the database file in it
    PrivateCopy(const ShopFile& shop, const QString& cache, const QString& name);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;
};

// Runs a benchmark's figures on two private copies of the shop, each made by
// prepare(fileName, ownIndexes): the file as the program makes it (with its own indexes), then
// one without them, titled withoutTitle; run(title, copy) prints the title and the figures.
// The copies are named name and name + "-noindex". True when both runs hold.
bool withAndWithoutOwnIndexes(const ShopFile& shop, const QString& cache, const QString& name, const char* withoutTitle,
                              const std::function<void(const QString& fileName, bool ownIndexes)>& prepare,
                              const std::function<bool(const char* title, const PrivateCopy& copy)>& run);

// count prefixes of texts spread evenly over them, as a search bar's user types them: each of
// minLength to maxLength bytes (the whole text when it is shorter), the lengths drawn from a
// fixed seed so that every run types the same ones. None when there are no texts.
std::vector<std::string> spreadPrefixes(const std::vector<std::string>& texts, int count, unsigned seed, int minLength,
                                        int maxLength);

// Message boxes never block a benchmark: each is printed ("<program>: message: <text>"),
// counted and answered with the default answer.
class PrintingResponder : public ui::Responder {
public:
    explicit PrintingResponder(const char* program) : m_program(program) {}
    ui::Answer respond(const ui::Request& request) override;
    int messages = 0;

private:
    const char* m_program;
};

} // namespace bench
