#include "plot/decimalspinbox.h"

DecimalSpinBox::DecimalSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setKeyboardTracking(false);
}

bool DecimalSpinBox::readTyped(const QString &text, int decimals, double minimum, double maximum, double *value)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        ++i;
    int digits = 0;
    int fraction = 0;
    bool separator = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            if (separator)
                ++fraction;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separator) {
            separator = true;
        } else {
            // A group separator, a second decimal separator, a blank inside, a letter.
            return false;
        }
    }
    if (digits == 0 || fraction > decimals || (separator && decimals == 0))
        return false;
    QString plain = t;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    if (!ok || number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

QValidator::State DecimalSpinBox::validate(QString &text, int &) const
{
    double number = 0;
    return readTyped(text, decimals(), minimum(), maximum(), &number) ? QValidator::Acceptable
                                                                       : QValidator::Intermediate;
}

double DecimalSpinBox::valueFromText(const QString &text) const
{
    double number = value();
    readTyped(text, decimals(), minimum(), maximum(), &number);
    return number;
}

// The separator of the system locale when it is one of the two accepted, so the
// editor looks as it always did; a full stop otherwise.
QString DecimalSpinBox::textFromValue(double number) const
{
    QString text = QString::number(number, 'f', decimals());
    if (locale().decimalPoint() == QLatin1Char(','))
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Nothing to mend: the toolkit's fixup would drop the locale's group separator,
// which may be the ',' typed as a decimal separator.
void DecimalSpinBox::fixup(QString &) const {}
