#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDialog>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
struct AppContext;

// The preview of one report over the main window: print (system print dialog), PDF export,
// zoom, fit, page navigation and close. It keeps its rows until it closes.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(AppContext &context, const ReportTemplate &layout, ReportData data,
                  QWidget *parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget *view() const { return m_view; }
    const ReportData &data() const { return m_data; }
    const ReportTemplate &layout() const { return m_layout; }
    int pageCount() const;
    int currentPage() const;
    // The file the PDF export proposes (in the output folder).
    void setPdfName(const QString &name) { m_pdfName = name; }

public slots:
    void printReport();
    void exportPdf();

private:
    void paint(QPrinter *printer);
    void showPage();

    AppContext &m_context;
    const ReportTemplate &m_layout;
    ReportData m_data;
    QString m_pdfName;
    QPrinter *m_printer = nullptr;
    QPrintPreviewWidget *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
};
