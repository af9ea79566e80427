#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class ExpenditurePage;
}
class CashEntryForm;

// Page tc_keluar: a payment other than a death payout, posted to the cash book.
class ExpenditurePage : public QWidget {
    Q_OBJECT
public:
    explicit ExpenditurePage(AppContext &context, QWidget *parent = nullptr);
    ~ExpenditurePage() override;

public slots:
    void c_jenisClosePopup();
    void e_klrKeyUp();
    void b_klrClick();
    void b_btlClick();

private:
    Ui::ExpenditurePage *ui;
    CashEntryForm *m_form;
};
