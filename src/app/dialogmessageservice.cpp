#include "dialogmessageservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {
QWidget *parentOr(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

// A box as narrow as a short text cuts the society's name in its title; and Qt wraps a message
// at about 420 px, where a file path, having no blank to break at, would be cut. The box takes
// the width of its longest line, within the screen.
void widen(QMessageBox &box, const QString &text)
{
    const QFontMetrics metrics(box.font());
    int longest = 0;
    for (const QString &line : text.split(u'\n'))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const QScreen *screen = box.screen();
    const int limit = std::max(360, screen ? screen->availableGeometry().width() * 3 / 4 : 1200);
    const int width = std::clamp(longest + metrics.averageCharWidth(), 360, limit);
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(width));
}
} // namespace

QString DialogMessageService::title() const
{
    return m_title.isEmpty() ? QApplication::applicationDisplayName() : m_title;
}

void DialogMessageService::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, parentOr(m_parent));
    widen(box, text);
    box.exec();
}

void DialogMessageService::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parentOr(m_parent));
    widen(box, text);
    box.exec();
}

void DialogMessageService::confirm(const QString &text, std::function<void(bool yes)> onAnswer)
{
    auto *box = new QMessageBox(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No,
                                parentOr(m_parent));
    box->setAttribute(Qt::WA_DeleteOnClose);
    widen(*box, text);
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Ya"));
    box->button(QMessageBox::No)->setText(QStringLiteral("Tidak"));
    // Every question asks before deleting or replacing: Enter or Escape must leave things as they are.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished, box, [box, onAnswer](int) {
        onAnswer(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    box->open();
}
