#pragma once

#include "db/audittrail.h"
#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDialog>
#include <QList>

namespace Ui {
class AuditTrailWindow;
}
struct AppContext;

// "Jejak Audit": who changed what, newest first, a page at a time however long the trail,
// with filters by dates, user, action and a member's IC number; previewed, printed or saved
// as PDF.
class AuditTrailWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int PageLines = 100;
    // What a print or PDF takes at most: the newest lines of the filter.
    static constexpr int PrintedLines = 5000;

    explicit AuditTrailWindow(AppContext &context, QWidget *parent = nullptr);
    ~AuditTrailWindow() override;

    static const ReportTemplate &layout();
    // Values as the window shows them: "nama: ALI; umur: 40".
    static QString shownValues(const QString &stored);

public slots:
    void bt_paparClick();
    void bt_baruClick();
    void bt_lamaClick();
    void bt_pratontonClick();
    void bt_cetakClick();
    void bt_pdfClick();

private:
    AuditTrail::Filter filter() const;
    void showPage(qint64 beforeId);
    // The filter's lines for a print, or nothing (the clerk told why) when they cannot be read.
    bool printData(ReportData &data);

    AppContext &m_context;
    Ui::AuditTrailWindow *ui;
    AuditTrail::Filter m_filter; // the filter of the lines shown
    QList<qint64> m_pageStarts;  // beforeId of each page shown so far; the last is the current
    qint64 m_oldestShown = 0;
    bool m_more = false;
};
