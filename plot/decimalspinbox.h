#ifndef VORANTIX_DECIMALSPINBOX_H
#define VORANTIX_DECIMALSPINBOX_H

#include <QDoubleSpinBox>

// The multiplier editor of the parameter table. Whatever the system locale it
// takes '.' or ',' as the decimal separator and refuses group separators, so a
// typed "0,5" is one half and never 5 (the system's own reading takes ',' for a
// group separator under an English locale).
//
// Text that is no such number stays in the field as typed and is not taken: the
// box keeps its value. No keystroke is dropped, since dropping one turns "1 5" or
// "1,000.5" into a number that was never typed. The value follows the text only
// when it is interpreted (Enter, leaving the field, interpretText()).
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit DecimalSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString &text) const override;

    // A typed number: an optional sign, digits, at most one '.' or ',' followed by
    // at most `decimals` digits, blanks around it and nothing else, within
    // minimum .. maximum. True, with *value set, for such a text.
    static bool readTyped(const QString &text, int decimals, double minimum, double maximum, double *value);
};

#endif
