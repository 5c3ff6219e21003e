#ifndef VORANTIX_OPENBINDIALOG_H
#define VORANTIX_OPENBINDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class OpenBinDialog;
}

// The options of a binary log: bytes to skip, values per row, byte order, sign, and
// the config and dictionary of the project. Filled from the settings.
class OpenBinDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OpenBinDialog(const QString &baseDir, QWidget *parent = nullptr);
    ~OpenBinDialog() override;

    int bytesOffset() const;
    int countParams() const;
    bool isTms() const;
    bool isSigned() const;
    QString config() const;
    QString dictionary() const;

    QString baseDir;

private slots:
    void on_btnChangeConfig_clicked();
    void on_btnChangeDictionary_clicked();

private:
    Ui::OpenBinDialog *ui;
};

#endif
