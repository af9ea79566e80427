#pragma once

#include "ui/appcontext.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

namespace Ui {
class MainWindow;
}
class AboutBox;
class LoginWindow;
class QStackedWidget;
class SpreadsheetExport;

// The main window TForm1: menu, tool bar, status bar and the page stack TC with its twenty
// pages, addressed by their fixed indexes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Page {
        tc_mula = 0,
        tc_ahlibaru,
        tc_waris,
        tc_ubh_ahli,
        tc_padam,
        tc_ubahstatus,
        tc_mati,
        tc_cari,
        tc_note,
        tc_rep_aktif,
        tc_rep_mati,
        tc_bayaryuran,
        tc_adduser,
        tc_masuk,
        tc_cariwaris,
        tc_keluar,
        tc_duitsemasa,
        tc_lap_transaksi,
        tc_tukar,
        tc_ct,
        PageCount
    };

    explicit MainWindow(AppContext &context, QWidget *parent = nullptr);
    ~MainWindow() override;

    AppContext &context() { return m_context; }
    // The page stack TC with every page made: for callers that look pages up by index or name.
    // The window itself makes each page when it is first shown or filled.
    QStackedWidget *pages();
    // The object name and heading of each page, by index.
    static QString pageName(int index);
    static QString pageHeading(int index);

    // Enables the menu entries and tool-bar buttons a level gets at login.
    void enableEntriesForLevel(const QString &level);

    // Fills the head list of one page: "1" heirs, "2" update, "3" status, "4" fees, "5" change
    // of head. Another value reads the heads and fills nothing.
    void get_ahli(const QString &which);

    // The login window TFlogin, created once with the main window, and the About box TForm2,
    // created once when first asked for.
    AboutBox *aboutBox();
    LoginWindow *loginWindow() const { return m_login; }
    // Shows the login modally; the main window is usable only after it closes. It may come
    // before the main window is shown: the login stays over it.
    void FormShow();
    // Shows the main window maximized once the login is on screen (at once when it is not shown).
    void showMaximizedUnderLogin();

    // How the clerk picks the backup folder and the file to restore; tests answer in place of
    // the dialogs. An empty answer cancels.
    std::function<QString(const QString &proposed)> chooseBackupFolder;
    std::function<QString(const QString &folder)> chooseBackupFile;

signals:
    // "Keluar", the exit button or the login's "KELUAR": the program is to end.
    void terminateRequested();

public slots:
    // The frame's own entries: password change, About box, the exits.
    void MenuItem31Click();
    void MenuItem4Click();
    void Rectangle29Click();
    void Rectangle31Click();
    // Menu entries.
    void MenuItem3Click();
    void MenuItem6Click();
    void MenuItem7Click();
    void MenuItem18Click();
    void MenuItem21Click();
    void MenuItem9Click();
    void MenuItem13Click();
    void MenuItem16Click();
    void MenuItem23Click();
    void MenuItem32Click();
    void MenuItem17Click();
    void MenuItem24Click();
    void MenuItem27Click();
    void MenuItem33Click();
    void MenuItem34Click();
    void MenuItem11Click();
    void MenuItem14Click();
    void MenuItem2Click();
    void MenuItem29Click();
    void MenuItem30Click();
    // Tool-bar buttons.
    void Rectangle11Click();
    void Rectangle17Click();
    void Rectangle15Click();
    void Rectangle14Click();
    void Rectangle42Click();
    void Rectangle13Click();
    void Rectangle12Click();
    void Rectangle19Click();
    void Rectangle37Click();
    void Rectangle21Click();
    void Rectangle23Click();
    void Rectangle24Click();
    void Rectangle25Click();
    void Rectangle33Click();
    void Rectangle39Click();
    void Rectangle27Click();
    // The books' safe keeping in the "Fail" menu.
    void MenuItemSandaranClick();
    void MenuItemPulihClick();
    void MenuItemSemakClick();
    // A register kept in a spreadsheet, brought into the books.
    void MenuItemImportClick();
    void MenuItemJejakClick();
    // The workbook of the whole register, written while the window stays usable.
    void ExportTableToExcel();
    // Receipts ("Kewangan") and the annual statement ("Lapuran").
    void MenuItemResitClick();
    void MenuItemPenyataClick();
    // The society at a glance, in charts ("Lapuran" and the tool bar).
    void MenuItemRingkasanClick();
    void RectangleRingkasanClick();
    // Fees owed and the reminder letters ("Lapuran" and the tool bar).
    void MenuItemTertunggakClick();
    void RectangleTertunggakClick();
    // "Sejarah Isi Rumah" of a head's household, from the button `entry` of a page.
    void showHistory(const QString &entry, const QString &icKetua);
    // Every change of page empties the pages that keep half-entered data.
    void TCChange();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpFrame();
    void FormClose();
    void connectEntries();
    // The level test, page switch and extra action of one entry of the access rules.
    void runEntry(const QString &entry);
    // The level test of an entry; a refusal is shown.
    bool admits(const QString &entry);
    void focusFirstField(QWidget *page);
    void createPages();
    QWidget *buildPage(int index);
    // The page at the index, made now if it was not yet.
    QWidget *ensurePage(int index);
    void connectDataEntries();
    // Runs one long database task with the status bar's label and progress bar, the window
    // answering meanwhile; the bar and label are at rest afterwards, also after a failure.
    void withProgress(const QString &label,
                      const std::function<void(const std::function<void(qint64, qint64)> &)> &work);
    QWidget *placeholderPage(int index);

    AppContext &m_context;
    Ui::MainWindow *ui;
    AboutBox *m_about = nullptr;
    LoginWindow *m_login = nullptr;
    SpreadsheetExport *m_export = nullptr;
    // The empty stand-ins of the pages not made yet, by index.
    std::array<QPointer<QWidget>, PageCount> m_unbuilt;
};
