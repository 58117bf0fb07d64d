#pragma once
// A shop database of twenty busy years, for the benchmarks. The file is made from the
// program's own schema (the same tables and indexes as an installed program folder), filled
// with raw SQLite in one transaction, and kept in a cache folder so that later runs reuse it.
//
// The data is fixed by a seed: two runs of the same generator version make the same rows.

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// Bump whenever the generated rows change: cached files of another version are made anew.
constexpr int kShopGeneratorVersion = 1;

// How much the shop holds. The defaults are twenty busy years.
struct ShopSize {
    int years = 20;             // ending on the last day of 2024
    int customers = 25000;
    int vehicles = 40000;       // every customer has one; the rest go to random customers
    int orders = 300000;        // service orders kept in Services
    int deletedOrders = 1000;   // archived in DeletedServices
    int newOrders = 25;         // the most recent orders, still open ("NEW")
    int groups = 120;           // named service groups
    int parts = 8000;           // the parts price list
    int suppliers = 150;
    int supplierBills = 15000;  // purchases in the supplier ledger (most are paid later)

    // The defaults times factor (each at least a few rows); 1.0 gives the defaults.
    static ShopSize scaled(double factor);
};

// A program folder holding a database file.
struct ShopFile {
    QString folder;          // with a trailing "/"; holds Kestrovane43.abs
    QString fileName;        // the database file
    bool generated = false;  // made by this call rather than taken from the cache
    double seconds = 0;      // time spent making it
};

using Progress = std::function<void(const QString&)>;

// The default cache folder: $KV_BENCH_CACHE, else "kv-bench" in the temporary folder.
QString defaultCacheFolder();

// The program folder under cacheFolder that holds a generated shop of that scale; made when
// the cache lacks it (or always, with regenerate). The folder's name carries the generator
// version, the scale and a fingerprint of the schema, and the file appears only once it is
// complete, so a cached file is always whole, of this version and of the current tables.
// Throws std::runtime_error on failure.
ShopFile shopDatabase(const QString& cacheFolder, double scale = 1.0, bool regenerate = false,
                      const Progress& progress = {});

// A program folder of this process under cacheFolder holding an empty database file made
// from the schema, made anew by each call; remove it with removeProgramFolder when done.
// Throws std::runtime_error on failure.
ShopFile emptyDatabase(const QString& cacheFolder);

// Removes a program folder and everything in it (for emptyDatabase's folders).
void removeProgramFolder(const ShopFile& file);

// Fills a new file with a shop of that size. The file must not exist. Throws
// std::runtime_error on failure (and leaves no file behind).
void generateShop(const QString& fileName, const ShopSize& size, const Progress& progress = {});

// The rows of every table of a database file, in the schema's order.
std::vector<std::pair<QString, long long>> tableRowCounts(const QString& fileName);

} // namespace bench
