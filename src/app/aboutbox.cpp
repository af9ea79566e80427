/*
 * Sets up the About dialog from its designer form. It gives the dialog a title and close button
 * only, shows the build's version text, draws the logo at 128 pixels and closes on accept.
 */
#include "aboutbox.h"

#include "app/appversion.h"
#include "ui_aboutbox.h"

#include <QIcon>
#include <QPushButton>

AboutBox::AboutBox(QWidget *parent) : QDialog(parent), ui(new Ui::AboutBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // At least 420 by 300 pixels, and larger if the layout asks for more.
    setFixedSize(sizeHint().expandedTo(QSize(420, 300)));
    ui->Label3->setText(QStringLiteral("Versi %1").arg(QLatin1String(KHAIRAT_VERSION)));
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(128, 128));
    connect(ui->Button1, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

AboutBox::~AboutBox()
{
    // ui is allocated in the constructor and owned here.
    delete ui;
}
