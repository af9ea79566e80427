#include "localisation.h"

#include "core/appsettings.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTranslator>

namespace {
QTranslator *qtTranslator = nullptr;
} // namespace

namespace Localisation {

void apply(const AppSettings &settings)
{
    // The workstation's own locale (often English or "C") would give other month names,
    // orders and separators on each desk.
    QLocale locale(settings.uiLocale);
    if (locale == QLocale::c() && settings.uiLocale != QLatin1String("C"))
        locale = QLocale(QLocale::Malay, QLocale::Malaysia);
    QLocale::setDefault(locale);

    // The desktop's own file dialog would be in the desk's language, not ours.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (!qtTranslator) {
        qtTranslator = new QTranslator(qApp);
        if (qtTranslator->load(QStringLiteral(":/translations/qt_ms.qm")))
            QCoreApplication::installTranslator(qtTranslator);
    }

    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QFont font = QApplication::font();
        font.setPointSize(settings.fontSize);
        QApplication::setFont(font);
    }
}

bool translatorInstalled()
{
    return qtTranslator && !qtTranslator->isEmpty();
}

} // namespace Localisation
