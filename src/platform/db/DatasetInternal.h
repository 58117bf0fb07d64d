#pragma once
// What the pieces of Dataset share and nobody else needs: the sizes of the row batches and
// caches, and two small helpers for conditions and values.

#include <QString>
#include <QVariant>

#include <cstddef>

namespace db::datasetimpl {

constexpr int kBatch = 64;       // rows read ahead by a move
constexpr int kPageSize = 64;    // rows of one grid page
constexpr int kMaxPages = 64;
constexpr size_t kMaxBehind = 64;
constexpr size_t kMaxStatements = 48;
// A locate condition's prefix range compared exactly, for an index of the exact texts
// (beside the public locate options).
constexpr int kExactRange = 0x100;

inline QString andJoin(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return '(' + a + QStringLiteral(") AND (") + b + ')';
}

inline bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    return a == b;
}

} // namespace db::datasetimpl
