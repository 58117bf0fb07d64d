/*
 * Builds and tracks the two AccountTab objects of an account window. addTab picks sheet 1's or
 * sheet 2's controls, wires a tab to them and stores it in that sheet's slot. finishSetup ends the
 * set-up and registers the window under its global name. The pending, date and close checks loop
 * over both slots. The slots start empty, so these loops skip any sheet whose tab was never added.
 */
#include "shopwork/AccountWindow.h"

#include "data/WindowRegistry.h"

#include <QTabWidget>

namespace shopwork {

AccountWindow::AccountWindow(QWidget* parent, const QString& globalName, const QString& caption)
    : RecordWindow(parent), m_globalName(globalName), m_caption(caption)
{
    setObjectName(globalName);
}

AccountWindow::~AccountWindow()
{
    // Unregisters only when the registry still maps the name to this window, so another window
    // registered later under the same name keeps its entry.
    if (FindWindow(m_globalName) == this)
        UnregisterWindow(m_globalName);
}

AccountTab* AccountWindow::addTab(int sheet, const Sheet& own, const DateAmountMessages& messages)
{
    // Any sheet number other than 1 selects sheet 2's controls and slot: addTab(0, …) and
    // addTab(3, …) both build sheet 2's tab.
    const bool first = sheet == 1;
    DBGrid* grid = first ? DBGrid1 : DBGrid2;
    auto* tab = new AccountTab(this,
                               {own.source, first ? DBNavigator1 : DBNavigator3, first ? DBNavigator2 : DBNavigator4,
                                grid, first ? EditTRANSACTION_DATE1 : EditTRANSACTION_DATE2, own.dateOrder,
                                m_dateFields[first ? 0 : 1], own.text, first ? EditTOTAL_VALUE1 : EditTOTAL_VALUE2,
                                own.locked},
                               own.textField);
    tab->setMessages(messages);
    tab->messageCaption = m_caption;
    tab->emptyListMessage = own.emptyListMessage;
    tab->eraseQuestion = own.eraseQuestion;
    grid->setColumns({{QStringLiteral("TRANSACTION_DATE"), QStringLiteral("DATE"), 90, true},
                      own.textColumn,
                      {QStringLiteral("TOTAL_VALUE"), QStringLiteral("TOTAL"), 90, true}});
    // This slot is what tabPending, showDates and mayClose read.
    m_tabs[first ? 0 : 1] = tab;
    return tab;
}

void AccountWindow::finishSetup(const QString& title)
{
    setupRecord(nullptr, nullptr, nullptr);
    setWindowTitle(title);
    PageControl1->setCurrentWidget(TabSheet2);
    // Registration comes last, so lookups by the global name find the window only once its set-up
    // has finished.
    RegisterWindow(m_globalName, this);
}

bool AccountWindow::tabPending() const
{
    for (const AccountTab* tab : m_tabs)
        if (tab && tab->pending())
            return true;
    return false;
}

void AccountWindow::showDates()
{
    for (AccountTab* tab : m_tabs)
        if (tab)
            tab->showDate();
}

bool AccountWindow::mayClose() { return mayCloseTabs({m_tabs[0], m_tabs[1]}, m_caption); }

} // namespace shopwork
