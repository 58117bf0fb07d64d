#include "shopwork/UnitMyCompany.h"
#include "ui_UnitMyCompany.h"

#include "data/DataModule1.h"
#include "data/WindowRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Sqlite.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/WindowHelpers.h"

#include <QPushButton>

TFormMyCompany* FormMyCompany = nullptr;

namespace shopwork {

const SampleCompany& sampleCompany()
{
    // As the edits type them: capitals, the e-mail in small letters.
    static const SampleCompany sample{
        QStringLiteral("BRIGHTWAY AUTO SERVICE"),
        QStringLiteral("1200 INDUSTRIAL PARKWAY"),
        QStringLiteral("MILLBROOK"),
        QStringLiteral("54321"),
        QStringLiteral("(555) 010-2030"),
        QStringLiteral("OHIO"),
        QStringLiteral("service@brightwayauto.com"),
    };
    return sample;
}

TFormMyCompany* createFormMyCompany(QWidget* parent)
{
    if (!FormMyCompany)
        FormMyCompany = new TFormMyCompany(parent);
    return FormMyCompany;
}

} // namespace shopwork

namespace {

const QString kCaption = QStringLiteral("My Company Informations");
const QString kRefused = QStringLiteral("Complete all informations, please!                      ");
const QString kSaved = QStringLiteral("Company informations registered with sucess!                ");

const char* const kFields[8] = {"COMPANY_NAME", "COMPANY_ADDRESS", "COMPANY_CITY", "COMPANY_ZIP_CODE",
                                "COMPANY_STATE", "COMPANY_COUNTRY", "COMPANY_PHONE", "COMPANY_EMAIL"};
const int kEnterMax[8] = {50, 50, 50, 10, 50, 30, 100, 50};

// Another station saved the company row after this one began its new row.
struct RowSavedElsewhere {};

} // namespace

TFormMyCompany::TFormMyCompany(QWidget* parent)
    : shopwork::RecordWindow(parent), m_ui(std::make_unique<Ui_TFormMyCompany>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("FormMyCompany"));
    EditCOMPANY_NAME = m_ui->EditCOMPANY_NAME;
    EditCOMPANY_ADDRESS = m_ui->EditCOMPANY_ADDRESS;
    EditCOMPANY_CITY = m_ui->EditCOMPANY_CITY;
    EDITCOMPANY_ZIP_CODE = m_ui->EDITCOMPANY_ZIP_CODE;
    EditCOMPANY_STATE = m_ui->EditCOMPANY_STATE;
    EDITCOMPANY_COUNTRY = m_ui->EDITCOMPANY_COUNTRY;
    EditCOMPANY_PHONE = m_ui->EditCOMPANY_PHONE;
    EditCOMPANY_EMAIL = m_ui->EditCOMPANY_EMAIL;
    ButtonOK = m_ui->ButtonOK;
    ButtonExit = m_ui->ButtonExit;

    db::DataSource* source = DataModule1 ? DataModule1->MyCompany : nullptr;
    setupRecord(source, nullptr, nullptr);
    setNoTitleBarButtons();
    setCaptions(QStringLiteral("MY Company"), QStringLiteral("MY Company"));

    const auto all = edits();
    for (int i = 0; i < 8; ++i) {
        DBEdit* e = all[i];
        e->setDataSource(source);
        e->setDataField(QString::fromLatin1(kFields[i]));
        e->setCharCase(e == EditCOMPANY_EMAIL ? widgets::CharCase::Lower : widgets::CharCase::Upper);
        if (e != EditCOMPANY_EMAIL)
            bindEnter(e, kEnterMax[i]);
        connect(e, &QLineEdit::textEdited, this, &TFormMyCompany::setButtons);
    }
    EditCOMPANY_EMAIL->onKeyPress = [this](QChar& key) { EditCOMPANY_EMAILKeyPress(key); };
    if (source)
        connect(source, &db::DataSource::stateChanged, this, &TFormMyCompany::setButtons);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormMyCompany::ButtonOKClick);
    connect(ButtonExit, &QPushButton::clicked, this, &TFormMyCompany::ButtonExitClick);
    ButtonOK->setEnabled(false);

    RegisterWindow(QStringLiteral("FormMyCompany"), this);
}

TFormMyCompany::~TFormMyCompany()
{
    if (FindWindow(QStringLiteral("FormMyCompany")) == this)
        UnregisterWindow(QStringLiteral("FormMyCompany"));
    if (FormMyCompany == this)
        FormMyCompany = nullptr;
}

std::array<DBEdit*, 8> TFormMyCompany::edits() const
{
    return {EditCOMPANY_NAME, EditCOMPANY_ADDRESS, EditCOMPANY_CITY, EDITCOMPANY_ZIP_CODE,
            EditCOMPANY_STATE, EDITCOMPANY_COUNTRY, EditCOMPANY_PHONE, EditCOMPANY_EMAIL};
}

void TFormMyCompany::becameActive() { EditCOMPANY_NAME->setFocus(Qt::OtherFocusReason); }

void TFormMyCompany::setButtons()
{
    const bool changing = pending();
    ButtonOK->setEnabled(changing);
    ButtonExit->setEnabled(!changing);
}

void TFormMyCompany::EditCOMPANY_EMAILKeyPress(QChar& key)
{
    if (key == QChar(13) && ButtonOK->isEnabled()) {
        key = QChar(0);
        ButtonOK->setFocus(Qt::TabFocusReason);
        return;
    }
    enterKey(EditCOMPANY_EMAIL, key, 50);
}

bool TFormMyCompany::refused() const
{
    for (DBEdit* e : edits())
        if (e->text().isEmpty())
            return true;
    const shopwork::SampleCompany& s = shopwork::sampleCompany();
    return EditCOMPANY_NAME->text() == s.name
        || (EditCOMPANY_ADDRESS->text() == s.address && EditCOMPANY_CITY->text() == s.city)
        || (EDITCOMPANY_ZIP_CODE->text() == s.zipCode && EditCOMPANY_PHONE->text() == s.phone)
        || (EditCOMPANY_STATE->text() == s.state && EditCOMPANY_EMAIL->text() == s.email);
}

void TFormMyCompany::ButtonOKClick() { widgets::guarded([this] { save(); }); }

void TFormMyCompany::save()
{
    db::Dataset* ds = dataSet();
    if (!ds)
        return;
    ButtonExit->setEnabled(false);
    // The row there is edited; on an empty table a new row is begun (typing has already
    // begun one).
    if (!pending())
        ds->edit();
    if (refused()) {
        shopwork::say(shopwork::MessageKind::MessageBox, kRefused, kCaption);
        db::abort();
    }

    // What was typed goes into the table as the file holds it now: into the row that is
    // there, even when another station has saved, changed or deleted it meanwhile, or into
    // a new row 1 while the table is empty. Never a second row, and never a Save that can
    // only fail again.
    QVariantList typed;
    for (const char* f : kFields)
        typed << ds->fieldByName(QString::fromLatin1(f))->value();
    const auto putTyped = [&] {
        for (int i = 0; i < 8; ++i)
            ds->fieldByName(QString::fromLatin1(kFields[i]))->setValue(typed[i]);
    };
    // Inside the write transaction the table is looked at again: another station may have
    // saved its row since this one began a new one.
    shopwork::PostWriteCheck check(ds, [](db::Dataset& d) {
        if (d.state() != db::DataSetState::Insert)
            return;
        const QVariant rows = d.database()->connection().scalar(QStringLiteral("SELECT count(*) FROM My_Company"));
        if (rows.toLongLong() > 0)
            throw RowSavedElsewhere{};
        d.fieldByName(QStringLiteral("COD_COMPANY"))->setValue(1);
    });
    const auto keepTyped = [&] {
        // Not written now: what was typed stays open for another Save. The user may also
        // leave without it: when the file cannot be written at all (replaced or deleted under
        // the program, made read-only), no Save can ever succeed, and EXIT would be the only
        // way out of the program.
        if (!ds->isEditing())
            ds->append();
        putTyped();
        ButtonExit->setEnabled(true);
    };
    for (int attempt = 0;; ++attempt) {
        bool posting = false;
        try {
            ds->cancel();
            ds->refresh();
            ds->first();
            ds->edit(); // the row there; a new row on an empty table
            putTyped();
            posting = true;
            ds->post();
            break;
        } catch (const RowSavedElsewhere&) {
            if (attempt >= 3)
                throw db::DbError(db::code::TableLocked, QStringLiteral("The company record keeps changing"));
        } catch (const db::DbError& e) {
            // Reading the row again, before the post, met the file locked by another copy for
            // longer than the busy time: the user is asked as for a locked post.
            db::DataAction action = db::DataAction::Fail;
            if (!posting && e.nativeCode() == db::code::TableLocked && ds->onPostError)
                ds->onPostError(*ds, e, action);
            if (action == db::DataAction::Retry)
                continue;
            keepTyped();
            if (action == db::DataAction::Abort)
                db::abort();
            throw;
        } catch (...) {
            keepTyped();
            throw;
        }
    }

    CallHandler(QStringLiteral("FormMain"), QStringLiteral("CompanyNameChanged"), widgets::fieldText(ds, "COMPANY_NAME"));
    ButtonExit->setEnabled(true);
    ButtonOK->setEnabled(false);
    shopwork::say(shopwork::MessageKind::MessageBox, kSaved, kCaption);
}

void TFormMyCompany::ButtonExitClick()
{
    widgets::guarded([this] {
        if (db::Dataset* ds = dataSet(); ds && ds->active())
            ds->cancel();
        m_exiting = true;
        close();
        m_exiting = false;
    });
}

bool TFormMyCompany::mayClose() { return m_exiting; }
