#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class DeathPurgePage;
}

// Page tc_note: the deaths of a past year listed and, after a confirmation, deleted. The payouts
// stay in the cash book.
class DeathPurgePage : public QWidget {
    Q_OBJECT
public:
    explicit DeathPurgePage(AppContext &context, QWidget *parent = nullptr);
    ~DeathPurgePage() override;

public slots:
    void bt_del_matiClick();
    void bt_del_oldClick();

private:
    void purge(const QString &year);
    // Editing the year after a listing: "Padam" waits for the next listing.
    void forgetListing();

    AppContext &m_context;
    Ui::DeathPurgePage *ui;
    QString m_listedYear; // the year whose deaths the grid shows; the only one a purge deletes
};
