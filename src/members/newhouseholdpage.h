#pragma once

#include "ui/appcontext.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace Ui {
class NewHouseholdPage;
}
class MessageService;

// Page tc_ahlibaru: a new household with its head, and the entry fee posted to the cash book.
class NewHouseholdPage : public QWidget {
    Q_OBJECT
public:
    explicit NewHouseholdPage(AppContext &context, QWidget *parent = nullptr);
    ~NewHouseholdPage() override;

    // Age in years from the IC number's two year digits, as text: a head's, here. When they
    // are not digits the cause is shown as an error and there is no age.
    std::optional<QString> getumur(const QString &ic);
    static std::optional<QString> getumur(const QString &ic, bool head, MessageService *messages);

public slots:
    void e_namaEnter();
    void e_alamatKeyUp();
    void ComboBox3ClosePopup();
    void bt_saveahliClick();
    void bt_cancelahliClick();

private:
    // Length and not yet registered, with the messages of a refusal. The save repeats it
    // because the IC number stays editable after the name field checked it. A failing look-up
    // is shown with failureMessage (the save's own, when the save asked).
    bool icIsFree(const QString &failureMessage = QString());
    // The free number's details unlocked, once any question about it was answered Yes.
    void unlock();
    void clearAfterSave();
    void toEntryState();
    // After a refused or taken IC number: only the IC number and the name open, nothing else
    // filled, nothing to save.
    void lockAfterRefusal(bool focusIc = true);

    AppContext &m_context;
    Ui::NewHouseholdPage *ui;
    // The name field holds the name of a person the look-up found, not one the clerk typed.
    bool m_nameFromLookUp = false;
};
