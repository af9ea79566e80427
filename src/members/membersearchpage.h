#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class MemberSearchPage;
}

// Page tc_cari: household heads found by the first three letters of their name, with the other
// persons of the chosen household. Reads only.
class MemberSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit MemberSearchPage(AppContext &context, QWidget *parent = nullptr);
    ~MemberSearchPage() override;

public slots:
    void Edit2KeyUp();
    void Button2Click();
    void strgrd1CellClick(int row);
    void bt_sejarahcariClick();

signals:
    // "Sejarah Isi Rumah" for the household of the head chosen in the grid.
    void historyRequested(const QString &icKetua);

private:
    AppContext &m_context;
    Ui::MemberSearchPage *ui;
};
