#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Who may use each menu entry and tool-bar button, the page it shows and what it prepares there,
// and which entries the login enables for each level. The menu and the tool bar have rules of
// their own: an entry reachable from both follows the rule of the control that was clicked.
class AccessRules {
public:
    enum class Gate {
        Everyone, // no level test
        Only,     // lets through the listed levels
        AllBut,   // refuses the listed level
    };

    // What an entry prepares on its page after the switch.
    enum class Extra {
        None,
        Heads,         // fills the page's head list (get_ahli with `heads`)
        ReceiptDate,   // dt_terima := today
        PaymentMoment, // DateEdit2 := now
        PositionDate,  // l_trk := today, short date
        ReportDates,   // Datedari, datehingga := today
    };

    static constexpr int NoPage = -1; // an entry that acts without showing a page

    struct EntryRule {
        EntryRule(QString entry, Gate gate, QStringList levels, QString refusal, int page,
                  Extra extra = Extra::None, QString heads = {})
            : entry(std::move(entry)), gate(gate), levels(std::move(levels)), refusal(std::move(refusal)),
              page(page), extra(extra), heads(std::move(heads))
        {
        }
        QString entry; // object name of the QAction
        Gate gate;
        QStringList levels; // the levels let through (Only) or the level refused (AllBut)
        QString refusal;
        int page; // or NoPage
        Extra extra;
        QString heads; // argument of get_ahli for Extra::Heads
    };

    struct LoginEnable {
        QString entry;
        QStringList levels;
    };

    static const QList<EntryRule> &menuRules();
    static const QList<EntryRule> &toolBarRules();
    // The rule of a menu entry or tool-bar button, or nullptr.
    static const EntryRule *find(const QString &entry);
    // The level test of a handler: exact comparison of the user's level text.
    static bool allows(const EntryRule &rule, const QString &level);

    // Entries the design leaves disabled and the login enables, with the levels that get them.
    static const QList<LoginEnable> &loginEnables();
    static QStringList enabledAtLogin(const QString &level);
};
