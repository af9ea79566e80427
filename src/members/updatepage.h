#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class UpdatePage;
}

// Page tc_ubh_ahli: a household's contact data and its heirs' names, IC numbers and
// relationships corrected, and saved together.
class UpdatePage : public QWidget {
    Q_OBJECT
public:
    explicit UpdatePage(AppContext &context, QWidget *parent = nullptr);
    ~UpdatePage() override;

public slots:
    void cb_ubahChange();
    void sgridCellClick(int column, int row);
    void Edit1KeyUp();
    void Edit9KeyUp();
    void ComboBox1ClosePopup();
    void bt_ubahahliClick();
    void batalubahClick();
    void bt_sejarahubahClick();

signals:
    // "Sejarah Isi Rumah" for the household chosen on the page.
    void historyRequested(const QString &icKetua);

private:
    void setCell(int column, const QString &text);

    AppContext &m_context;
    Ui::UpdatePage *ui;
    // The head chosen on this page, and the grid row whose values the editors hold (-1 before
    // a row has been clicked: the editors then change no row).
    QString m_icKetua;
    int m_row = -1;
};
