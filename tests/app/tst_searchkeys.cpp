/*
 * Drives the logged-in main window once per table row: it triggers a menu action by object name,
 * types into the named line edit on the page or window that action opens, and presses Return. A
 * row passes when exactly the expected message is recorded. Each row types a value that finds
 * nothing or is refused, so a message is the only result to see.
 */
#include "app/mainwindow.h"
#include "support/loggedinwindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

// Enter in a field with a search button beside it searches, as the button does.
class TestSearchKeys : public QObject {
    Q_OBJECT
private slots:
    // Rows added here are QtTest global data, so every test function runs once for each row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void enterSearches_data();
    void enterSearches();
};

void TestSearchKeys::enterSearches_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("death IC") << "MenuItem13"
                              << "Edit5"
                              << "999999-99-9999"
                              << "Tiada Ahli Khairat NO KP Ini...";
    QTest::newRow("purge year") << "MenuItem23"
                                << "Edit3"
                                << "1990"
                                << "Tiada Rekod Untuk Dibersihkan..";
    QTest::newRow("member search") << "MenuItem16"
                                   << "Edit2"
                                   << "ZZZ"
                                   << "Tiada Nama Ketua Rumah ini..";
    QTest::newRow("heir search") << "Rectangle37"
                                 << "e_3abjad"
                                 << "ZZZ"
                                 << "Tiada Nama Waris ini..";
    QTest::newRow("heir deletion") << "MenuItem21"
                                   << "e_ic_del"
                                   << "999999-99-9999"
                                   << "Waris ini Tidak Ditemui dalam Data..semak ic..";
    QTest::newRow("receipt number") << "MenuItemResit"
                                    << "e_seqno"
                                    << "abc"
                                    << "No resit mesti nombor.";
}

void TestSearchKeys::enterSearches()
{
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // A new LoggedInWindow, logged in at level "1", is built for every data row.
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    MainWindow &w = desk.window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QAction *>(entry)->trigger();
    auto *edit = w.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // The edit may sit in a top-level window other than w, so that window is awaited and made
    // active before keys go to it.
    QVERIFY(QTest::qWaitForWindowExposed(edit->window()));
    QApplication::setActiveWindow(edit->window());
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // Messages from opening the page and typing are dropped here, so only those caused by Return
    // are compared.
    desk.messages().clear();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(desk.messages().texts(), QStringList{message});
}

QTEST_MAIN(TestSearchKeys)
#include "tst_searchkeys.moc"
