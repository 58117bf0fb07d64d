#pragma once
// The wide order window, for screens at least 1024 pixels wide: the layout UnitServicesWideScreen.ui
// on the handlers of shopwork/ServiceOrderWindow.h.

#include "shopwork/ServiceOrderWindow.h"

#include <memory>

class Ui_TFormServicesWideScreen;

class TFormServicesWideScreen : public shopwork::ServiceOrderWindow {
    Q_OBJECT
public:
    explicit TFormServicesWideScreen(QWidget* parent = nullptr);
    ~TFormServicesWideScreen() override;

private:
    std::unique_ptr<Ui_TFormServicesWideScreen> m_ui;
};

extern TFormServicesWideScreen* FormServicesWideScreen;

namespace shopwork {
// Creates the one window (the start-up sequence calls this once).
TFormServicesWideScreen* createFormServicesWideScreen(QWidget* parent = nullptr);
} // namespace shopwork
