/*
 * Builds the compact order window: the generated layout is set up first, then bindControls ties
 * its controls to ServiceOrderWindow's handlers.
 */
#include "shopwork/UnitServices.h"

#include "ui_UnitServices.h"

TFormServices* FormServices = nullptr;

TFormServices::TFormServices(QWidget* parent)
    : ServiceOrderWindow(shopwork::OrderLayout::Compact, parent), m_ui(std::make_unique<Ui_TFormServices>())
{
    m_ui->setupUi(this);
    bindControls();
}

TFormServices::~TFormServices()
{
    if (FormServices == this)
        FormServices = nullptr;
}

namespace shopwork {

TFormServices* createFormServices(QWidget* parent)
{
    // Each call makes a new window and points FormServices at it.
    FormServices = new TFormServices(parent);
    return FormServices;
}

} // namespace shopwork
