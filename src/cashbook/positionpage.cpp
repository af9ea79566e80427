/*
 * Shows the cash book's standing position on request. The button reads one Position from the
 * database through CashBook and writes its four sums into labels. A read that throws is reported
 * through Failure, and nothing on the page changes.
 */
#include "positionpage.h"

#include "cashbook/cashbook.h"
#include "ui/failure.h"
#include "ui/pagebuttons.h"

#include "ui_positionpage.h"

PositionPage::PositionPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::PositionPage)
{
    ui->setupUi(this);
    connect(ui->bt_pamer, &QPushButton::clicked, this, &PositionPage::bt_pamerClick);
    PageButtons::apply(this);
}

PositionPage::~PositionPage()
{
    delete ui;
}

void PositionPage::bt_pamerClick()
{
    CashBook::Position position;
    try {
        position = CashBook(m_context.db).readPosition();
    } catch (const std::exception &e) {
        // The labels keep what they showed.
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. kedudukan kewangan tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return;
    }
    // At least three integer digits, with group separators: 5 shows as 005.00, and 12345 as
    // 12,345.00 in a locale that groups with commas.
    const QString pattern = QStringLiteral("#,###,000.00");
    ui->l_bakiawal->setText(position.bakiawaltahun.format(pattern));
    ui->l_masuk->setText(position.jumlahmasuk.format(pattern));
    ui->l_keluar->setText(position.jumlahkeluar.format(pattern));
    ui->l_semasa->setText(position.bakisemasa.format(pattern));
}
