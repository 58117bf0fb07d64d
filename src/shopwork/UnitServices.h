#pragma once
// The compact order window, for screens 800 pixels wide: the layout UnitServices.ui
// on the handlers of shopwork/ServiceOrderWindow.h.

#include "shopwork/ServiceOrderWindow.h"

#include <memory>

class Ui_TFormServices;

class TFormServices : public shopwork::ServiceOrderWindow {
    Q_OBJECT
public:
    explicit TFormServices(QWidget* parent = nullptr);
    ~TFormServices() override;

private:
    std::unique_ptr<Ui_TFormServices> m_ui;
};

extern TFormServices* FormServices;

namespace shopwork {
// Creates the one window (the start-up sequence calls this once).
TFormServices* createFormServices(QWidget* parent = nullptr);
} // namespace shopwork
