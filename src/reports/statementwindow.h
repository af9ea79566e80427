/*
 * Declares a dialog that keeps one year's annual statement as an optional value and hands it out
 * read-only through statement(). Four public slots answer its buttons. The year field, table,
 * check label and three output buttons are kept as plain widget pointers for those slots to use.
 */
#pragma once

#include "reports/annualstatement.h"

#include <QDialog>
#include <optional>

namespace Ui {
class StatementWindow;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct AppContext;

// "PENYATA PENERIMAAN DAN PEMBAYARAN" of a year: shown, previewed, printed or saved as PDF.
class StatementWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatementWindow(AppContext &context, QWidget *parent = nullptr);
    ~StatementWindow() override;
    const std::optional<AnnualStatement> &statement() const { return m_statement; }

public slots:
    void bt_paparClick();
    void bt_pratontonClick();
    void bt_cetakClick();
    void bt_pdfClick();

private:
    AppContext &m_context;
    Ui::StatementWindow *ui;
    std::optional<AnnualStatement> m_statement;
    QLineEdit *m_year;
    QTableWidget *m_grid;
    QLabel *m_check;
    QPushButton *m_preview;
    QPushButton *m_print;
    QPushButton *m_pdf;
};
