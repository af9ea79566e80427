#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class HeirPage;
}

// Page tc_waris: heirs added to the household of a head chosen on this page. The page keeps
// what was entered across page changes, until "Simpan" or "Batal".
class HeirPage : public QWidget {
    Q_OBJECT
public:
    explicit HeirPage(AppContext &context, QWidget *parent = nullptr);
    ~HeirPage() override;

public slots:
    void cb_ketuaChange();
    void nama_warisEnter();
    void cb_hubunganClosePopup();
    void bt_sav_warisClick();
    void bt_waris_clClick();

private:
    void toChoosingState();
    void refuseRegisteredHeir();

    AppContext &m_context;
    Ui::HeirPage *ui;
    // The head chosen on this page and the relationship chosen last; a save pairs only these.
    QString m_icKetua;
    QString m_akaunId;
    QString m_pertalian;
};
