#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class PositionPage;
}

// Page tc_duitsemasa: the running totals of the cash book as they stand, shown on "Pamer".
class PositionPage : public QWidget {
    Q_OBJECT
public:
    explicit PositionPage(AppContext &context, QWidget *parent = nullptr);
    ~PositionPage() override;

public slots:
    void bt_pamerClick();

private:
    AppContext &m_context;
    Ui::PositionPage *ui;
};
