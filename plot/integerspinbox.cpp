/*
 * A whole-number spin box that reads typed text with DecimalSpinBox::readTyped at zero decimals,
 * so any decimal or group separator is refused.
 */
#include "plot/integerspinbox.h"

#include "plot/decimalspinbox.h"

IntegerSpinBox::IntegerSpinBox(QWidget *parent) : QSpinBox(parent)
{
    setKeyboardTracking(false);
}

QValidator::State IntegerSpinBox::validate(QString &text, int &) const
{
    double number = 0;
    // With zero decimals "1,5" is refused outright; Intermediate keeps the text in the field.
    return DecimalSpinBox::readTyped(text, 0, minimum(), maximum(), &number) ? QValidator::Acceptable
                                                                            : QValidator::Intermediate;
}

int IntegerSpinBox::valueFromText(const QString &text) const
{
    double number = value();
    DecimalSpinBox::readTyped(text, 0, minimum(), maximum(), &number);
    // readTyped accepts only separator-free numbers within minimum..maximum, so the cast stays in
    // range; refused text keeps value().
    return static_cast<int>(number);
}

QString IntegerSpinBox::textFromValue(int number) const
{
    return QString::number(number);
}

// Left empty, so refused text stays exactly as typed.
void IntegerSpinBox::fixup(QString &) const {}
