/*
 * Builds the wide order window the same way as the compact one, from its own layout, and adds an
 * invoice printout owned by the window.
 */
#include "shopwork/UnitServicesWideScreen.h"

#include "shopwork/InvoicePrintout.h"
#include "ui_UnitServicesWideScreen.h"

TFormServicesWideScreen* FormServicesWideScreen = nullptr;

TFormServicesWideScreen::TFormServicesWideScreen(QWidget* parent)
    : ServiceOrderWindow(shopwork::OrderLayout::Wide, parent), m_ui(std::make_unique<Ui_TFormServicesWideScreen>())
{
    m_ui->setupUi(this);
    bindControls();
    // The invoice of the order on display ("Invoice" hands it this window's name).
    new shopwork::InvoicePrintout(this);
}

TFormServicesWideScreen::~TFormServicesWideScreen()
{
    if (FormServicesWideScreen == this)
        FormServicesWideScreen = nullptr;
}

namespace shopwork {

TFormServicesWideScreen* createFormServicesWideScreen(QWidget* parent)
{
    // Each call makes a new window and points FormServicesWideScreen at the latest one; a
    // destroyed window clears the pointer only if it still points at that window.
    FormServicesWideScreen = new TFormServicesWideScreen(parent);
    return FormServicesWideScreen;
}

} // namespace shopwork
