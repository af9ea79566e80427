#pragma once

#include <QDialog>

namespace Ui {
class AboutBox;
}

// The About box TForm2: the society's logo, the program's name and version.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
    ~AboutBox() override;

private:
    Ui::AboutBox *ui;
};
