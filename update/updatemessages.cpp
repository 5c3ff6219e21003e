/*
 * Shows the update's warning boxes modally, always in plain text format, so server-supplied text
 * such as a version is shown exactly as written.
 */
#include "update/updatemessages.h"

#include <QDir>

namespace UpdateMessages {

QString warningTitle()
{
    return QStringLiteral("Предупреждение");
}

void showPlain(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &informative,
               QWidget *parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // QMessageBox's default format guesses rich text, which would render markup contained in a
    // server version.
    box.setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // Blocks until the user closes the box.
    box.exec();
}

void showFailure(int code, const QString &reason)
{
    showPlain(QMessageBox::Warning, warningTitle(),
              QStringLiteral("Ошибка обновления:\n") + QStringLiteral("Код ошибки: %1").arg(code), reason);
}

void showNotesMissing(const QString &serverVersion)
{
    showPlain(QMessageBox::Warning, warningTitle(),
              QStringLiteral("Обнаружена новая версия на сайте: ") + serverVersion
                  + QStringLiteral("\nОписание изменений в новой версии получить не удалось."));
}

QString writeRightNeeded(const QString &folder)
{
    // toNativeSeparators shows the folder with backslashes on Windows.
    return QStringLiteral("Для обновления нужно право записи в папку программы:\n") + QDir::toNativeSeparators(folder);
}

} // namespace UpdateMessages
