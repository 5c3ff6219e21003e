#include "plot/mainwindow.h"

#include "data/logcategories.h"
#include "platform/codepage.h"
#include "update/notesdocument.h"
#include "update/patchnotes.h"
#include "update/syncfetch.h"
#include "update/updateenvironment.h"

#include <QDialog>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QSizeF>
#include <QTextEdit>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The about dialog's width; its height follows the texts, at least this.
constexpr int aboutWidth = 520;
constexpr int aboutMinimumHeight = 200;

// A text resource into a label at the given size; a resource that cannot be
// opened leaves the label empty with the default font.
void fillFromResource(QLabel *label, const QString &path, int pointSize, bool codePage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (codePage) {
        // The about text is kept in the program's 8-bit code page.
        label->setText(CodePage::decode(file.readAll()));
    } else {
        QTextStream stream(&file);
        label->setText(stream.readAll());
    }
    QFont font;
    font.setPointSize(pointSize);
    label->setFont(font);
}

void showHistoryFailure()
{
    QMessageBox::warning(nullptr, QStringLiteral("Ошибка подключения"),
                         QStringLiteral("Не удалось получить историю обновлений. Проверьте подключение к интернету."),
                         QMessageBox::Ok);
}

} // namespace

void MainWindow::on_actionAbout_triggered()
{
    QDialog dialog(nullptr);

    auto *icon = new QLabel(&dialog);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/icons/log_ico.png"))
                        .scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto *version = new QLabel(&dialog);
    version->setWordWrap(true);
    fillFromResource(version, QStringLiteral(":/text/text/version.txt"), 12, false);

    auto *about = new QLabel(&dialog);
    about->setWordWrap(true);
    fillFromResource(about, QStringLiteral(":/text/text/about.txt"), 10, true);

    auto *texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(about);
    auto *row = new QHBoxLayout(&dialog);
    row->setSpacing(20);
    row->addWidget(icon);
    row->addLayout(texts);

    // Fixed, but as tall as the wrapped texts need at the width: at 400 × 200 the
    // about text was cut after its first line.
    dialog.setFixedSize(aboutWidth, qMax(aboutMinimumHeight, row->totalHeightForWidth(aboutWidth)));
    dialog.exec();
}

void MainWindow::on_actionCheckHistory_triggered()
{
    const QUrl notesUrl = UpdateEnvironment::serverUrl(QString::fromLatin1(UpdateEnvironment::notesPath));
    if (!notesUrl.isValid()) {
        qCDebug(lcUpdate) << "Сервер обновлений не задан:" << UpdateEnvironment::serverBaseForLog();
        showHistoryFailure();
        return;
    }
    const FetchResult fetched = fetchSynchronously(notesUrl, FetchLimit::notes);
    if (fetchFailed(fetched)) {
        showHistoryFailure();
        return;
    }

    auto *window = new QWidget(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QGridLayout(window);
    auto *edit = new QTextEdit(window);
    layout->addWidget(edit);
    // Markup the user pastes or drops in is taken as plain text: it could name
    // files for the toolkit to read, as the notes' own markup could.
    edit->setAcceptRichText(false);
    auto *notes = new NotesDocument(edit);
    notes->setDefaultFont(edit->font());
    // Handed over empty, and filled with no page size, as the edit keeps its own
    // document until it is shown: setDocument lays the document out at once at the
    // width of the edit not yet shown, some hundred pixels, where each long word
    // breaks into hundreds of lines (six times the time of the layout at the
    // window's width, which follows when it is shown).
    edit->setDocument(notes);
    notes->setPageSize(QSizeF(0, 0));
    notes->setNotes(limitShownNotes(decodeUpToNul(fetched.body).trimmed()));
    window->setWindowTitle(QStringLiteral("История обновлений"));
    window->resize(window->size());
    window->show();
}
