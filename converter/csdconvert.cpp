#include "converter/csdconvert.h"

CsdConvert::CsdConvert(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("CsdConvert"));
    resize(560, 647);
}

CsdConvert::~CsdConvert() = default;
