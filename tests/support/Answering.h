#pragma once
// Answers each box through a function, so that a test can act while a question is open (the
// other copy releases its lock before the user answers Yes). Installed for its lifetime.

#include "platform/ui/Dialogs.h"

#include <QList>
#include <functional>

namespace testsupport {

class Answering : public ui::Responder {
public:
    explicit Answering(std::function<int(const ui::Request&)> fn) : m_fn(std::move(fn)), m_saved(ui::responder())
    {
        ui::setResponder(this);
    }
    ~Answering() override { ui::setResponder(m_saved); }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;

    ui::Answer respond(const ui::Request& r) override
    {
        asked << r;
        ui::Answer a;
        a.button = m_fn(r);
        return a;
    }
    QList<ui::Request> asked;

private:
    std::function<int(const ui::Request&)> m_fn;
    ui::Responder* m_saved;
};

} // namespace testsupport
