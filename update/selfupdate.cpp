/*
 * Runs the version check against the update server and, when the server offers a newer build, asks
 * the user whether to install it while showing the change notes. check builds the version address,
 * calls checkVersion and branches on its status. Only the newer-build case reaches askToInstall,
 * and only after the program's folder passes the write test. askToInstall fetches the notes file
 * synchronously, keeps the sections newer than the running version through collectPatchNotes, and
 * shows them in a message box. "Да" only emits installRequested, so the install itself is left to
 * whoever listens to that signal.
 */
#include "update/selfupdate.h"

#include "data/logcategories.h"
#include "update/patchnotes.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"
#include "update/updatemessages.h"
#include "update/versioncheck.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QMessageBox>

// The version is trimmed once here, so checkVersion and collectPatchNotes both get it without
// surrounding blanks.
SelfUpdate::SelfUpdate(const QString &runningVersion, const QString &name, QObject *parent)
    : QObject(parent), running(runningVersion.trimmed()), updateName(name)
{
}

void SelfUpdate::check(bool fromMenu)
{
    const QUrl versionUrl = UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::versionPath));
    // An invalid address comes from an unset or unusable server setting; only the server base is
    // logged.
    if (!versionUrl.isValid()) {
        // Without a usable server address no request is made, so the start never waits.
        qCDebug(lcUpdate) << "Сервер обновлений не задан:" << UpdateEnvironment::serverBaseForLog();
        return;
    }
    const VersionCheck result = checkVersion(running, versionUrl);
    // The logs name the cases: status 1 is a newer server build, 2 the same build, 3 an older one;
    // any other status is logged as a version that could not be fetched.
    switch (result.status) {
    case 1: {
        qCDebug(lcUpdate) << "Версия на сервере:" << result.serverVersion << "- Новая версия найдена";
        // An install that cannot write beside the executable would fail at every
        // "Да": a program installed for all users is not offered the update.
        const QString folder = QFileInfo(UpdateEnvironment::executablePath()).absolutePath();
        QString why;
        // folderTakesUpdate fills why with its reason. An automatic check stays silent; a check
        // from the menu shows the server version together with the write-right message and that
        // reason.
        if (!UpdateEnvironment::folderTakesUpdate(folder, &why)) {
            qCDebug(lcUpdate) << "Обновление не предлагается: нет права записи в папку программы" << folder << why;
            if (fromMenu)
                UpdateMessages::showPlain(QMessageBox::Warning, UpdateMessages::warningTitle(),
                                          QStringLiteral("Обнаружена новая версия на сайте: ") + result.serverVersion
                                              + QLatin1Char('\n') + UpdateMessages::writeRightNeeded(folder),
                                          why);
            break;
        }
        // The notes address is formed only here, so a check that finds no newer build never asks
        // for the notes file. The Answer that askToInstall returns is not used by check.
        askToInstall(result.serverVersion,
                     UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::notesPath)));
        break;
    }
    case 2:
        qCDebug(lcUpdate) << "Версия на сервере:" << result.serverVersion << "- У вас последняя версия";
        if (fromMenu)
            UpdateMessages::showPlain(QMessageBox::Warning, QStringLiteral("Уведомление"),
                                      QStringLiteral("У вас последняя версия:\n") + result.serverVersion);
        break;
    case 3:
        qCDebug(lcUpdate) << "Версия на сервере:" << result.serverVersion << "- Версия на сервере устаревшая";
        if (fromMenu)
            UpdateMessages::showPlain(QMessageBox::Warning, UpdateMessages::warningTitle(),
                                      QStringLiteral("Версия на сервере устаревшая:\n") + result.serverVersion);
        break;
    default:
        qCDebug(lcUpdate) << "Не удалось получить версию с сервера";
        break;
    }
}

SelfUpdate::Answer SelfUpdate::askToInstall(const QString &serverVersion, const QUrl &notesUrl)
{
    const FetchResult fetched = fetchSynchronously(notesUrl, FetchLimit::notes);
    // A notes file that cannot be fetched returns NotesFailed before any question, so
    // installRequested is never emitted from this path.
    if (fetchFailed(fetched)) {
        // A time-out is only logged; a failed fetch also tells the user.
        if (fetched.outcome == FetchResult::Failed)
            UpdateMessages::showNotesMissing(serverVersion);
        return NotesFailed;
    }

    const QString notes = collectPatchNotes(decodeUpToNul(fetched.body), running);
    // Empty means the file had no section, or its first section is the running build's. The user
    // is told the notes are missing and Install is returned, but installRequested is not emitted
    // here.
    if (notes.isEmpty()) {
        qCDebug(lcUpdate) << "В файле отсутствует список изменений";
        UpdateMessages::showNotesMissing(serverVersion);
        return Install;
    }

    QMessageBox box;
    box.setWindowTitle(UpdateMessages::warningTitle());
    // Rich text applies to the main text only, which is why the server version is HTML-escaped.
    // The notes go into the detailed text, which QMessageBox shows as plain text.
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<b>Обнаружена новая версия на сайте: %1</b>").arg(serverVersion.toHtmlEscaped()));
    box.setInformativeText(QStringLiteral("Желаете установить обновления сейчас?"));
    box.setDetailedText(notes);
    // Save and Discard serve only as the two buttons, relabelled "Да" and "Нет"; Save is the
    // default, so Enter chooses the install.
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard);
    QAbstractButton *yes = box.button(QMessageBox::Save);
    QAbstractButton *no = box.button(QMessageBox::Discard);
    yes->setText(QStringLiteral("Да"));
    no->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::Save);
    box.exec();
    if (box.clickedButton() == yes) {
        emit installRequested();
        return Install;
    }
    // When the box ends without either of the two buttons being the clicked one, OtherEnd is
    // returned.
    return box.clickedButton() == no ? Declined : OtherEnd;
}
