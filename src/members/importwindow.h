#pragma once

#include "members/registerimport.h"

#include <QDialog>
#include <functional>

namespace Ui {
class ImportWindow;
}
class QComboBox;
struct AppContext;

// "Import Data Ahli": a register kept in a spreadsheet, shown in its first rows, its columns
// matched to the register's fields, checked whole, then imported in one transaction.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ImportWindow(AppContext &context, QWidget *parent = nullptr);
    ~ImportWindow() override;

    // The file dialogs; tests put their own answers here.
    std::function<QString()> chooseFile;
    std::function<QString(const QString &proposed)> chooseProblemsFile;

    // Reads the file, shows its first rows and the guessed mapping. False when it cannot be read.
    bool openFile(const QString &path);
    // The mapping as the clerk left it on screen.
    RegisterImport::Mapping mapping() const;
    // The combo box that maps one field.
    QComboBox *fieldCombo(RegisterImport::Field field) const;

public slots:
    void bt_pilihfailClick();
    void bt_semakClick();
    void bt_simpanmasalahClick();
    void bt_importClick();

private:
    void showProblems(const QList<RegisterImport::Problem> &problems);
    void mappingChanged();
    void runImport();
    RegisterImport::Defaults defaults() const;

    static constexpr int PreviewRows = 20;

    AppContext &m_context;
    Ui::ImportWindow *ui;
    RegisterImport::Table m_table;
    QList<RegisterImport::Problem> m_problems;
};
