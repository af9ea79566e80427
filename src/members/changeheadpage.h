#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class ChangeHeadPage;
}

// Page tc_tukar: a household handed from its living head to one of its heirs; the former head
// leaves the register.
class ChangeHeadPage : public QWidget {
    Q_OBJECT
public:
    explicit ChangeHeadPage(AppContext &context, QWidget *parent = nullptr);
    ~ChangeHeadPage() override;

public slots:
    void cbox_ketuaClosePopup();
    void StringGrid1CellClick(int row);
    void bttukarClick();
    void btbatalClick();

private:
    // Hands the household over once the clerk has said yes.
    void changeHead(const QString &akaunId, const QString &icKetua, const QString &kpBaru,
                    const QString &name);
    void toEntryState();
    // The grid, the buttons and the choices go; the head list keeps its selection.
    void forgetChoice();

    AppContext &m_context;
    Ui::ChangeHeadPage *ui;
    // The household chosen on this page and the heir clicked in its grid; a change pairs only
    // these.
    QString m_icKetua;
    QString m_akaunId;
    QString m_kpBaru;
};
