#ifndef VORANTIX_SELFUPDATE_H
#define VORANTIX_SELFUPDATE_H

#include <QObject>
#include <QString>
#include <QUrl>

// The update road of one request: the check of the server's version, the question
// with the change notes, and the install (download, signature, swap), with their
// dialogs and message boxes. The main window only starts it and answers its two
// signals: installRequested (the user said "Да") and downloadError.
class QProgressDialog;

// Shows a download's progress of any 64-bit size on the dialog's int range (both
// numbers scaled down alike when the size passes it), or a busy indicator when the
// size is not known (total not above 0).
void showDownloadProgress(QProgressDialog &dialog, qint64 received, qint64 total);

class SelfUpdate : public QObject
{
    Q_OBJECT
public:
    // What askToInstall returns.
    enum Answer { Install = 0, Declined = 1, NotesFailed = 2, OtherEnd = 3 };

    // runningVersion is the version resource's text (it is trimmed here);
    // updateName is the executable's name on the server without its suffix.
    SelfUpdate(const QString &runningVersion, const QString &updateName, QObject *parent = nullptr);

    // Asks the server for its version. fromMenu also reports the same and an older
    // build; a newer one leads to askToInstall.
    void check(bool fromMenu);
    // Shows the change notes of the builds newer than the running one and asks
    // whether to install serverVersion; "Да" emits installRequested.
    Answer askToInstall(const QString &serverVersion, const QUrl &notesUrl);
    // Installs the server's build when it is newer than the running one and signed
    // by the publisher for that version. Returns when its dialogs have ended.
    void install();

signals:
    void installRequested();
    void downloadError(QString errorString);

private:
    QString running;
    QString updateName;
};

#endif
