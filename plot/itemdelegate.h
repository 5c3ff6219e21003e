#ifndef VORANTIX_ITEMDELEGATE_H
#define VORANTIX_ITEMDELEGATE_H

#include <QStringList>
#include <QStyledItemDelegate>

class QCompleter;

// Item delegate of the parameter table; offers dictionary names while editing.
class ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ItemDelegate(QObject *parent = nullptr);
    ~ItemDelegate() override;

    QCompleter *completer = nullptr;
    QStringList dictionary;
    QString dictionaryPath;

public slots:
    bool setDictionary(QString dictionaryFile);
};

#endif
