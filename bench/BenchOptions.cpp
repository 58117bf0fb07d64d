/*
 * Reads the shared benchmark command line against a usage text built from the options' current
 * values, sets the Qt platform, and fetches the shop from the generator's cache with each step
 * echoed. Two helpers serve the programs: pairs of private, writable shop copies run with and
 * without the program's own indexes, and repeatable search prefixes drawn from a linear
 * congruential sequence. Message boxes are answered by printing and counting them.
 */
#include "BenchOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

// The usage text, with the defaults that the options hold.
QString usageText(const char* program, const BenchOptions& defaults, const std::vector<CountOption>& counts,
                  bool takesRegenerate)
{
    // The synopsis grows as count options and --regenerate are appended, while each option also
    // adds a help line below it.
    QString synopsis = QStringLiteral("usage: %1 [--cache DIR] [--scale F] [--repeat N]").arg(QString::fromLatin1(program));
    QString lines;
    auto line = [&](const QString& option, const QString& help) {
        // A field width of -15 left-justifies the option in 15 characters, so help texts line up
        // in one column; a longer option pushes its help to the right.
        lines += QStringLiteral("  %1%2\n").arg(option, -15).arg(help);
    };
    line(QStringLiteral("--cache DIR"),
         QStringLiteral("where the generated shop file is kept (default $KV_BENCH_CACHE or <tmp>/kv-bench)"));
    line(QStringLiteral("--scale F"), QStringLiteral("size of the shop against twenty busy years (default 1)"));
    line(QStringLiteral("--repeat N"),
         QStringLiteral("runs of each measurement; the median and the minimum are printed (default %1)").arg(defaults.repeat));
    for (const CountOption& c : counts) {
        const QString option = QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(c.metavar));
        synopsis += QStringLiteral(" [%1]").arg(option);
        // The count's value is read here, before parsing writes to it, so the usage shows the
        // program's default.
        line(option, QStringLiteral("%1 (default %2)").arg(QString::fromLatin1(c.help)).arg(*c.value));
    }
    if (takesRegenerate) {
        synopsis += QStringLiteral(" [--regenerate]");
        line(QStringLiteral("--regenerate"), QStringLiteral("make the shop file anew even when the cache holds it"));
    }
    return synopsis + QLatin1Char('\n') + lines;
}

} // namespace

void parseOptions(const QStringList& args, const char* program, BenchOptions& options,
                  const std::vector<CountOption>& counts, bool takesRegenerate)
{
    // Built before any argument is read, so "--repeat 3 --help" still shows the program's default
    // repeat, not 3.
    const QString usage = usageText(program, options, counts, takesRegenerate);
    // Never returns, because std::exit(2) ends the process; a null problem (--help) prints only
    // the usage, also with status 2.
    auto fail = [&](const char* problem) {
        if (problem)
            std::fprintf(stderr, "%s: %s\n", program, problem);
        std::fprintf(stderr, "%s", qPrintable(usage));
        std::exit(2);
    };

    // Set before the loop so that --cache overrides it; any cache value the caller put in options
    // is discarded.
    options.cache = defaultCacheFolder();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Consumes the next argument by advancing i, so the loop resumes after it; an option in
        // last place fails with "needs a value".
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                fail(qPrintable(a + QStringLiteral(" needs a value")));
            return args[++i];
        };
        // A non-number and a number below least fail alike; for example, "--repeat 0" fails with
        // "at least 1".
        auto number = [&](int least) {
            bool ok = false;
            const int n = value().toInt(&ok);
            if (!ok || n < least)
                fail(qPrintable(a + QStringLiteral(" needs a whole number of at least %1").arg(least)));
            return n;
        };
        // The fixed options are tested first, so a count option sharing one of their names would
        // never be reached.
        const auto count = std::find_if(counts.begin(), counts.end(),
                                        [&](const CountOption& c) { return a == QLatin1String(c.name); });
        if (a == QLatin1String("--cache"))
            options.cache = value();
        else if (a == QLatin1String("--scale")) {
            bool ok = false;
            options.scale = value().toDouble(&ok);
            // !(scale > 0) rejects zero, negatives and NaN together, since any comparison with NaN
            // is false.
            if (!ok || !(options.scale > 0) || options.scale > 10)
                fail("--scale needs a number above 0 and at most 10");
        } else if (a == QLatin1String("--repeat"))
            options.repeat = number(1);
        else if (count != counts.end())
            *count->value = number(1);
        else if (takesRegenerate && a == QLatin1String("--regenerate"))
            options.regenerate = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            fail(nullptr);
        else
            fail(qPrintable(QStringLiteral("unknown argument ") + a));
    }
}

void useOffscreenUnlessSet()
{
    // An empty value counts as unset, so QT_QPA_PLATFORM set to nothing also gets offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ShopFile prepareShop(const char* program, const BenchOptions& options, const char* stepPrefix)
{
    std::printf("%s: shop generator version %d, scale %g, cache %s\n", program, kShopGeneratorVersion, options.scale,
                qPrintable(options.cache));
    // Flushed so this line comes before the generator's step lines even when stdout is a pipe.
    std::fflush(stdout);
    return shopDatabase(options.cache, options.scale, options.regenerate, [stepPrefix](const QString& step) {
        std::printf("%s%s\n", stepPrefix, qPrintable(step));
        std::fflush(stdout);
    });
}

bool withAndWithoutOwnIndexes(const ShopFile& shop, const QString& cache, const QString& name, const char* withoutTitle,
                              const std::function<void(const QString& fileName, bool ownIndexes)>& prepare,
                              const std::function<bool(const char* title, const PrivateCopy& copy)>& run)
{
    bool same = true;
    // The run with indexes always comes first; the result is ANDed after the call so the second
    // run happens even when the first fails.
    for (const bool ownIndexes : {true, false}) {
        // Each copy is destroyed at the end of its iteration, so its folder is gone before the
        // next copy is made.
        const PrivateCopy copy(shop, cache, ownIndexes ? name : name + QStringLiteral("-noindex"));
        prepare(copy.fileName, ownIndexes);
        same = run(ownIndexes ? "The file as the program makes it:" : withoutTitle, copy) && same;
    }
    return same;
}

std::vector<std::string> spreadPrefixes(const std::vector<std::string>& texts, int count, unsigned seed, int minLength,
                                        int maxLength)
{
    std::vector<std::string> out;
    if (texts.empty())
        return out;
    // The number of possible lengths; for example, 2 to 5 gives 4.
    const unsigned span = unsigned(maxLength - minLength + 1);
    unsigned state = seed;
    for (int i = 0; i < count; ++i) {
        // A linear congruential step; only bits from 16 up pick the length. With seed 0, state
        // becomes 12345, 12345 >> 16 is 0, so with span 4 the length is minLength.
        state = state * 1103515245u + 12345u;
        // i * size / count spreads the picks evenly: 10 texts and a count of 4 take texts 0, 2, 5
        // and 7; a count of 0 never enters the loop.
        const std::string& text = texts[size_t(i) * texts.size() / size_t(count)];
        // Clamped to the text: "ab" with a drawn length of 4 stays "ab".
        out.push_back(text.substr(0, std::min(text.size(), size_t(minLength + int((state >> 16) % span)))));
    }
    return out;
}

ui::Answer PrintingResponder::respond(const ui::Request& request)
{
    std::fprintf(stderr, "%s: message: %s\n", m_program, qPrintable(request.text));
    ++messages;
    // The default-constructed answer.
    return {};
}

PrivateCopy::PrivateCopy(const ShopFile& shop, const QString& cache, const QString& name)
{
    // For example, "totals-1234/" under the cache; the pid keeps concurrent runs apart, and the
    // trailing slash lets the file name be appended directly.
    folder = QDir(cache).filePath(QStringLiteral("%1-%2/").arg(name).arg(QCoreApplication::applicationPid()));
    // Clears what an earlier process with the same pid left, since QFile::copy does not overwrite.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make " + folder.toStdString());
    fileName = folder + QStringLiteral("Kestrovane43.abs");
    if (!QFile::copy(shop.fileName, fileName))
        throw std::runtime_error("cannot copy the shop file to " + fileName.toStdString());
    // Owner read and write, so the copy can be written even when the cached file is read-only; the
    // result is not checked.
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

PrivateCopy::~PrivateCopy() { QDir(folder).removeRecursively(); }

} // namespace bench
