#pragma once

#include "reports/summarycharts.h"

#include <QDialog>
#include <optional>

class QChartView;
class QLabel;
class QPushButton;
class QSpinBox;
struct AppContext;

// "RINGKASAN KHAIRAT": the society at a glance in four charts, printed, saved as one PDF page
// or as a picture per chart.
class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SummaryWindow(AppContext &context, QWidget *parent = nullptr);
    const std::optional<SummaryFigures> &figures() const { return m_figures; }
    QChartView *view(SummaryCharts::Kind kind) const { return m_views[kind]; }

public slots:
    // Reads every figure afresh.
    void bt_paparClick();
    // The chosen year's months and balances again.
    void sb_tahunChange();
    void bt_cetakClick();
    void bt_pdfClick();
    void bt_pngClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCharts(std::initializer_list<SummaryCharts::Kind> kinds);
    void showHover(const QString &text);

    AppContext &m_context;
    std::optional<SummaryFigures> m_figures;
    QSpinBox *m_year;
    QChartView *m_views[4];
    QLabel *m_hover;
    QPushButton *m_print;
    QPushButton *m_pdf;
    QPushButton *m_png;
};
