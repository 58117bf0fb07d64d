#pragma once
// The sheets of the main window's page control that hold the docked search bars: each
// sheet has a panel, and a bar lives in that panel as a borderless child window.

#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QTabWidget;
class TChildForm;

// A sheet of the page control. It owns its panel and the bar shown in it: both go with it.
class TFormSheet : public QWidget {
    Q_OBJECT
public:
    explicit TFormSheet(QWidget* owner = nullptr);

    QFrame* Panel = nullptr;
    TChildForm* Form = nullptr;
    // Kept for the next time its view opens: closing the sheet takes it out of the page
    // control rather than freeing it.
    bool Kept = false;

    // Makes a sheet, puts it into the page control, named "Sheet%d" after the sheet counter,
    // with the caption as its tab text when one is given.
    static TFormSheet* CreateFormSheet(QTabWidget* pc, const QString& caption);
};

// Makes the sheet's panel, "SheetPanel%d" with the number, without bevel, filling the sheet.
void CreateSheetPanel(TFormSheet* sheet, int number);

// The base of the search bars: a window without border that becomes a child of the panel of
// the sheet being built and fills it.
class TChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TChildForm(QWidget* owner = nullptr);

    // The "class" of a bar: makes one with the sheet as owner.
    using ChildFormClass = TChildForm* (*)(QWidget* owner);

    // Adds a sheet with the caption to the page control and builds a bar of that class in
    // it; the sheet becomes the active page. Returns the bar, or nullptr (no message) when a
    // step failed; a sheet made before the failure stays in the page control.
    static TChildForm* AddChildSheet(ChildFormClass cls, QTabWidget* pc, const QString& caption);

    template <class T>
    static T* AddChildSheet(QTabWidget* pc, const QString& caption)
    {
        return static_cast<T*>(AddChildSheet([](QWidget* owner) -> TChildForm* { return new T(owner); }, pc, caption));
    }

    // Puts the kept sheet back into the page control as its active page, its bar as a new
    // one; without a kept sheet (or with one whose bar was never made) builds one as
    // AddChildSheet does and keeps it. A view's bar is thus made once and shown again.
    static TChildForm* DockChildSheet(QPointer<TFormSheet>& kept, ChildFormClass cls, QTabWidget* pc,
                                      const QString& caption);

    template <class T>
    static T* DockChildSheet(QPointer<TFormSheet>& kept, QTabWidget* pc, const QString& caption)
    {
        return static_cast<T*>(DockChildSheet(kept, [](QWidget* owner) -> TChildForm* { return new T(owner); }, pc,
                                              caption));
    }

    // Back to the state of a bar just made (empty edits, the first choices), when its sheet is
    // docked again.
    virtual void startAgain() {}

protected:
    // Makes the window a child of the pending sheet panel, filling it.
    void CreateParams();
};

namespace childfrm {
// The number of sheets made since start-up; it names them.
int SheetCount();
// Test hook: the next bar's construction fails (to show that a failed build leaves no bar).
void failNextBuild();
} // namespace childfrm
