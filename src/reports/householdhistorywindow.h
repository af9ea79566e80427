#pragma once

#include "reports/householdhistory.h"

#include <QDialog>
#include <optional>

namespace Ui {
class HouseholdHistoryWindow;
}
struct AppContext;

// "SEJARAH ISI RUMAH" of the household of one head: shown, previewed, printed or saved as PDF.
class HouseholdHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HouseholdHistoryWindow(AppContext &context, QWidget *parent = nullptr);
    ~HouseholdHistoryWindow() override;
    const std::optional<HouseholdHistory> &history() const { return m_history; }

public slots:
    // Reads and shows the household whose head has this IC number; false when there is none or
    // it could not be read (the clerk was told).
    bool showHousehold(const QString &iclink);
    void bt_pratontonClick();
    void bt_cetakClick();
    void bt_pdfClick();

private:
    AppContext &m_context;
    Ui::HouseholdHistoryWindow *ui;
    std::optional<HouseholdHistory> m_history;
};
