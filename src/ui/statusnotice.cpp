#include "statusnotice.h"

#include <QMainWindow>
#include <QStatusBar>

namespace StatusNotice {
void show(const QWidget *from, const QString &text)
{
    // A page alone (as in a test of the page by itself) has no status bar to tell.
    for (const QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<const QMainWindow *>(w)) {
            if (QStatusBar *bar = main->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
                bar->showMessage(text, Milliseconds);
            return;
        }
    }
}
} // namespace StatusNotice
