#pragma once

#include "ui/messageservice.h"

#include <QPointer>
#include <QWidget>

// Modal information and error boxes; confirmations open without blocking.
class DialogMessageService : public MessageService {
public:
    explicit DialogMessageService(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    // Every box is titled with the society's name; the program's name until it is known.
    void setTitle(const QString &title) { m_title = title; }
    QString title() const;

    void information(const QString &text) override;
    void error(const QString &text) override;
    void confirm(const QString &text, std::function<void(bool yes)> onAnswer) override;

private:
    QPointer<QWidget> m_parent;
    QString m_title;
};
