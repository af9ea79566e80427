#include "accessrules.h"

#include "mainwindow.h"

namespace {
using Gate = AccessRules::Gate;
using Extra = AccessRules::Extra;
using MW = MainWindow;

// The refusals differ in wording from entry to entry; each is shown as it stands.
const QString notAllowed = QStringLiteral("Ekses menu tidak dibenarkan");
const QString notAllowedDot = QStringLiteral("Ekses menu tidak dibenarkan.");
} // namespace

const QList<AccessRules::EntryRule> &AccessRules::menuRules()
{
    static const QList<EntryRule> rules = {
        {"MenuItem3", Gate::Only, {"0", "1"}, QStringLiteral("Anda tiada hak ekses menu ini.."), MW::tc_adduser},
        {"MenuItem6", Gate::AllBut, {"3"}, notAllowed, MW::tc_ahlibaru},
        {"MenuItem7", Gate::AllBut, {"3"}, notAllowed, MW::tc_waris, Extra::Heads, "1"},
        {"MenuItem18", Gate::Everyone, {}, {}, MW::tc_ubh_ahli, Extra::Heads, "2"},
        {"MenuItem21", Gate::Everyone, {}, {}, MW::tc_padam},
        {"MenuItem9", Gate::Everyone, {}, {}, MW::tc_ct},
        {"MenuItem13", Gate::AllBut, {"3"}, QStringLiteral("Ekses menu ini tidak dibenarkan."), MW::tc_mati},
        {"MenuItem16", Gate::Everyone, {}, {}, MW::tc_cari},
        {"MenuItem23", Gate::Everyone, {}, {}, MW::tc_note},
        {"MenuItem32", Gate::Everyone, {}, {}, MW::tc_ubahstatus, Extra::Heads, "3"},
        {"MenuItem17", Gate::Everyone, {}, {}, MW::tc_bayaryuran, Extra::Heads, "4"},
        {"MenuItem24", Gate::Everyone, {}, {}, MW::tc_masuk, Extra::ReceiptDate},
        {"MenuItem27", Gate::Everyone, {}, {}, MW::tc_keluar, Extra::PaymentMoment},
        {"MenuItem11", Gate::Everyone, {}, {}, MW::tc_rep_aktif},
        {"MenuItem14", Gate::Everyone, {}, {}, MW::tc_rep_mati},
        {"MenuItem29", Gate::Everyone, {}, {}, MW::tc_duitsemasa, Extra::PositionDate},
        {"MenuItem30", Gate::Everyone, {}, {}, MW::tc_lap_transaksi, Extra::ReportDates},
        // The books' safe keeping: no page, the entry does its work after the level test.
        {"MenuItemSandaran", Gate::Only, {"1"}, notAllowed, NoPage},
        {"MenuItemPulih", Gate::Only, {"1"}, notAllowed, NoPage},
        {"MenuItemSemak", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        // Bringing in a register from a spreadsheet: for the secretaries, who keep the register.
        {"MenuItemImport", Gate::Only, {"1"}, notAllowed, NoPage},
        // Who changed what: for the secretaries, who keep the society's records.
        {"MenuItemJejak", Gate::Only, {"1"}, notAllowed, NoPage},
        // Receipts and the annual statement: for the secretaries and the treasurers.
        {"MenuItemResit", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        {"MenuItemPenyata", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        // The charts of the society at a glance: for the office holders who run its books.
        {"MenuItemRingkasan", Gate::Only, {"1", "2", "3"}, notAllowed, NoPage},
        // Fees owed with the reminder letters, and a household's history (its buttons on the
        // member search and update pages): for the secretaries and the treasurers.
        {"MenuItemTertunggak", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        {"bt_sejarahcari", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        {"bt_sejarahubah", Gate::Only, {"1", "2"}, notAllowed, NoPage},
    };
    return rules;
}

const QList<AccessRules::EntryRule> &AccessRules::toolBarRules()
{
    static const QList<EntryRule> rules = {
        // No post carries level "4", so these two let every user through.
        {"Rectangle11", Gate::AllBut, {"4"}, notAllowed, MW::tc_ahlibaru},
        {"Rectangle17", Gate::AllBut, {"4"}, notAllowed, MW::tc_waris, Extra::Heads, "1"},
        {"Rectangle15", Gate::Everyone, {}, {}, MW::tc_ubh_ahli, Extra::Heads, "2"},
        {"Rectangle14", Gate::Only, {"1"}, notAllowedDot, MW::tc_padam},
        {"Rectangle42", Gate::Only, {"1", "3"}, notAllowedDot, MW::tc_tukar, Extra::Heads, "5"},
        {"Rectangle13", Gate::Everyone, {}, {}, MW::tc_ct},
        {"Rectangle12", Gate::Only, {"1", "2", "3"}, QStringLiteral("Akses menu ini tidak dibenarkan.."), MW::tc_mati},
        {"Rectangle19", Gate::Everyone, {}, {}, MW::tc_cari},
        {"Rectangle37", Gate::Everyone, {}, {}, MW::tc_cariwaris},
        {"Rectangle21", Gate::Everyone, {}, {}, MW::tc_note},
        {"Rectangle24", Gate::Everyone, {}, {}, MW::tc_rep_aktif},
        {"Rectangle25", Gate::Everyone, {}, {}, MW::tc_rep_mati},
        {"RectangleRingkasan", Gate::Only, {"1", "2", "3"}, notAllowed, NoPage},
        {"RectangleTertunggak", Gate::Only, {"1", "2"}, notAllowed, NoPage},
        {"Rectangle27", Gate::Everyone, {}, {}, MW::tc_mula},
    };
    return rules;
}

const AccessRules::EntryRule *AccessRules::find(const QString &entry)
{
    for (const QList<EntryRule> *table : {&menuRules(), &toolBarRules()})
        for (const EntryRule &rule : *table)
            if (rule.entry == entry)
                return &rule;
    return nullptr;
}

bool AccessRules::allows(const EntryRule &rule, const QString &level)
{
    switch (rule.gate) {
    case Gate::Everyone:
        return true;
    case Gate::Only:
        return rule.levels.contains(level);
    case Gate::AllBut:
        return !rule.levels.contains(level);
    }
    return false;
}

const QList<AccessRules::LoginEnable> &AccessRules::loginEnables()
{
    static const QList<LoginEnable> table = {
        {"MenuItem3", {"1", "3"}},       {"MenuItem21", {"1", "3"}},      {"MenuItem9", {"1", "3"}},
        {"MenuItem23", {"1", "3"}},      {"MenuItem32", {"1", "3"}},      {"MenuItem17", {"1", "2", "3"}},
        {"MenuItem24", {"2", "3"}},      {"MenuItem27", {"2", "3"}},      {"MenuItem30", {"2", "3"}},
        {"Rectangle39", {"1", "2", "3"}},
    };
    return table;
}

QStringList AccessRules::enabledAtLogin(const QString &level)
{
    QStringList entries;
    for (const LoginEnable &e : loginEnables())
        if (e.levels.contains(level))
            entries.append(e.entry);
    return entries;
}
