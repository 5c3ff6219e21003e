/*
 * Gathers the options for opening a binary log. The constructor fills the widgets from Settings
 * and the getters read them back when the dialog closes. The two browse buttons pick files under
 * baseDir's Dictionaries and Configs folders. After a config is picked, the user may take the
 * parameter count from that config's row count.
 */
#include "files/openbindialog.h"

#include "data/settings.h"
#include "files/configfile.h"

#include "ui_openbindialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

OpenBinDialog::OpenBinDialog(const QString &folder, QWidget *parent)
    : QDialog(parent), baseDir(folder), ui(new Ui::OpenBinDialog)
{
    // setupUi also connects the on_<widget>_clicked slots by name, so the browse buttons need no
    // explicit connect.
    ui->setupUi(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Настройки открытия файла"));
    Settings *settings = Settings::instance();
    ui->spinBytesOffset->setValue(settings->value(Settings::BytesOffset).toInt());
    ui->spinCountParams->setValue(settings->value(Settings::CountParametrs).toInt());
    ui->leDictionary->setText(settings->value(Settings::LastDictionary).toString());
    ui->leConfig->setText(settings->value(Settings::LastConfig).toString());
    ui->checkSigned->setChecked(settings->value(Settings::Signed).toBool());
    // Any stored processor other than exactly "TMS", an empty value included, selects the Intel
    // button.
    if (settings->value(Settings::Processor).toString() == QLatin1String("TMS"))
        ui->tmsRadioButton->setChecked(true);
    else
        ui->intelRadioButton->setChecked(true);
    ui->spinCountParams->setFocus();
    resize(sizeHint());
}

OpenBinDialog::~OpenBinDialog()
{
    // ui is created in the initializer list and owned here alone.
    delete ui;
}

int OpenBinDialog::bytesOffset() const
{
    return ui->spinBytesOffset->value();
}

int OpenBinDialog::countParams() const
{
    return ui->spinCountParams->value();
}

bool OpenBinDialog::isTms() const
{
    return ui->tmsRadioButton->isChecked();
}

bool OpenBinDialog::isSigned() const
{
    return ui->checkSigned->isChecked();
}

QString OpenBinDialog::config() const
{
    return ui->leConfig->text();
}

QString OpenBinDialog::dictionary() const
{
    return ui->leDictionary->text();
}

// The chooser's parent is nullptr, so it is not attached to this dialog's window.
void OpenBinDialog::on_btnChangeDictionary_clicked()
{
    // Whatever the chooser answers goes in: a cancel empties the field.
    ui->leDictionary->setText(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите словарь"),
                                                           baseDir + QStringLiteral("/Dictionaries"),
                                                           QStringLiteral("*.txt")));
}

void OpenBinDialog::on_btnChangeConfig_clicked()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Выберите конфиг"),
                                                      baseDir + QStringLiteral("/Configs"), QStringLiteral("*.csv"));
    // Unlike the dictionary button, a cancelled choice keeps the current config path.
    if (path.isEmpty())
        return;
    ui->leConfig->setText(path);

    // Lives on the stack; the layout, label and buttons are parented to it and go with it.
    QDialog question;
    question.setModal(true);
    question.setWindowTitle(QStringLiteral("Импорт конфига"));
    auto *layout = new QFormLayout(&question);
    layout->addRow(new QLabel(QStringLiteral("Импортировать количество элементов из конфига?"), &question));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &question);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Да"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Нет"));
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &question, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &question, &QDialog::reject);
    // "Нет" or closing the window keeps the count the user set.
    if (question.exec() != QDialog::Accepted)
        return;

    const ConfigFile::RowCount count = ConfigFile::countRows(path);
    switch (count.outcome) {
    case ConfigFile::RowCount::Outcome::Counted:
        ui->spinCountParams->setValue(count.rows); // its minimum of 1 applies to a header only
        break;
    // An unreadable config leaves the count unchanged and shows no message; the path stays chosen.
    case ConfigFile::RowCount::Outcome::Unreadable:
        break;
    }
}
