#include "mainwindow.h"

#include "ui_mainwindow.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
struct PageInfo {
    const char *name;
    const char *heading;
};

constexpr PageInfo pageTable[MainWindow::PageCount] = {
    {"tc_mula", ""},
    {"tc_ahlibaru", "KEMASUKKAN AHLI BARU"},
    {"tc_waris", "KEMASUKKAN  WARIS AHLI"},
    {"tc_ubh_ahli", "SELENGGARA DATA AHLI DAN WARIS"},
    {"tc_padam", "PADAM REKOD WARIS"},
    {"tc_ubahstatus", "UBAH STATUS AHLI (TIDAK TERLIBAT TRANSAKSI- HANYA UNTUK PEMBETULAN(BACKDOOR))"},
    {"tc_mati", "DAFTAR KEMATIAN"},
    {"tc_cari", "CARI AHLI BERDASARKAN 3 ABJAD MULA NAMA"},
    {"tc_note", "PEMBERSIHAN DATA LAMA"},
    {"tc_rep_aktif", "LAPURAN KEDUDUKAN STATUS AHLI"},
    {"tc_rep_mati", "SENARAI KEMATIAN MENGIKUT TAHUN"},
    {"tc_bayaryuran", "PEMBAYARAN YURAN OLEH AHLI"},
    {"tc_adduser", "SELENGGARA PENGGUNAAN SISTEM"},
    {"tc_masuk", "KEMASUKKAN WANG SELAIN YURAN"},
    {"tc_cariwaris", "CARI WARIS BERDASARKAN 3 ABJAD MULA NAMA"},
    {"tc_keluar", "PENGELUARAN WANG SELAIN SUMBANGAN KHAIRAT"},
    {"tc_duitsemasa", "KEDUDUKAN KEWANGAN SEMASA"},
    {"tc_lap_transaksi", "LAPURAN TRANSAKI KELUAR/MASUK"},
    {"tc_tukar", "PERTUKARAN KETUA AHLI (TANPA MATI)"},
    {"tc_ct", "SENARAI AHLI YG ADA CATITAN"},
};
} // namespace

QString MainWindow::pageName(int index) { return QString::fromLatin1(pageTable[index].name); }
QString MainWindow::pageHeading(int index) { return QString::fromLatin1(pageTable[index].heading); }

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createPages();
    ui->TC->setCurrentIndex(tc_mula);
}

MainWindow::~MainWindow() { delete ui; }

QStackedWidget *MainWindow::pages() const { return ui->TC; }

void MainWindow::enableEntriesForLevel(const QString &level)
{
    Q_UNUSED(level) // the level table comes with the access rules
}

void MainWindow::createPages()
{
    for (int i = 0; i < PageCount; ++i) {
        QWidget *page = placeholderPage(i);
        ui->TC->addWidget(page);
    }
}

QWidget *MainWindow::placeholderPage(int index)
{
    auto *page = new QWidget;
    page->setObjectName(pageName(index));
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(pageHeading(index), page);
    heading->setObjectName(pageName(index) + QStringLiteral("_heading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(14);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addStretch();
    return page;
}
