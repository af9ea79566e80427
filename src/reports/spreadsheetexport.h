#pragma once

#include "ui/appcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>

class QLabel;
class QProgressBar;
class QThread;
class QWidget;

// The export of the whole register to a workbook, run from the main window's tool bar. The rows
// are read and written on a thread of their own with a connection of its own, so the window stays
// usable; the status bar shows the progress, and the cursor, label and bar come back to rest at
// the end whatever happened.
class SpreadsheetExport : public QObject {
    Q_OBJECT
public:
    SpreadsheetExport(AppContext &context, QWidget *window, QLabel *label, QProgressBar *bar,
                      QObject *parent = nullptr);
    // Stops an export under way and waits for it; the workbook it was writing is dropped.
    ~SpreadsheetExport() override;

    static QString fileName() { return QStringLiteral("khairat.xlsx"); }
    // The workbook's full path in the output folder of the settings.
    QString filePath() const;
    bool isRunning() const { return m_thread != nullptr; }

public slots:
    // Starts an export, unless one is under way; reads the register afresh every time.
    void ExportTableToExcel();

signals:
    // The export has ended and its message has been shown.
    void finished();

private:
    void showProgress(qint64 done, qint64 total);
    void threadFinished();

    AppContext &m_context;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_label;
    QPointer<QProgressBar> m_bar;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel = false;
    // Filled by the thread, read once it has finished.
    QString m_file;
    QString m_failure;
};
