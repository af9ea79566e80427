#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class HeirDeletionPage;
}

// Page tc_padam: an heir found by IC number and, once confirmed, removed from the register.
// Heads are never removed here.
class HeirDeletionPage : public QWidget {
    Q_OBJECT
public:
    explicit HeirDeletionPage(AppContext &context, QWidget *parent = nullptr);
    ~HeirDeletionPage() override;

public slots:
    void e_ic_delKeyUp();
    void Button1Click();
    void bt_waris_padamClick();
    void bt_w_batalClick();

private:
    void deleteFound(const QString &ic);
    void clearLabels();
    void backToField();

    AppContext &m_context;
    Ui::HeirDeletionPage *ui;
    // The IC number of the heir the last search found; the deletion removes this person only.
    QString m_found;
};
