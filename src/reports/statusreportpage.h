#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class StatusReportPage;
}

// Page tc_rep_aktif: the households of one membership status, previewed.
class StatusReportPage : public QWidget {
    Q_OBJECT
public:
    explicit StatusReportPage(AppContext &context, QWidget *parent = nullptr);
    ~StatusReportPage() override;

public slots:
    void ComboBox5ClosePopup();
    void bt_rep_aktifClick();

private:
    AppContext &m_context;
    Ui::StatusReportPage *ui;
};
