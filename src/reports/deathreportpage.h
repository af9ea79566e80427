#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class DeathReportPage;
}

// Page tc_rep_mati: the deaths of one year or of all years, previewed or written to a PDF file.
class DeathReportPage : public QWidget {
    Q_OBJECT
public:
    explicit DeathReportPage(AppContext &context, QWidget *parent = nullptr);
    ~DeathReportPage() override;

    // "khairatmati_" + the year or "SEMUA" + ".pdf", in the output folder.
    static QString fileName(const QString &suffix);

public slots:
    void Edit10KeyUp();
    void CheckBox1Change();
    void Button4Click();

private:
    AppContext &m_context;
    Ui::DeathReportPage *ui;
};
