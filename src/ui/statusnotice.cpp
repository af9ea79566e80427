#include "statusnotice.h"

#include <QMainWindow>
#include <QStatusBar>

namespace StatusNotice {
void show(const QWidget *from, const QString &text)
{
    // A page alone (as in a test of the page by itself) has no status bar to tell.
    for (const QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<QMainWindow *>(const_cast<QWidget *>(w))) {
            main->statusBar()->showMessage(text, Milliseconds);
            return;
        }
    }
}
} // namespace StatusNotice
