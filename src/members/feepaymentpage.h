#pragma once

#include "core/money.h"
#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class FeePaymentPage;
}

// Page tc_bayaryuran: a household's yearly fee, posted to the cash book with the household
// marked paid up and active in the same transaction. Changing page keeps what it shows.
class FeePaymentPage : public QWidget {
    Q_OBJECT
public:
    explicit FeePaymentPage(AppContext &context, QWidget *parent = nullptr);
    ~FeePaymentPage() override;

public slots:
    void c_icketuaClosePopup();
    void c_jenisyuranClosePopup();
    void bt_saveyuranClick();
    void bt_batalyuranClick();

private:
    void post(int index, Money amount, const QString &tahunyuran);
    void showHeldHead();

    AppContext &m_context;
    Ui::FeePaymentPage *ui;
    // The head chosen last on this page, from the entry's item data; the save pays for him.
    QString m_icKetua;
    QString m_namaAhli;
    int m_lastPaidYear = 0; // the household's tahunyuran as shown; 0 when it is no year
};
