/*
 * Builds the employee record window on the employee cursor: it binds four edits, sets up the two
 * navigator bars, captions, validation and close messages, and registers itself under a global
 * name. validateRecord is the save check: five text tests on the name, phone and salary, then the
 * salary is taken as an amount. The destructor undoes the registration and the global pointer only
 * where they still point at this window, and createFormEmployee makes the window once and returns
 * it after that.
 */
#include "shopwork/UnitEmployee.h"

#include "ui_UnitEmployee.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DbError.h"
#include "platform/widgets/DBEdit.h"
#include "shopwork/RecordEdits.h"

TFormEmployee* FormEmployee = nullptr;

namespace {

using shopwork::MessageKind;

const QString kGlobalName = QStringLiteral("FormEmployee");

// The salary edit takes at most this many characters.
constexpr int kSalaryWidth = 10;

// Both helpers read the edit's text through shopwork, so every check measures the same text.
bool empty(const QWidget* edit) { return shopwork::text(edit).isEmpty(); }
bool shorterThan3(const QWidget* edit) { return shopwork::textLength(edit) < 3; }

} // namespace

TFormEmployee::TFormEmployee(QWidget* parent) : RecordWindow(parent), m_ui(std::make_unique<Ui_TFormEmployee>())
{
    m_ui->setupUi(this);
    setObjectName(kGlobalName);
    DBNavigator1 = m_ui->DBNavigator1;
    DBNavigator2 = m_ui->DBNavigator2;
    EditCOD_EMPLOYEE = m_ui->EditCOD_EMPLOYEE;
    EditEMP_NAME = m_ui->EditEMP_NAME;
    EditEMP_PHONE = m_ui->EditEMP_PHONE;
    EditEMP_SALARY = m_ui->EditEMP_SALARY;

    db::DataSource* source = DataModule1 ? DataModule1->EmployeeByName : nullptr;
    shopwork::bindEdits(*this, source,
                        {{"EditCOD_EMPLOYEE"},
                         {"EditEMP_NAME", 50},
                         {"EditEMP_PHONE", 100},
                         {"EditEMP_SALARY", 10, true}});
    // Called after bindEdits, so this call has the last word on the salary edit's maximum length.
    EditEMP_SALARY->setMaxLength(kSalaryWidth);

    setupRecord(source, DBNavigator1, DBNavigator2);
    setupBars(true);
    setCaptions(QStringLiteral("Employee Records"), QStringLiteral("NEW EMPLOYEE"));
    // The new employee is the bar's own insert, at the cursor's position.
    setAppendOnAdd(false);
    setValidation(MessageKind::MessageBox, QStringLiteral("Employee Informations"));
    setCloseMessages(QStringLiteral("Employee Records"),
                     QStringLiteral("You are editing informations. Please click save or cancel and then exit"));
    DBNavigator2->setEnabled(false);
    EditEMP_NAME->setFocus(Qt::OtherFocusReason);
    RegisterWindow(kGlobalName, this);
}

// Each step first checks that the entry is still this window, so a later window registered under
// the same name, or a newer global pointer, is left alone.
TFormEmployee::~TFormEmployee()
{
    if (FindWindow(kGlobalName) == this)
        UnregisterWindow(kGlobalName);
    if (FormEmployee == this)
        FormEmployee = nullptr;
}

void TFormEmployee::validateRecord()
{
    // Two captions: the phone-required and salary-required messages use the one ending in "!", all
    // the others use the plain one.
    const QString plain = QStringLiteral("Employee Informations");
    const QString marked = QStringLiteral("Employee Informations!");
    // For the name and the phone, the empty test comes before the length test, so a blank field is
    // reported as required rather than as too short.
    runChecks({
        {EditEMP_NAME, [this] { return empty(EditEMP_NAME); },
         QStringLiteral("Employee name required!                            "), plain},
        {EditEMP_NAME, [this] { return shorterThan3(EditEMP_NAME); },
         QStringLiteral("Employee name is required with minimal 3 caracters!"), plain},
        {EditEMP_PHONE, [this] { return empty(EditEMP_PHONE); },
         QStringLiteral("Employee phone required!                           "), marked},
        {EditEMP_PHONE, [this] { return shorterThan3(EditEMP_PHONE); },
         QStringLiteral("Employee fone is required with minimal 3 caracters!"), plain},
        {EditEMP_SALARY, [this] { return empty(EditEMP_SALARY); },
         QStringLiteral("Employee salary required!                          "), marked},
    });
    // Runs after the checks, on the salary edit only.
    shopwork::takeAmounts({EditEMP_SALARY});
}

// Only Save (nbPost) puts the focus back on the name for the next employee; Cancel leaves the
// focus where it is.
void TFormEmployee::afterSaveOrCancel(NavigateBtn button, bool)
{
    if (button == nbPost)
        EditEMP_NAME->setFocus(Qt::OtherFocusReason);
}

QString TFormEmployee::eraseQuestion()
{
    return QStringLiteral("WARNING! Delete Employee?                                       ");
}

namespace shopwork {

TFormEmployee* createFormEmployee(QWidget* parent)
{
    // A second call returns the existing window and ignores its parent argument.
    if (!FormEmployee)
        FormEmployee = new TFormEmployee(parent);
    return FormEmployee;
}

} // namespace shopwork
