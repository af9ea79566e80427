/*
 * Builds the start page: a fixed-size banner centred between two stretches, then the society's
 * name and its postal address in 18-point type along the bottom. The address text is taken from
 * the settings once, when the page is built, through addressLine.
 */
#include "startpage.h"

#include "core/appsettings.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

StartPage::StartPage(const AppSettings &settings, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tc_mula"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 24);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(QPixmap(QStringLiteral(":/images/banner.svg")));
    // The pixmap is stretched to exactly 757 by 415, whatever the image's own size.
    banner->setFixedSize(757, 415);
    banner->setScaledContents(true);

    QFont font = this->font();
    font.setPointSize(18);
    auto *title = new QLabel(QStringLiteral("Tabung Khairat Bukit Tambirah"), this);
    title->setObjectName(QStringLiteral("Label131"));
    QFont bold = font;
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignHCenter);

    auto *address = new QLabel(addressLine(settings), this);
    address->setObjectName(QStringLiteral("Label130"));
    address->setFont(font);
    address->setAlignment(Qt::AlignHCenter);

    layout->addStretch(1);
    layout->addWidget(banner, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(address);
}

QString StartPage::addressLine(const AppSettings &settings)
{
    // The postcode and town are joined by a blank and then trimmed, so a missing one leaves no
    // stray blank. When both are empty the place is empty and is left out.
    const QString place =
        QStringList{settings.societyPostcode.trimmed(), settings.societyTown.trimmed()}.join(u' ').trimmed();
    QStringList parts;
    if (!place.isEmpty())
        parts << place;
    if (!settings.societyAddress.trimmed().isEmpty())
        parts << settings.societyAddress.trimmed();
    // The result always starts with a blank. When every part is empty, only that blank is
    // returned.
    return u' ' + parts.join(QStringLiteral(", "));
}
