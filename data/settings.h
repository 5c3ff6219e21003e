#ifndef VORANTIX_SETTINGS_H
#define VORANTIX_SETTINGS_H

#include <QObject>
#include <QStringList>
#include <QVariant>

// Keys of the "settings" INI file, addressed by number. 0..3 are file paths and
// announce their changes; 10 is the update server's address.
extern const QStringList settingsKeys;

class Settings : public QObject
{
    Q_OBJECT
public:
    enum Key {
        LastFile = 0,
        LastConfig = 1,
        LastDictionary = 2,
        LastView = 3,
        CountParametrs = 4,
        BytesOffset = 5,
        Pwm = 6,
        Signed = 7,
        Processor = 8,
        IntervalAutosave = 9,
        UpdateServer = 10
    };
    static constexpr int keyCount = 11;

    explicit Settings(QObject *parent = nullptr);
    ~Settings() override;

    QString group(int key) const;
    QVariant value(int key) const;
    void setValue(int key, const QVariant &value);

    // The settings object of the running application, or null without one.
    static Settings *instance();

signals:
    void dictionaryChanged(const QString &dictionary);
    void configChanged(const QString &dictionary);
    void fileChanged(const QString &dictionary);
    void viewChanged(const QString &dictionary);
};

#endif
