#ifndef VORANTIX_SAVEFILEDIALOG_H
#define VORANTIX_SAVEFILEDIALOG_H

#include <QDialog>
#include <QString>
#include <QStringList>

namespace Ui {
class SaveFileDialog;
}

// Asks which of the two CSV files to save (raw values, formula cells) and where.
class SaveFileDialog : public QDialog
{
    Q_OBJECT
public:
    // The names proposed are the base name followed by the suffix, and by "_calc"
    // and the suffix.
    explicit SaveFileDialog(const QString &baseName, QWidget *parent = nullptr,
                            const QString &suffix = QStringLiteral(".csv"));
    ~SaveFileDialog() override;

    // The chosen path of each file, or the empty text when it is not to be written.
    QString basePath() const;
    QString calcPath() const;
    // The existing files picked with "Изменить" that still stand in their line edits
    // of the files to be written: the user chose to replace them.
    QStringList pickedPaths() const;

private slots:
    void on_btnBase_clicked();
    void on_btnCalc_clicked();

private:
    Ui::SaveFileDialog *ui;
    QString pickedBase;
    QString pickedCalc;
};

#endif
