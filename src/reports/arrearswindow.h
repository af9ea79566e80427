#pragma once

#include "reports/arrearslist.h"

#include <QDialog>
#include <optional>

namespace Ui {
class ArrearsWindow;
}
struct AppContext;

// "SENARAI YURAN TERTUNGGAK": the households behind with their fees, filtered by status, years
// owed and town; the list previewed, printed, saved as PDF or as a workbook, and the reminder
// letters to the households listed or the one chosen.
class ArrearsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ArrearsWindow(AppContext &context, QWidget *parent = nullptr);
    ~ArrearsWindow() override;
    const std::optional<ArrearsList> &list() const { return m_list; }
    // The rows the letters go to: every row listed, or the chosen one.
    QList<int> letterRows() const;
    // The letters of letterRows(), dated today.
    ReportData letters() const;

public slots:
    void bt_paparClick();
    void bt_pratontonClick();
    void bt_cetakClick();
    void bt_pdfClick();
    void bt_excelClick();
    void bt_suratClick();
    void bt_suratpdfClick();

private:
    void enableOutputs();

    AppContext &m_context;
    Ui::ArrearsWindow *ui;
    std::optional<ArrearsList> m_list;
};
