// The main window's frame: the tool-bar icons, the status bar, the About box and the login
// window created with it, the password change from the menu, and the exits.
#include "mainwindow.h"

#include "aboutbox.h"
#include "loginwindow.h"
#include "reports/spreadsheetexport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

void MainWindow::setUpFrame()
{
    Q_INIT_RESOURCE(images); // the pictures live in a static library
    // Every window of the program, the login and the About box too, shows the desktop icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/appicon.svg")));

    // One icon per tool-bar button, named after the button.
    for (QAction *action : ui->ToolBar1->actions()) {
        if (!action->isSeparator())
            action->setIcon(QIcon(QStringLiteral(":/images/%1.svg").arg(action->objectName())));
    }
    ui->ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // 45 by 50 buttons and 7 wide separators: the whole row fits the window's 992 width.
    ui->ToolBar1->setStyleSheet(
        QStringLiteral("QToolButton { min-width: 45px; max-width: 45px; min-height: 50px; max-height: 50px; "
                       "padding: 0px; margin: 0px; } QToolBar { spacing: 0px; padding: 0px; } "
                       "QToolBar::separator { width: 7px; }"));

    // Status bar: a centred bold line over a full-width progress bar, both for the export.
    auto *panel = new QWidget(ui->StatusBar1);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("Label114"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFixedHeight(17);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto *progress = new QProgressBar(panel);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    progress->setOrientation(Qt::Horizontal);
    progress->setFixedHeight(15);
    progress->setTextVisible(false);
    progress->setValue(0);
    layout->addWidget(label);
    layout->addWidget(progress);
    ui->StatusBar1->addWidget(panel, 1);
    m_export = new SpreadsheetExport(m_context, this, label, progress, this);
    m_export->setObjectName(QStringLiteral("SpreadsheetExport"));

    // Created once after the main window and shown again and again; the About box waits until it
    // is first asked for, so that the login comes up sooner.
    m_login = new LoginWindow(m_context, *this, this);

    connect(ui->MenuItem31, &QAction::triggered, this, &MainWindow::MenuItem31Click);
    connect(ui->MenuItem4, &QAction::triggered, this, &MainWindow::MenuItem4Click);
    connect(ui->Rectangle29, &QAction::triggered, this, &MainWindow::Rectangle29Click);
    connect(ui->Rectangle31, &QAction::triggered, this, &MainWindow::Rectangle31Click);
    connect(m_login, &LoginWindow::terminateRequested, this, &MainWindow::terminateRequested);
    // exit(), not quit(): quit() first asks every window to close and gives up when one
    // refuses, as the login window does while it is shown.
    connect(this, &MainWindow::terminateRequested, qApp, [] { QCoreApplication::exit(0); });
}

// The dialogs are modal but do not block the caller: the main window stays unusable while
// one is open, and the handlers can be driven from tests.
void MainWindow::FormShow()
{
    // With the main window's own native window made, the desktop keeps the login over it even
    // when the main window is shown after the login.
    winId();
    m_login->setPage(LoginWindow::LoginPage);
    // Before the main window is shown the login cannot be centred on it: it goes where the
    // maximized main window's middle will be, the middle of the screen's free area.
    if (!isVisible())
        if (const QScreen *s = screen())
            m_login->move(s->availableGeometry().center() - m_login->rect().center());
    m_login->show();
}

void MainWindow::showMaximizedUnderLogin()
{
    if (m_login->isVisible())
        m_login->installEventFilter(this); // see eventFilter()
    else
        showMaximized();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The login's first paint: it is on screen, the clerk can type; the main window follows.
    if (watched == m_login && event->type() == QEvent::Paint) {
        m_login->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::showMaximized);
    }
    return QMainWindow::eventFilter(watched, event);
}

AboutBox *MainWindow::aboutBox()
{
    if (!m_about)
        m_about = new AboutBox(this);
    return m_about;
}

void MainWindow::MenuItem31Click()
{
    m_login->prepareChange();
    m_login->show();
}

void MainWindow::Rectangle29Click()
{
    aboutBox()->show();
}

void MainWindow::MenuItem4Click()
{
    emit terminateRequested();
}

void MainWindow::Rectangle31Click()
{
    emit terminateRequested();
}

void MainWindow::showEvent(QShowEvent *event)
{
    // The page on show is made with the window, not before.
    ensurePage(ui->TC->currentIndex());
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void MainWindow::FormClose()
{
    m_context.db.close();
}
