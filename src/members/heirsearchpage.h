#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class HeirSearchPage;
}

// Page tc_cariwaris: heirs found by the first three letters of their name, with every other
// person of the chosen heir's household, its head included. Reads only.
class HeirSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit HeirSearchPage(AppContext &context, QWidget *parent = nullptr);
    ~HeirSearchPage() override;

public slots:
    void e_3abjadKeyUp();
    void bt_carisemuaClick();
    void grid_namaCellClick(int row);

private:
    AppContext &m_context;
    Ui::HeirSearchPage *ui;
};
