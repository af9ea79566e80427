/*
 * Lets the user pick a membership status and preview the households that have it. The button is
 * enabled only when the combo's popup closes on a chosen entry. Clicking it reads the matching
 * households, handles a database error or an empty result with a message, and otherwise passes the
 * rows to the status template with the chosen status added as a variable.
 */
#include "statusreportpage.h"

#include "reports/reportoutput.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_statusreportpage.h"

StatusReportPage::StatusReportPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::StatusReportPage)
{
    ui->setupUi(this);
    // Starts with nothing chosen, so ComboBox5ClosePopup keeps the button off until an entry has
    // actually been picked.
    ui->ComboBox5->setCurrentIndex(-1);
    connect(ui->ComboBox5, &PopupComboBox::popupClosed, this, &StatusReportPage::ComboBox5ClosePopup);
    connect(ui->bt_rep_aktif, &QPushButton::clicked, this, &StatusReportPage::bt_rep_aktifClick);
    PageButtons::apply(this);
}

StatusReportPage::~StatusReportPage()
{
    delete ui;
}

void StatusReportPage::ComboBox5ClosePopup()
{
    ui->bt_rep_aktif->setEnabled(ui->ComboBox5->currentIndex() >= 0);
}

void StatusReportPage::bt_rep_aktifClick()
{
    const QString status = ui->ComboBox5->currentText();
    ReportData data;
    try {
        data = ReportStore(m_context.db).headsWithStatus(status);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. lapuran tidak dapat dijana."),
                      e.message());
        return;
    }
    // A status that no household has gets a notice instead of an empty report.
    if (data.isEmpty()) {
        m_context.messages->information(QStringLiteral("Tiada rekod untuk dipamerkan."));
        return;
    }
    // The template can then print which status the list is for.
    data.variables.insert(QStringLiteral("status"), status);
    ReportOutput::preview(m_context, ReportTemplates::status(), std::move(data), window());
}
