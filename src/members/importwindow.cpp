/*
 * A dialog that imports the member register from a CSV or XLSX file. openFile reads the file into
 * m_table, previews up to PreviewRows rows, and fills a combo box per import field with "(tiada)"
 * followed by the file's columns, preselecting the columns RegisterImport::guess proposes.
 * mapping() turns each combo's index into a column number, -1 meaning none. "Semak" runs
 * RegisterImport::check and lists the problems, "Import" asks for confirmation and then runs
 * RegisterImport::run with a progress bar, and any change of mapping clears the listed problems.
 * The problems can be saved as CSV. File choices go through the chooseFile and chooseProblemsFile
 * function members set in the constructor.
 */
#include "importwindow.h"

#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/filedialogs.h"
#include "ui/messageservice.h"

#include "ui_importwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>

namespace {
// Item 0 of every mapping combo; choosing it maps the field to no column.
const QString noColumn = QStringLiteral("(tiada)");
} // namespace

ImportWindow::ImportWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::ImportWindow)
{
    ui->setupUi(this);
    // The dialog is deleted when closed, which is why the confirmation below holds it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    chooseFile = [this] {
        return FileDialogs::openFileName(this, QStringLiteral("Pilih fail data ahli"),
                                         m_context.settings.outputFolder,
                                         QStringLiteral("Data ahli (*.csv *.xlsx)"));
    };
    chooseProblemsFile = [this](const QString &proposed) {
        return FileDialogs::saveFileName(this, QStringLiteral("Simpan senarai masalah"), proposed,
                                         QStringLiteral("CSV (*.csv)"));
    };

    ui->grd_padanan->setRowCount(RegisterImport::FieldCount);
    for (int f = 0; f < RegisterImport::FieldCount; ++f) {
        const auto field = RegisterImport::Field(f);
        ui->grd_padanan->setItem(f, 0, new QTableWidgetItem(RegisterImport::label(field)));
        auto *combo = new QComboBox(ui->grd_padanan);
        // Each combo is named "c_" followed by the field's key.
        combo->setObjectName(QStringLiteral("c_") + RegisterImport::key(field));
        combo->addItem(noColumn);
        ui->grd_padanan->setCellWidget(f, 1, combo);
        // Any change of column for any field clears the problems found under the old mapping.
        connect(combo, &QComboBox::currentIndexChanged, this, &ImportWindow::mappingChanged);
    }
    ui->grd_padanan->resizeColumnToContents(0);
    ui->grd_masalah->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    connect(ui->bt_pilihfail, &QPushButton::clicked, this, &ImportWindow::bt_pilihfailClick);
    connect(ui->bt_semak, &QPushButton::clicked, this, &ImportWindow::bt_semakClick);
    connect(ui->bt_simpanmasalah, &QPushButton::clicked, this, &ImportWindow::bt_simpanmasalahClick);
    connect(ui->bt_import, &QPushButton::clicked, this, &ImportWindow::bt_importClick);
    connect(ui->bt_tutup, &QPushButton::clicked, this, &QDialog::close);
}

ImportWindow::~ImportWindow()
{
    delete ui;
}

QComboBox *ImportWindow::fieldCombo(RegisterImport::Field field) const
{
    // The field's value is its row, since row f of the grid was built for field f.
    return qobject_cast<QComboBox *>(ui->grd_padanan->cellWidget(field, 1));
}

RegisterImport::Mapping ImportWindow::mapping() const
{
    RegisterImport::Mapping m(RegisterImport::FieldCount, -1);
    for (int f = 0; f < RegisterImport::FieldCount; ++f)
        m[f] = fieldCombo(RegisterImport::Field(f))->currentIndex() - 1; // item 0 is "(tiada)"
    return m;
}

RegisterImport::Defaults ImportWindow::defaults() const
{
    // The society's town and postcode from the settings, handed to check and run as defaults.
    return {m_context.settings.societyTown, m_context.settings.societyPostcode};
}

void ImportWindow::bt_pilihfailClick()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        openFile(path);
}

bool ImportWindow::openFile(const QString &path)
{
    // On failure the error is shown and the earlier table, preview and mapping stay as they were.
    RegisterImport::Table table = RegisterImport::readFile(path);
    if (!table.ok()) {
        m_context.messages->error(table.error);
        return false;
    }
    m_table = std::move(table);
    ui->e_failimport->setText(QDir::toNativeSeparators(path));

    // The first rows as the file has them, numbered as a spreadsheet numbers them.
    const int columns = int(m_table.headings.size());
    // A file with fewer rows than PreviewRows is previewed whole.
    const int rows = std::min(PreviewRows, int(m_table.rows.size()));
    ui->grd_pratonton->clear();
    ui->grd_pratonton->setColumnCount(columns);
    ui->grd_pratonton->setRowCount(rows);
    ui->grd_pratonton->setHorizontalHeaderLabels(m_table.headings);
    QStringList numbers;
    for (int r = 0; r < rows; ++r) {
        // The row number the file gives each row; a row with none listed shows 0.
        numbers << QString::number(m_table.rowNumbers.value(r));
        for (int c = 0; c < columns; ++c)
            ui->grd_pratonton->setItem(r, c, new QTableWidgetItem(m_table.rows.at(r).value(c)));
    }
    ui->grd_pratonton->setVerticalHeaderLabels(numbers);
    ui->grd_pratonton->resizeColumnsToContents();

    const RegisterImport::Mapping guessed = RegisterImport::guess(m_table.headings);
    for (int f = 0; f < RegisterImport::FieldCount; ++f) {
        QComboBox *combo = fieldCombo(RegisterImport::Field(f));
        // Blocked so refilling the combos does not clear the problems once per field;
        // mappingChanged runs once below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(noColumn);
        for (int c = 0; c < columns; ++c)
            combo->addItem(QStringLiteral("%1. %2").arg(c + 1).arg(m_table.headings.at(c)));
        // A field the guess leaves out or sets to -1 gets "(tiada)".
        combo->setCurrentIndex(guessed.value(f, -1) + 1);
    }
    mappingChanged();
    ui->l_statusimport->setText(
        QStringLiteral("%1 baris data dalam fail. Semak padanan lajur, kemudian tekan Semak "
                       "atau Import.")
            .arg(m_table.rows.size()));
    // "Semak" and "Import" are enabled only once a file has been read successfully.
    ui->bt_semak->setEnabled(true);
    ui->bt_import->setEnabled(true);
    return true;
}

// Problems found under another mapping no longer hold.
void ImportWindow::mappingChanged()
{
    // Also the progress bar, since a finished or failed run no longer matches the new mapping.
    showProblems({});
    ui->pb_import->setValue(0);
}

void ImportWindow::showProblems(const QList<RegisterImport::Problem> &problems)
{
    m_problems = problems;
    ui->grd_masalah->setRowCount(int(problems.size()));
    for (int r = 0; r < problems.size(); ++r) {
        const RegisterImport::Problem &p = problems.at(r);
        ui->grd_masalah->setItem(r, 0, new QTableWidgetItem(QString::number(p.row)));
        ui->grd_masalah->setItem(r, 1, new QTableWidgetItem(p.column));
        ui->grd_masalah->setItem(r, 2, new QTableWidgetItem(p.message));
    }
    // Saving is offered only while there are problems to save.
    ui->bt_simpanmasalah->setEnabled(!problems.isEmpty());
}

void ImportWindow::bt_semakClick()
{
    QList<RegisterImport::Problem> problems;
    // The wait cursor is restored on both the failing and the normal path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        problems = RegisterImport::check(m_context.db, m_table, mapping(), m_context.session, defaults());
    } catch (const DbError &e) {
        QApplication::restoreOverrideCursor();
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Semakan data ahli gagal."), e.message());
        return;
    }
    QApplication::restoreOverrideCursor();
    showProblems(problems);
    ui->l_statusimport->setText(
        problems.isEmpty()
            ? QStringLiteral("Tiada masalah dalam %1 baris data. Tekan Import untuk menyimpan.")
                  .arg(m_table.rows.size())
            : QStringLiteral("%1 masalah ditemui. Betulkan fail, kemudian pilih fail itu semula.")
                  .arg(problems.size()));
}

void ImportWindow::bt_simpanmasalahClick()
{
    // For "D:/data/ahli.xlsx" the proposed name is "D:/data/ahli-masalah.csv".
    const QFileInfo source(m_table.ok() ? ui->e_failimport->text() : QString());
    const QString proposed =
        QDir(source.absolutePath()).filePath(source.completeBaseName() + QStringLiteral("-masalah.csv"));
    const QString path = chooseProblemsFile(proposed);
    if (path.isEmpty())
        return;
    QFile f(path);
    // Failing to open, write or flush each gives the same error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(RegisterImport::problemsCsv(m_problems)) < 0 || !f.flush()) {
        m_context.messages->error(QStringLiteral("RALAT!..Senarai masalah tidak dapat disimpan: %1")
                                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_context.messages->information(
        QStringLiteral("Senarai masalah disimpan dalam %1").arg(QDir::toNativeSeparators(path)));
}

void ImportWindow::bt_importClick()
{
    QPointer<ImportWindow> window(this);
    m_context.messages->confirm(QStringLiteral("Import %1 baris daripada %2 ke dalam daftar ahli?")
                                    .arg(m_table.rows.size())
                                    .arg(QFileInfo(ui->e_failimport->text()).fileName()),
                                [window](bool yes) {
                                    if (window && yes)
                                        window->runImport();
                                });
}

void ImportWindow::runImport()
{
    // The file choice, both buttons and the mapping grid are locked so the run cannot be started
    // again or its mapping changed while it goes on.
    for (QWidget *w : {static_cast<QWidget *>(ui->bt_pilihfail), static_cast<QWidget *>(ui->bt_semak),
                       static_cast<QWidget *>(ui->bt_import), static_cast<QWidget *>(ui->grd_padanan)})
        w->setEnabled(false);
    ui->pb_import->setRange(0, 100);
    ui->pb_import->setValue(0);
    ui->l_statusimport->setText(QStringLiteral("Sebentar, data ahli sedang diimport....."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RegisterImport::Result result;
    QString failure;
    try {
        result = RegisterImport::run(m_context.db, m_table, mapping(), m_context.session, defaults(),
                                     [this](qint64 done, qint64 total) {
                                         // Computed in 64 bits before narrowing: 250 rows of 1000
                                         // give 25; a total of 0 gives 100.
                                         ui->pb_import->setValue(total > 0 ? int(done * 100 / total) : 100);
                                         // Lets the bar repaint during the run while keeping
                                         // clicks and keys out.
                                         QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                     });
    } catch (const DbError &e) {
        // Only the message is kept; the page is unlocked before it is shown.
        failure = e.message();
    }
    QApplication::restoreOverrideCursor();
    ui->bt_pilihfail->setEnabled(true);
    ui->grd_padanan->setEnabled(true);
    ui->bt_semak->setEnabled(true);
    if (!failure.isEmpty()) {
        ui->pb_import->setValue(0);
        ui->bt_import->setEnabled(true);
        ui->l_statusimport->setText(QStringLiteral("Import gagal. Tiada rekod disimpan."));
        Failure::show(m_context.messages,
                      QStringLiteral("RALAT!..Import data ahli gagal. Tiada rekod disimpan."), failure);
        return;
    }
    // Problems found by the run itself are listed as "Semak" lists them, and "Import" is offered
    // again.
    if (!result.problems.isEmpty()) {
        ui->pb_import->setValue(0);
        ui->bt_import->setEnabled(true);
        showProblems(result.problems);
        ui->l_statusimport->setText(
            QStringLiteral("%1 masalah ditemui. Betulkan fail, kemudian pilih fail itu semula.")
                .arg(result.problems.size()));
        m_context.messages->information(
            QStringLiteral("Terdapat %1 masalah dalam fail. Tiada rekod disimpan.")
                .arg(result.problems.size()));
        return;
    }
    // Imported once: the same file again would only meet its own rows in the books.
    ui->pb_import->setValue(100);
    // The counts of households and heirs the run reports.
    const QString done = QStringLiteral("Import selesai: %1 isi rumah dan %2 waris disimpan.")
                             .arg(result.households)
                             .arg(result.heirs);
    ui->l_statusimport->setText(done);
    m_context.messages->information(done);
}
