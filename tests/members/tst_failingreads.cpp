/*
 * For each maintenance page, opens it with its lists filled, then renames akaun and ahli so the
 * page's next read fails. It then takes the one step on that page that reads the register, such as
 * choosing a head, searching, or listing notes. Finally it renames the tables back and checks that
 * exactly one error message was shown: the page's own text, a newline and
 * Failure::databaseError().
 */
#include "maintenancedesk.h"
#include "ui/failure.h"
#include "ui/popupcombobox.h"

#include <QLineEdit>
#include <QPushButton>

using namespace maintenancetest;

// A read that fails on a maintenance page is told with the page's own message and a plain cause;
// the driver's text goes to the log only.
class TestFailingReads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void toldWithPageMessage_data();
    void toldWithPageMessage();
};

namespace {
void typeAndPress(Desk &d, const char *edit, const QString &text, const char *button)
{
    // The field gets focus before typing so the key clicks reach it and not the button.
    QLineEdit *field = d.w(edit);
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::mouseClick(d.w<QPushButton>(button), Qt::LeftButton);
}
} // namespace

void TestFailingReads::toldWithPageMessage_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    const QString member = QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca.");
    const QString search = QStringLiteral("Ralat!..carian ahli gagal..");
    QTest::newRow("update, choosing a head") << "MenuItem18" << member;
    QTest::newRow("status, choosing a head") << "MenuItem32" << member;
    QTest::newRow("change of head, choosing a head") << "Rectangle42" << member;
    QTest::newRow("member search") << "Rectangle19" << search;
    QTest::newRow("heir search") << "Rectangle37" << search;
    QTest::newRow("notes list") << "MenuItem9" << QStringLiteral("Ralat!.. catatan tidak dapat dibaca.");
    QTest::newRow("deletion search") << "MenuItem21" << search;
}

void TestFailingReads::toldWithPageMessage()
{
    QFETCH(QString, entry);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.open(entry.toLatin1().constData());
    // The page is open with its lists filled; then the register cannot be read.
    d.db().exec(QStringLiteral("alter table akaun rename to akaun_lama"));
    d.db().exec(QStringLiteral("alter table ahli rename to ahli_lama"));

    if (entry == QLatin1String("MenuItem18")) {
        // cb_ubah is a plain QComboBox, so setting its index is enough to fire the read. The
        // PopupComboBox entries are picked through the keyboard instead.
        auto *heads = d.w<QComboBox>("cb_ubah");
        heads->setCurrentIndex(Desk::entryOf(heads, AliIc));
    } else if (entry == QLatin1String("MenuItem32")) {
        auto *heads = d.w<PopupComboBox>("cb_status");
        Desk::choose(heads, Desk::entryOf(heads, AliIc));
    } else if (entry == QLatin1String("Rectangle42")) {
        auto *heads = d.w<PopupComboBox>("cbox_ketua");
        Desk::choose(heads, Desk::entryOf(heads, AliIc));
    } else if (entry == QLatin1String("Rectangle19")) {
        typeAndPress(d, "Edit2", QStringLiteral("ALI"), "Button2");
    } else if (entry == QLatin1String("Rectangle37")) {
        typeAndPress(d, "e_3abjad", QStringLiteral("AMI"), "bt_carisemua");
    } else if (entry == QLatin1String("MenuItem9")) {
        QTest::mouseClick(d.w<QPushButton>("Button7"), Qt::LeftButton);
    } else {
        // The remaining entry is MenuItem21, the deletion search, which looks up a single IC.
        typeAndPress(d, "e_ic_del", AminIc, "Button1");
    }
    d.db().exec(QStringLiteral("alter table ahli_lama rename to ahli"));
    d.db().exec(QStringLiteral("alter table akaun_lama rename to akaun"));

    // Exactly one message, so the same failure must not be reported twice.
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The comparison is exact: any extra text from the driver would make it fail.
    QCOMPARE(d.messages.last(), message + QLatin1Char('\n') + Failure::databaseError());
}

QTEST_MAIN(TestFailingReads)
#include "tst_failingreads.moc"
