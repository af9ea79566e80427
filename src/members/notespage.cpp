/*
 * Lists every household with a note and clears one note at the clerk's request. Button7Click
 * reloads the grid from RegisterStore::notes. StringGrid2CellClick takes the head's IC from column
 * 0 into m_icKetua. Button6Click asks for confirmation before clearNote empties that note.
 * m_icKetua and the enabled state of Button6 change together, and emptying the grid clears both.
 */
#include "notespage.h"

#include "members/registerstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"

#include "ui_notespage.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QPointer>

NotesPage::NotesPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::NotesPage)
{
    ui->setupUi(this);
    ui->StringGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->StringGrid2->setColumnWidth(0, 150);
    ui->StringGrid2->setColumnWidth(1, 100);
    ui->StringGrid2->setColumnWidth(2, 300);
    connect(ui->Button7, &QPushButton::clicked, this, &NotesPage::Button7Click);
    connect(ui->StringGrid2, &QTableWidget::cellClicked, this, [this](int row, int) { StringGrid2CellClick(row); });
    // Enter on a row chooses it too, for the clerk at the keyboard.
    connect(ui->StringGrid2, &QTableWidget::cellActivated, this, [this](int row, int) { StringGrid2CellClick(row); });
    connect(ui->Button6, &QPushButton::clicked, this, &NotesPage::Button6Click);
    connect(ui->Button8, &QPushButton::clicked, this, &NotesPage::Button8Click);
    PageButtons::apply(this);
}

NotesPage::~NotesPage()
{
    delete ui;
}

// An emptied list has no row chosen: "Padam Catatan" waits for the next click.
void NotesPage::emptyGrid()
{
    ui->StringGrid2->setRowCount(0);
    m_icKetua.clear();
    ui->Button6->setEnabled(false);
}

void NotesPage::Button7Click()
{
    // The grid is emptied before the read, so a failed read or an empty result leaves no stale
    // rows and no chosen IC.
    emptyGrid();
    QList<RegisterStore::Note> notes;
    try {
        notes = RegisterStore(m_context.db).notes();
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. catatan tidak dapat dibaca."),
                      e.message());
        return;
    }
    if (notes.isEmpty()) {
        m_context.messages->information(QStringLiteral("Tiada rekod untuk dipamerkan..."));
        return;
    }
    ui->StringGrid2->setRowCount(int(notes.size()));
    for (int row = 0; row < notes.size(); ++row) {
        const RegisterStore::Note &n = notes.at(row);
        int column = 0;
        // Columns follow iclink, noahli, nama, catat; column 0 is what a click reads as the head's
        // IC.
        for (const QString &text : {n.iclink, n.noahli, n.nama, n.catat})
            ui->StringGrid2->setItem(row, column++, new QTableWidgetItem(text));
    }
}

void NotesPage::StringGrid2CellClick(int row)
{
    const QTableWidgetItem *item = ui->StringGrid2->item(row, 0);
    // A row with no item in column 0 leaves nothing chosen and the delete button off.
    m_icKetua = item ? item->text() : QString();
    ui->Button6->setEnabled(!m_icKetua.isEmpty());
}

void NotesPage::Button6Click()
{
    if (m_icKetua.isEmpty())
        return;
    // The IC is copied now, so clicking another row before the answer comes does not change which
    // note is cleared.
    const QString icKetua = m_icKetua;
    QPointer<NotesPage> self(this);
    m_context.messages->confirm(QStringLiteral("Padam catatan ini?"), [self, icKetua](bool yes) {
        if (yes && self)
            self->clearNote(icKetua);
    });
}

void NotesPage::clearNote(const QString &icKetua)
{
    // Disabled first so the same note is not cleared twice; its row stays in the grid until the
    // next listing.
    ui->Button6->setEnabled(false);
    try {
        RegisterStore(m_context.db).clearNote(icKetua);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal padam catatan waris ini..Sila hubungi Admin."),
                      e.message());
        return;
    }
    m_context.messages->information(QStringLiteral("Rekod catatan waris ini telah dipadam.."));
    StatusNotice::show(this, QStringLiteral("Catatan %1 dipadam.").arg(icKetua));
}

void NotesPage::Button8Click()
{
    emptyGrid();
    // Returns to the first page only when this page sits inside a QStackedWidget.
    if (auto *pages = qobject_cast<QStackedWidget *>(parentWidget()))
        pages->setCurrentIndex(0);
}
