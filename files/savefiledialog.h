#ifndef VORANTIX_SAVEFILEDIALOG_H
#define VORANTIX_SAVEFILEDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class SaveFileDialog;
}

// Asks which of the two CSV files to save (raw values, formula cells) and where.
class SaveFileDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SaveFileDialog(const QString &baseName, QWidget *parent = nullptr);
    ~SaveFileDialog() override;

    // The chosen path of each file, or the empty text when it is not to be written.
    QString basePath() const;
    QString calcPath() const;

private slots:
    void on_btnBase_clicked();
    void on_btnCalc_clicked();

private:
    Ui::SaveFileDialog *ui;
};

#endif
