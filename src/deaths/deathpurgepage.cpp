/*
 * Lists the deaths of a past year and deletes them once the clerk confirms. A listing records its
 * year in m_listedYear and enables delete. Any edit of the year box forgets that listing, so
 * delete cannot act on a year that is no longer shown. The confirmation is asynchronous: the purge
 * runs only if the same year is still listed when the clerk answers. The current year is refused
 * both when listing and again when purging.
 */
#include "deathpurgepage.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "deaths/deathstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"
#include "ui/uppercasevalidator.h"

#include "ui_deathpurgepage.h"

#include <QPointer>

namespace {
bool isCurrentYear(const QString &year)
{
    // This compares text with the digits of today's year, so only an exact match counts as the
    // current year.
    return year == QString::number(Clock::today().year());
}

const QString currentYearRefused = QStringLiteral("Tidak boleh padam data tahun semasa.");
} // namespace

DeathPurgePage::DeathPurgePage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::DeathPurgePage)
{
    ui->setupUi(this);
    UpperCaseValidator::apply(ui->Edit3);
    ui->sgrid3->setColumnWidth(0, 150);
    ui->sgrid3->setColumnWidth(1, 360);

    connect(ui->bt_del_mati, &QPushButton::clicked, this, &DeathPurgePage::bt_del_matiClick);
    connect(ui->Edit3, &QLineEdit::returnPressed, this, [this] {
        if (ui->bt_del_mati->isEnabled())
            bt_del_matiClick();
    });
    connect(ui->bt_del_old, &QPushButton::clicked, this, &DeathPurgePage::bt_del_oldClick);
    // Changing even one character of the year drops the listing and disables delete until a new
    // listing is made.
    connect(ui->Edit3, &QLineEdit::textChanged, this, &DeathPurgePage::forgetListing);
    PageButtons::apply(this);
}

DeathPurgePage::~DeathPurgePage()
{
    delete ui;
}

void DeathPurgePage::forgetListing()
{
    m_listedYear.clear();
    ui->bt_del_old->setEnabled(false);
}

void DeathPurgePage::bt_del_matiClick()
{
    const QString year = ui->Edit3->text().trimmed();
    // The current year is refused before anything is read, so it is never listed and delete never
    // becomes enabled for it.
    if (isCurrentYear(year)) {
        m_context.messages->information(currentYearRefused);
        return;
    }
    QList<DeathStore::Death> deaths;
    try {
        deaths = DeathStore(m_context.db).deathsOfYear(year);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..gagal baca data kematian.."), e.message());
        return;
    }
    if (deaths.isEmpty()) {
        m_context.messages->information(QStringLiteral("Tiada Rekod Untuk Dibersihkan.."));
        return;
    }
    // A year is recorded only when it has at least one death, so delete is enabled only while
    // there are rows shown to delete.
    m_listedYear = year;
    ui->bt_del_old->setEnabled(true);
    // The row count is set to the number of deaths, which replaces any earlier listing.
    ui->sgrid3->setRowCount(int(deaths.size()));
    for (int row = 0; row < deaths.size(); ++row) {
        const DeathStore::Death &d = deaths.at(row);
        // The three columns are the IC number, the name, and the death date in its display form.
        const QString cells[] = {d.icmati, d.nama, DateText::shown(d.tarikhmati)};
        for (int column = 0; column < 3; ++column)
            ui->sgrid3->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void DeathPurgePage::bt_del_oldClick()
{
    if (m_listedYear.isEmpty())
        return;
    // The year is copied now, so the callback can tell whether the listing changed while the
    // question was open.
    const QString year = m_listedYear;
    QPointer<DeathPurgePage> page(this);
    m_context.messages->confirm(QStringLiteral("Padam data ahli yang mati tahun ini?"),
                                [page, year](bool yes) {
                                    // Only the year still listed when the clerk answers.
                                    if (yes && page && page->m_listedYear == year)
                                        page->purge(year);
                                });
}

void DeathPurgePage::purge(const QString &year)
{
    if (isCurrentYear(year)) { // the calendar may have turned since the listing
        m_context.messages->information(currentYearRefused);
        return;
    }
    try {
        DeathStore(m_context.db).purgeYear(year);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..gagal padam data kematian.."), e.message());
        return;
    }
    // After a successful purge the listing is dropped and the grid emptied, so a second delete
    // needs a new listing.
    m_listedYear.clear();
    ui->bt_del_old->setEnabled(false);
    ui->sgrid3->setRowCount(0);
    m_context.messages->information(QStringLiteral("Rokod Data Kematian ") + ui->Edit3->text() +
                                    QStringLiteral(" Telah Dipadamkan..."));
    StatusNotice::show(this, QStringLiteral("Data kematian tahun %1 dibersihkan.").arg(ui->Edit3->text()));
}
