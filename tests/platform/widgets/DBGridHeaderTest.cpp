// The grid's column header measures its titles when they, the columns, the font or the style
// change, not whenever the rows change.

#include "platform/widgets/DBGrid.h"
#include "platform/widgets/PeopleFixture.h"

#include <QHeaderView>
#include <QProxyStyle>

namespace {

// Counts the header sections measured through it.
class CountingStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_HeaderSection)
            ++measured;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable int measured = 0;
};

class DBGridHeaderTest : public peoplefixture::PeopleGridFixture {
protected:
    void SetUp() override
    {
        PeopleGridFixture::SetUp();
        grid->horizontalHeader()->setStyle(&style);
        settle();
    }
    void TearDown() override
    {
        grid->horizontalHeader()->setStyle(nullptr);
        PeopleGridFixture::TearDown();
    }
    // The grid laid out as a paint would find it.
    void settle()
    {
        QApplication::processEvents();
        grid->visualRect(grid->model()->index(0, 0));
    }
    int headerHeight() const { return grid->horizontalHeader()->sizeHint().height(); }

    CountingStyle style;
};

TEST_F(DBGridHeaderTest, RowsComingAndGoingMeasureNoTitle)
{
    const int height = headerHeight();
    style.measured = 0;
    // No rows, then all of them again, then one more.
    people.setFilter("NAME = 'NOBODY'");
    people.setFiltered(true);
    settle();
    ASSERT_EQ(grid->rowCount(), 0);
    people.setFiltered(false);
    settle();
    ASSERT_EQ(grid->rowCount(), 4);
    people.append();
    people.fieldByName("NAME")->setAsString("EVE");
    people.post();
    settle();
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(style.measured, 0);
    EXPECT_EQ(headerHeight(), height);
}

TEST_F(DBGridHeaderTest, TheHeaderFollowsItsFontAndItsTitles)
{
    const int height = headerHeight();
    QFont big = grid->horizontalHeader()->font();
    big.setPointSize(big.pointSize() * 3);
    grid->horizontalHeader()->setFont(big);
    settle();
    EXPECT_GT(headerHeight(), height);
    // Titles of two lines: taller again.
    const int oneLine = headerHeight();
    grid->setColumns({{QStringLiteral("NAME"), QStringLiteral("Name\nof the person")}});
    settle();
    EXPECT_GT(headerHeight(), oneLine);
    EXPECT_EQ(grid->horizontalHeader()->height(), headerHeight());
}

} // namespace
