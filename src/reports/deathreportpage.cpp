/*
 * Lets the clerk pick one year or all years of deaths, reads them through ReportStore, rewrites
 * the payout column into the page's money format, and then either opens a preview or writes a PDF
 * into the output folder. The year box and the all-years check box together decide whether Button4
 * is enabled. The suffix, which is the year typed or SEMUA, names the file and is also passed to
 * the report as the variable tahun.
 */
#include "deathreportpage.h"

#include "core/money.h"
#include "reports/reportoutput.h"
#include "reports/reportpreview.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_deathreportpage.h"

#include <QDir>

namespace {
// Button4 is enabled only when the year box holds exactly this many characters. Whether they are
// digits is not checked here.
constexpr int YearLength = 4;

// The payout as the death page writes it ("#000.00"): the server's decimal column gives it
// back with four decimals.
void showPayoutAsWritten(ReportData &data)
{
    // column() gives a negative index when the data has no jum_khairat column, and then nothing is
    // changed.
    const int column = data.column(QStringLiteral("jum_khairat"));
    if (column < 0)
        return;
    const int n = int(data.columns.size());
    for (int r = 0; r < data.rowCount(); ++r) {
        // values is one flat list, row after row, so row r, column c sits at r * n + c. For
        // example, with 5 columns, row 2, column 3 is index 13. v is a reference, so the cell is
        // rewritten in place.
        QString &v = data.values[qsizetype(r) * n + column];
        try {
            // Empty cells are skipped. A value Money::fromDb cannot read raises MoneyError, and
            // that cell keeps its text.
            if (!v.isEmpty())
                v = Money::fromDb(v).format(QStringLiteral("#000.00"));
        } catch (const MoneyError &) {
            // kept as it stands
        }
    }
}
} // namespace

DeathReportPage::DeathReportPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::DeathReportPage)
{
    ui->setupUi(this);
    // The caption names the folder the file goes to.
    const QString folder = ReportOutput::folderName(m_context.settings);
    // The caption shows a sample path with xxxx where the year goes.
    ui->RadioButton2->setText(
        QStringLiteral("Save to PDF (\"%1\")")
            .arg(QDir::toNativeSeparators(QDir(folder).filePath(fileName(QStringLiteral("xxxx"))))));
    connect(ui->Edit10, &QLineEdit::textChanged, this, &DeathReportPage::Edit10KeyUp);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &DeathReportPage::CheckBox1Change);
    connect(ui->Button4, &QPushButton::clicked, this, &DeathReportPage::Button4Click);
    PageButtons::apply(this);
}

DeathReportPage::~DeathReportPage()
{
    delete ui;
}

QString DeathReportPage::fileName(const QString &suffix)
{
    return QStringLiteral("khairatmati_") + suffix + QStringLiteral(".pdf");
}

void DeathReportPage::Edit10KeyUp()
{
    ui->Button4->setEnabled(ui->Edit10->text().length() == YearLength);
}

void DeathReportPage::CheckBox1Change()
{
    const bool all = ui->CheckBox1->isChecked();
    ui->Edit10->setEnabled(!all);
    // With all years checked, the year box is ignored and the button is enabled whatever it holds.
    // Unchecked, the four-character rule of Edit10KeyUp applies again.
    ui->Button4->setEnabled(all || ui->Edit10->text().length() == YearLength);
}

void DeathReportPage::Button4Click()
{
    const bool all = ui->CheckBox1->isChecked();
    const QString year = ui->Edit10->text();
    const QString suffix = all ? QStringLiteral("SEMUA") : year;
    ReportData data;
    try {
        // An empty string asks ReportStore for every year.
        data = ReportStore(m_context.db).deaths(all ? QString() : year);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. lapuran tidak dapat dijana."),
                      e.message());
        return;
    }
    // With no rows, the clerk is told and nothing is previewed or written.
    if (data.isEmpty()) {
        m_context.messages->information(QStringLiteral("Tiada Rekod Kematian Pada Tahun ") + year);
        return;
    }
    showPayoutAsWritten(data);
    data.variables.insert(QStringLiteral("tahun"), suffix);

    // For the preview, the data is moved into it, and it is given the PDF name built from the
    // suffix as typed.
    if (ui->RadioButton1->isChecked()) {
        ReportPreview *preview =
            ReportOutput::preview(m_context, ReportTemplates::deaths(), std::move(data), window());
        preview->setPdfName(fileName(suffix));
        return;
    }
    // The year typed names the file: only a plain name is taken, never a path.
    QString safeSuffix = suffix;
    // Each character that is not a letter or digit becomes an underscore, so a typed "../x" gives
    // khairatmati____x.pdf.
    for (QChar &c : safeSuffix)
        if (!c.isLetterOrNumber())
            c = u'_';
    const QString path = ReportOutput::pathIn(m_context, fileName(safeSuffix));
    // The done message shows only when writePdf reports the file written; otherwise nothing more
    // is shown here.
    if (ReportOutput::writePdf(m_context, ReportTemplates::deaths(), data, path, window()).written)
        m_context.messages->information(ReportOutput::doneMessage());
}
