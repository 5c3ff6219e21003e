/*
 * Keeps the choices of the open-settings form in fields, which are updated as the radio buttons
 * and the check box are clicked and read through the getters after the dialog closes. The marking
 * number or character is copied from its input only when OK is pressed, and only for the mode then
 * chosen.
 */
#include "files/advopensettingsdlg.h"

#include "ui_advopensettingsdlg.h"

AdvOpenSettingsDlg::AdvOpenSettingsDlg(QWidget *parent) : QDialog(parent), ui(new Ui::AdvOpenSettingsDlg)
{
    ui->setupUi(this);
    // After the form's own connection to accept(), so it runs second.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, [this] { storeAbsentMarker(); });
}

AdvOpenSettingsDlg::~AdvOpenSettingsDlg()
{
    delete ui;
}

int AdvOpenSettingsDlg::getLogType() const
{
    return logType;
}

bool AdvOpenSettingsDlg::needCoreAxis() const
{
    return addCoreAxis;
}

int AdvOpenSettingsDlg::getAbsentMode() const
{
    return absentMode;
}

qint64 AdvOpenSettingsDlg::getAbsentValue() const
{
    return absentValue;
}

QString AdvOpenSettingsDlg::getAbsentSymbol() const
{
    return absentSymbol;
}

void AdvOpenSettingsDlg::on_changeLogRadio_clicked()
{
    // Log type 2 is set by the change-log button and 1, the default, by the permanent-log button;
    // only type 2 enables the change-log settings group.
    logType = 2;
    ui->changeLogSettings->setEnabled(true);
}

void AdvOpenSettingsDlg::on_permanentLogRadio_clicked()
{
    logType = 1;
    ui->changeLogSettings->setEnabled(false);
}

void AdvOpenSettingsDlg::on_symRadio_clicked()
{
    // Absent mode 3 comes from the symbol button, 1 from the empty button and 2 from the value
    // button; each mode enables only the input it reads.
    absentMode = 3;
    ui->symLine->setEnabled(true);
    ui->valueSpin->setEnabled(false);
}

void AdvOpenSettingsDlg::on_emptyRadio_clicked()
{
    absentMode = 1;
    ui->symLine->setEnabled(false);
    ui->valueSpin->setEnabled(false);
}

void AdvOpenSettingsDlg::on_valueRadio_clicked()
{
    absentMode = 2;
    ui->symLine->setEnabled(false);
    ui->valueSpin->setEnabled(true);
}

void AdvOpenSettingsDlg::on_needCoreAxis_stateChanged(int state)
{
    addCoreAxis = state != 0;
}

void AdvOpenSettingsDlg::storeAbsentMarker()
{
    if (absentMode == 2)
        absentValue = static_cast<qint64>(ui->valueSpin->value());
    else if (absentMode == 3)
        absentSymbol = ui->symLine->text();
}
