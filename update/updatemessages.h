#ifndef VORANTIX_UPDATEMESSAGES_H
#define VORANTIX_UPDATEMESSAGES_H

#include <QMessageBox>
#include <QString>

// The message boxes of the update road. Texts that carry what a server sent are
// shown as plain text, never as markup.
namespace UpdateMessages {

QString warningTitle();
void showPlain(QMessageBox::Icon icon, const QString &title, const QString &text,
               const QString &informative = QString(), QWidget *parent = nullptr);
// "Ошибка обновления:\nКод ошибки: <code>", with the reason as informative text.
void showFailure(int code, const QString &reason = QString());
void showNotesMissing(const QString &serverVersion);
// "Для обновления нужно право записи в папку программы:" and the folder.
QString writeRightNeeded(const QString &folder);

} // namespace UpdateMessages

#endif
