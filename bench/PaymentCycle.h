#pragma once
// The payment cycle that the account benchmarks time on both sides: a payment saved with its
// cash-book mirror, saved again after an edit, then erased (the file keeps its size).

#include "BenchTiming.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/DBNavigator.h"

#include <cstdio>
#include <vector>

namespace bench {

// Seconds of each step, summed over the cycles of a run.
struct CycleSeconds {
    double add = 0, edit = 0, erase = 0;
};

// The runs' seconds of each step per cycle; their medians are the figures.
struct CycleRuns {
    std::vector<double> add, edit, erase;
    void push(const CycleSeconds& run, int cycles)
    {
        add.push_back(run.add / cycles);
        edit.push_back(run.edit / cycles);
        erase.push_back(run.erase / cycles);
    }
};

// One cycle of an account window, each step timed into s: Insert, fillNew(), Post; Edit,
// fillEdit(), Post; Erase answered Yes. False, with the messages shown printed on stderr,
// when the payment was not saved and erased.
template <typename Form, typename FillNew, typename FillEdit>
bool timeWindowCycle(Form* form, ui::ScriptedResponder& script, db::Dataset* payments, const char* program,
                     FillNew fillNew, FillEdit fillEdit, CycleSeconds& s)
{
    script.clear();
    s.add += timed([&] {
        form->DBNavigator1->btnClick(nbInsert);
        fillNew();
        form->DBNavigator2->btnClick(nbPost);
    });
    s.edit += timed([&] {
        form->DBNavigator1->btnClick(nbEdit);
        fillEdit();
        form->DBNavigator2->btnClick(nbPost);
    });
    script.answer(ui::Yes);
    s.erase += timed([&] { form->DBNavigator1->btnClick(nbDelete); });
    if (payments->state() != db::DataSetState::Browse || script.requests().size() != 1) {
        std::fprintf(stderr, "%s: a payment was not saved and erased (%s)\n", program,
                     qPrintable(script.texts().join(QStringLiteral(" | "))));
        return false;
    }
    return true;
}

// One run of the raw side: cycles times raw.add(owner) (which returns the new payment's key),
// raw.edit(key) and raw.erase(key), each step timed on its own.
template <typename Raw>
CycleSeconds timeRawCycles(Raw& raw, long long owner, int cycles)
{
    CycleSeconds s;
    for (int i = 0; i < cycles; ++i) {
        long long key = 0;
        s.add += timed([&] { key = raw.add(owner); });
        s.edit += timed([&] { raw.edit(key); });
        s.erase += timed([&] { raw.erase(key); });
    }
    return s;
}

// The three figures of the cycle, the window against the raw statements.
inline void printCycleFigures(const CycleRuns& window, const CycleRuns& raw)
{
    printRuns("Saving a new payment with its mirror:", "window", window.add, "raw", raw.add);
    printRuns("Saving it after an edit:", "window", window.edit, "raw", raw.edit);
    printRuns("Erasing it:", "window", window.erase, "raw", raw.erase);
}

} // namespace bench
