/*
 * Lets the user choose which of two CSV files to write and where, and remembers which paths came
 * from picking an existing file. The constructor fills the line edits, the browse slots overwrite
 * them and record the pick, and the getters read the boxes and edits once the dialog has run.
 */
#include "files/savefiledialog.h"

#include "ui_savefiledialog.h"

#include <QFileDialog>

SaveFileDialog::SaveFileDialog(const QString &baseName, QWidget *parent, const QString &suffix)
    : QDialog(parent), ui(new Ui::SaveFileDialog)
{
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Выбор формата сохранения данных"));
    // With baseName "log" and the default suffix, the proposals are "log.csv" and "log_calc.csv".
    ui->leBase->setText(baseName + suffix);
    ui->leCalc->setText(baseName + QStringLiteral("_calc") + suffix);
}

SaveFileDialog::~SaveFileDialog()
{
    delete ui;
}

QString SaveFileDialog::basePath() const
{
    return ui->cbBase->isChecked() ? ui->leBase->text() : QString();
}

QString SaveFileDialog::calcPath() const
{
    return ui->cbCalc->isChecked() ? ui->leCalc->text() : QString();
}

QStringList SaveFileDialog::pickedPaths() const
{
    QStringList picked;
    // A pick counts only while its box is checked and its edit still holds exactly the picked
    // text; typing over it or unchecking drops it.
    if (!pickedBase.isEmpty() && pickedBase == basePath())
        picked << pickedBase;
    if (!pickedCalc.isEmpty() && pickedCalc == calcPath())
        picked << pickedCalc;
    return picked;
}

// An open-file dialog picks an existing file to replace; a new name is typed in.
void SaveFileDialog::on_btnBase_clicked()
{
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл"), ui->leBase->text(),
                                                        QStringLiteral("*.csv"));
    // A cancelled file dialog returns the empty text, so the edit and the earlier pick stay as
    // they were.
    if (!chosen.isEmpty()) {
        ui->leBase->setText(chosen);
        pickedBase = chosen;
    }
}

void SaveFileDialog::on_btnCalc_clicked()
{
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите файл"), ui->leCalc->text(),
                                                        QStringLiteral("*.csv"));
    if (!chosen.isEmpty()) {
        ui->leCalc->setText(chosen);
        pickedCalc = chosen;
    }
}
