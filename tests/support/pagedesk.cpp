/*
 * Static helpers behind PageDesk: showing a top-level widget and waiting until it is active,
 * logging a window in as a test user, driving widgets with QTest keys as a clerk would, and
 * dumping a table's rows as strings to compare database state.
 */
#include "pagedesk.h"

#include "support/loggedinwindow.h"

#include <QSqlQuery>
#include <QSqlRecord>

bool PageDeskTools::showActive(QWidget *top, QSize size)
{
    top->resize(size);
    top->show();
    QApplication::setActiveWindow(top);
    // Returns false when the window is not active within QTest's default timeout; the desk stores
    // this in active.
    return QTest::qWaitForWindowActive(top);
}

void PageDeskTools::logIn(MainWindow &window, AppContext &context, const RecordingMessageService &messages,
                          const QString &level)
{
    // The user row and the clock's year and month must be in place before the login button is
    // clicked.
    LoggedInWindow::addUser(context.db, level);
    context.session.tahunsemasa = Clock::today().year();
    context.session.bulan = Clock::today().month();
    LoggedInWindow::logIn(window, context, messages, level);
}

void PageDeskTools::type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

void PageDeskTools::retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Selecting all and pressing Delete empties the edit through key events, so the page's edit
    // handlers see the change.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void PageDeskTools::key(QWidget *widget, Qt::Key key)
{
    widget->setFocus();
    QTest::keyClick(widget, key);
}

void PageDeskTools::pick(QComboBox *box, int index)
{
    box->setFocus();
    box->showPopup();
    QAbstractItemView *view = box->view();
    view->setCurrentIndex(box->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents(); // the close is told once the choice is taken
}

QStringList PageDeskTools::rowsOf(const Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("select * from %1 order by 1").arg(table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << values.join(u'|');
    }
    return rows;
}
