#include "data/RowExists.h"

#include "platform/db/Database.h"
#include "platform/db/Sqlite.h"

namespace records {

bool anyRow(db::Database& database, const QString& existsSql, const QVariant& key)
{
    if (!key.isValid() || key.isNull())
        return false;
    // Prepared once per open file: a press costs the search alone.
    db::Statement& st = database.preparedStatement(existsSql);
    bool any = false;
    try {
        st.bind(1, key);
        any = st.step() && st.columnInt64(0) != 0;
    } catch (...) {
        st.reset();
        throw;
    }
    st.reset();
    return any;
}

} // namespace records
