#pragma once

#include "appcontext.h"

#include <QMainWindow>

namespace Ui {
class MainWindow;
}
class QStackedWidget;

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
    QStackedWidget *pages() const;
    // The object name and heading of each page, by index.
    static QString pageName(int index);
    static QString pageHeading(int index);

    // Enables the menu entries and tool-bar buttons a level gets at login.
    void enableEntriesForLevel(const QString &level);

private:
    void createPages();
    QWidget *placeholderPage(int index);

    AppContext &m_context;
    Ui::MainWindow *ui;
};
