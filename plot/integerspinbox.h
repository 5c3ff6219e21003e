#ifndef VORANTIX_INTEGERSPINBOX_H
#define VORANTIX_INTEGERSPINBOX_H

#include <QSpinBox>

// The whole-number editors of the parameter table (iq, axis, layer). They take
// digits with an optional sign and nothing else, whatever the system locale: the
// toolkit's own reading takes "1,5" for 15 under an English locale. Text that is
// no whole number stays as typed and is not taken (see DecimalSpinBox).
class IntegerSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit IntegerSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString &text) const override;
};

#endif
