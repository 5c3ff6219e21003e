#ifndef VORANTIX_PARSBOX_H
#define VORANTIX_PARSBOX_H

#include <QString>
#include <QWidget>

class Ui_ParsBox;

// The small panel under the parameter table that shows one value bit by bit or
// byte by byte, in label/value line pairs.
class ParsBox : public QWidget
{
    Q_OBJECT
public:
    explicit ParsBox(QWidget *parent = nullptr);
    ~ParsBox() override;

    void setSelectedName(const QString &name);
    void setValue(int v);
    void rebuildTableView();
    void fillAsBits();
    void fillAsBytes();
    bool fillCellAt(int row, int column, const QString &label, int number);
    int numItems() const;

    int orientation = 0;
    quint16 value = 0;
    int count = 8;
    Ui_ParsBox *ui = nullptr;

private:
    void fillItems(const QString &name, int bits);
    // fillCellAt without sizing the cells.
    bool placePair(int row, int column, const QString &label, int number);
    void resizeToContents();

private slots:
    void on_columnRowCount_valueChanged(int newCount);
    void on_selectTemplate_currentIndexChanged(int index);
    void on_tableOrientationBox_currentIndexChanged(int index);
};

#endif
