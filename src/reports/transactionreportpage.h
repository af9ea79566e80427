#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class TransactionReportPage;
}

// Page tc_lap_transaksi: the cash book's receipts or payments between two dates, with totals.
class TransactionReportPage : public QWidget {
    Q_OBJECT
public:
    explicit TransactionReportPage(AppContext &context, QWidget *parent = nullptr);
    ~TransactionReportPage() override;

public slots:
    void c_transaksiChange();
    void bt_janakeluarmasukClick();

private:
    AppContext &m_context;
    Ui::TransactionReportPage *ui;
};
