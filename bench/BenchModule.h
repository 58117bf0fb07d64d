#pragma once
// The program's data module in a benchmark, made as the start-up makes it.

#include "data/DataModule1.h"

#include <memory>
#include <stdexcept>

namespace bench {

// The data module on the program folder set before it is made (its creation handler run:
// the database opened, every dataset in the start-up order); DataModule1 points at it while
// it lives. Throws when the module does not open the shop file.
class BenchModule {
public:
    BenchModule() : m_module(std::make_unique<TDataModule1>())
    {
        DataModule1 = m_module.get();
        bool opened = false;
        try {
            opened = m_module->DataModuleCreate();
        } catch (...) {
            DataModule1 = nullptr;
            throw;
        }
        if (!opened) {
            DataModule1 = nullptr;
            throw std::runtime_error("the data module did not open the database file");
        }
    }
    ~BenchModule() { reset(); }
    BenchModule(const BenchModule&) = delete;
    BenchModule& operator=(const BenchModule&) = delete;

    // Closes the module before the end of its scope.
    void reset()
    {
        if (m_module && DataModule1 == m_module.get())
            DataModule1 = nullptr;
        m_module.reset();
    }
    TDataModule1* operator->() const { return m_module.get(); }
    TDataModule1& operator*() const { return *m_module; }

private:
    std::unique_ptr<TDataModule1> m_module;
};

} // namespace bench
