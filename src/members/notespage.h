#pragma once

#include "ui/appcontext.h"

#include <QWidget>

namespace Ui {
class NotesPage;
}

// Page tc_ct: the households with a note, and a note cleared once dealt with.
class NotesPage : public QWidget {
    Q_OBJECT
public:
    explicit NotesPage(AppContext &context, QWidget *parent = nullptr);
    ~NotesPage() override;

public slots:
    void Button7Click();
    void StringGrid2CellClick(int row);
    void Button6Click();
    void Button8Click();

private:
    // Empties the household's note once the clerk has said yes.
    void clearNote(const QString &icKetua);
    void emptyGrid();

    AppContext &m_context;
    Ui::NotesPage *ui;
    // The head's IC number of the row clicked on this page.
    QString m_icKetua;
};
