/*
 * Gives a page's buttons the shared orange sheet and makes Enter press the focused button. apply
 * adds the sheet only when neither the page nor a parent carries it. It then turns off
 * auto-default on each button found and installs on each one EnterPresses filter owned by the
 * page.
 */
#include "pagebuttons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is ignored, so holding Enter clicks once.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat())
            return false;
        auto *button = qobject_cast<QPushButton *>(watched);
        // Disabled or hidden buttons let the key pass on unchanged.
        if (!button || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        // The key is consumed, so nothing after this filter sees it.
        return true;
    }
};
} // namespace

bool PageButtons::hasSheet(const QWidget *widget)
{
    const QString sheet = styleSheet();
    for (; widget; widget = widget->parentWidget())
        if (widget->styleSheet().contains(sheet))
            return true;
    return false;
}

QString PageButtons::styleSheet()
{
    return QStringLiteral(
        "QPushButton { background-color: #f28c28; color: #1a1a1a; border: 1px solid #b35f12;"
        " border-radius: 4px; padding: 4px 14px; font-weight: bold; min-height: 20px; }"
        "QPushButton:hover { background-color: #f6a550; }"
        "QPushButton:pressed { background-color: #d9731a; }"
        "QPushButton:focus { border: 2px solid #1f3f73; }"
        "QPushButton:disabled { background-color: #f3d2b0; color: #8c8c8c; border-color: #dcb48c; }");
}

void PageButtons::apply(QWidget *page)
{
    // Under the main window's pages the sheet is already there once, on their stack: a sheet of
    // each page's own would have every page's widgets styled anew.
    if (!hasSheet(page->parentWidget()))
        page->setStyleSheet(page->styleSheet() + styleSheet());
    auto *filter = new EnterPresses(page);
    // Only buttons that exist now get the filter; later ones get neither it nor the auto-default
    // change.
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->installEventFilter(filter);
    }
}
