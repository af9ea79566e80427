#pragma once

#include "deaths/deathstore.h"
#include "ui/appcontext.h"

#include <QWidget>
#include <optional>

namespace Ui {
class DeathPage;
}

// Page tc_mati: a death registered with its burial plot, cemetery and payout; a deceased head's
// household passes to a new head picked from the rest of the household.
class DeathPage : public QWidget {
    Q_OBJECT
public:
    explicit DeathPage(AppContext &context, QWidget *parent = nullptr);
    ~DeathPage() override;

public slots:
    void Button3Click();
    void ComboBox4ClosePopup();
    void bt_sav_matiClick();
    void bt_btl_matiClick();

private:
    // A new search starts from nobody: no person, no new head, nothing to save.
    void forgetPerson();
    void clearShown();
    void registerDeath(const DeathStore::Registration &r);

    AppContext &m_context;
    Ui::DeathPage *ui;
    // The person found by the latest successful search and the new head picked from that
    // search's list; a save acts on these only.
    std::optional<DeathStore::Person> m_found;
    QString m_kpbaru;
};
