#pragma once

#include "cashbook/cashbook.h"
#include "ui/appcontext.h"

#include <QObject>
#include <QStringList>

class PopupComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

// What the other-income and expenditure pages share: a kind list with a code per entry, a
// description, an amount and a date, posted to the cash book in one direction; "Batal" follows
// the kind list, and a save or "Batal" empties everything but the date.
class CashEntryForm : public QObject {
public:
    struct Setup {
        CashBook::Direction direction = CashBook::Direction::Receipt;
        QStringList codes; // by index of the kind list
        PopupComboBox *kind = nullptr;
        QLineEdit *description = nullptr;
        QLineEdit *amount = nullptr;
        QDateTimeEdit *date = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *save = nullptr;
        QString savedMessage;
        QString notice; // the status bar's line after a save, %1 the receipt or voucher number
        QString failedMessage;
    };

    CashEntryForm(AppContext &context, const Setup &setup, QObject *parent);

    // Runs a handler on every key released in the amount field, as typing does.
    void onAmountKey(std::function<void()> handler);

    bool kindChosen() const;
    void kindClosed(); // "Batal" is enabled while a kind is chosen
    void save();
    void clear();

private:
    void post(const CashBook::Posting &p);

    AppContext &m_context;
    Setup m_setup;
};
