#pragma once

#include "reports/reportdata.h"

#include <QDialog>

namespace Ui {
class ReceiptWindow;
}
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct AppContext;

// "RESIT BAYARAN": finds ledger receipts by number, by the first letters of a name or by a date
// range, and previews, prints or saves as PDF the chosen one or all those listed.
class ReceiptWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptWindow(AppContext &context, QWidget *parent = nullptr);
    ~ReceiptWindow() override;

    // The receipts to print: the chosen row, or every row listed when "Semua" is ticked.
    ReportData chosen() const;

public slots:
    void bt_cariClick();
    void bt_pratontonClick();
    void bt_cetakClick();
    void bt_pdfClick();

private:
    void enableOutputs();

    AppContext &m_context;
    Ui::ReceiptWindow *ui;
    ReportData m_rows; // as the store gave them, row for row with the grid
    QLineEdit *m_seqno;
    QLineEdit *m_name;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QTableWidget *m_grid;
    QCheckBox *m_all;
    QPushButton *m_preview;
    QPushButton *m_print;
    QPushButton *m_pdf;
};
