#pragma once

#include "ui/messageservice.h"

#include <QPointer>
#include <QWidget>

// Modal information and error boxes; confirmations open without blocking.
class DialogMessageService : public MessageService {
public:
    explicit DialogMessageService(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &text) override;
    void error(const QString &text) override;
    void confirm(const QString &text, std::function<void(bool yes)> onAnswer) override;

private:
    QPointer<QWidget> m_parent;
};
