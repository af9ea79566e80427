/*
 * Draws a report into an in-memory PDF with QPdfWriter and saves it. When the layout's PdfSettings
 * ask for viewer preferences or encryption, it first rewrites those bytes through libqpdf. write
 * is the entry point, and applySettings is the qpdf step, taking and returning whole files as byte
 * arrays. The file is saved through QSaveFile, so the file at the target path changes only when
 * every byte was written and committed.
 */
#include "pdfexport.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSaveFile>

// Only the standard shared pointers of libqpdf.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace PdfExport {

QByteArray applySettings(const QByteArray &pdf, const PdfSettings &settings)
{
    QPDF document;
    document.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));

    // Only flags that are on are added. With none on, the catalog gets no ViewerPreferences entry.
    QPDFObjectHandle preferences = QPDFObjectHandle::newDictionary();
    const auto flag = [&](const char *key, bool on) {
        if (on)
            preferences.replaceKey(key, QPDFObjectHandle::newBool(true));
    };
    flag("/HideToolbar", settings.hideToolbar);
    flag("/HideMenubar", settings.hideMenubar);
    flag("/HideWindowUI", settings.hideWindowUI);
    flag("/FitWindow", settings.fitWindow);
    if (!preferences.getKeys().empty())
        document.getRoot().replaceKey("/ViewerPreferences", preferences);

    QPDFWriter writer(document);
    writer.setOutputMemory();
    if (settings.encrypt) {
        // Readers open it without a password; the permissions bind through an owner password
        // that nobody keeps: the report is never meant to be unlocked.
        const QByteArray owner = QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
                                 QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        // Uses R6 (AES-256) with an empty user password, with accessibility and metadata
        // encryption on. allowModify governs both assembly and other changes, allowAnnotate
        // governs both annotation and form filling, and printing is either full or none.
        writer.setR6EncryptionParameters("", owner.constData(), true, settings.allowCopy,
                                         settings.allowModify, settings.allowAnnotate, settings.allowAnnotate,
                                         settings.allowModify,
                                         settings.allowPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
    // The buffer is held by the writer's shared pointer, and its bytes are copied into the
    // QByteArray returned.
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

Result write(const ReportTemplate &layout, const ReportData &data, const QString &path,
             const ReportRenderer::Progress &progress)
{
    Result result;
    QByteArray bytes;
    {
        // The buffer and the writer end with this block, before bytes is used below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Khairat Kematian"));
        pdf.setTitle(layout.title.items.isEmpty() ? layout.name : layout.title.items.first().text);
        pdf.setResolution(600);
        bool stopped = false;
        // Wraps the caller's progress so that a refusal is remembered. stopped tells a cancel
        // apart from a drawing failure when render returns false. With no callback, nothing ever
        // stops the render.
        const ReportRenderer::Progress watch = [&](int page, int pages) {
            stopped = progress && !progress(page, pages);
            return !stopped;
        };
        if (!ReportRenderer(layout, data).render(&pdf, watch)) {
            result.cancelled = stopped;
            if (!stopped)
                result.error = QStringLiteral("PDF tidak dapat dilukis");
            return result;
        }
    }

    const PdfSettings &s = layout.pdf;
    // With every setting off, the rendered bytes are saved as they are and qpdf is not used.
    const bool plain = !s.encrypt && !s.hideToolbar && !s.hideMenubar && !s.hideWindowUI && !s.fitWindow;
    if (!plain) {
        try {
            bytes = applySettings(bytes, s);
        } catch (const std::exception &e) {
            // A qpdf failure at this step ends the export with its message, and nothing is saved.
            result.error = QString::fromLocal8Bit(e.what());
            return result;
        }
    }

    QSaveFile file(path);
    // A failed open, a short write or a failed commit reports the file's error string. Without
    // commit, the file already at path is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.written = true;
    return result;
}

} // namespace PdfExport
