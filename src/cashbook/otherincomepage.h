#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class OtherIncomePage;
}
class CashEntryForm;

// Page tc_masuk: a sum received other than a fee, posted to the cash book as a receipt.
class OtherIncomePage : public QWidget {
    Q_OBJECT
public:
    explicit OtherIncomePage(AppContext &context, QWidget *parent = nullptr);
    ~OtherIncomePage() override;

public slots:
    void c_dariClosePopup();
    void e_nilaiKeyUp();
    void bt_simpandermaClick();
    void Button5Click();

private:
    Ui::OtherIncomePage *ui;
    CashEntryForm *m_form;
};
