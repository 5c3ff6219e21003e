#include "plot/itemdelegate.h"

ItemDelegate::ItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

ItemDelegate::~ItemDelegate() = default;

bool ItemDelegate::setDictionary(QString dictionaryFile)
{
    // Loading the words is done with the table's editing; until then nothing loads.
    Q_UNUSED(dictionaryFile);
    return false;
}
