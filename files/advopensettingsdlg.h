#ifndef VORANTIX_ADVOPENSETTINGSDLG_H
#define VORANTIX_ADVOPENSETTINGSDLG_H

#include <QDialog>
#include <QString>

QT_BEGIN_NAMESPACE
namespace Ui {
class AdvOpenSettingsDlg;
}
QT_END_NAMESPACE

// Asked before an interactive text read: a permanent or a change log, how a change
// log marks "no change", and whether to number the points instead of reading time.
class AdvOpenSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AdvOpenSettingsDlg(QWidget *parent = nullptr);
    ~AdvOpenSettingsDlg() override;

    int getLogType() const;
    bool needCoreAxis() const;
    int getAbsentMode() const;
    qint64 getAbsentValue() const;
    QString getAbsentSymbol() const;

private slots:
    void on_changeLogRadio_clicked();
    void on_permanentLogRadio_clicked();
    void on_symRadio_clicked();
    void on_emptyRadio_clicked();
    void on_valueRadio_clicked();
    void on_needCoreAxis_stateChanged(int state);

private:
    // The marking number and character are taken once, when OK is pressed.
    void storeAbsentMarker();

    int logType = 1;
    int absentMode = 1;
    QString absentSymbol;
    qint64 absentValue = 0;
    bool addCoreAxis = false;
    Ui::AdvOpenSettingsDlg *ui;
};

#endif
