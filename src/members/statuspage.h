#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class StatusPage;
}

// Page tc_ubahstatus: the fee year and status of a household overwritten by hand, without any
// money moving.
class StatusPage : public QWidget {
    Q_OBJECT
public:
    explicit StatusPage(AppContext &context, QWidget *parent = nullptr);
    ~StatusPage() override;

public slots:
    void cb_statusClosePopup();
    void ComboBox2ClosePopup();
    void bt_ubah_stClick();
    void Button9Click();

private:
    AppContext &m_context;
    Ui::StatusPage *ui;
    // The head chosen on this page since its last write or "KELUAR"; empty when none.
    QString m_icKetua;
};
