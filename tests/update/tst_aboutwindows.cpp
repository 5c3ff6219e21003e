#include "processmeter.h"
#include "residentmemory.h"
#include "testapp.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "data/settings.h"
#include "plot/mainwindow.h"
#include "update/patchnotes.h"
#include "update/updateenvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkProxy>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {
const QByteArray notesPath = "/all_public/Quillenbrook/raw/branch/master/Readme.md";
const QString historyFailure = QStringLiteral(
    "Ошибка подключения|Не удалось получить историю обновлений. Проверьте подключение к интернету.");
} // namespace

// The about dialog and the update history window of the help menu.
class TestAboutWindows : public QObject, private UpdateWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aboutDialogShowsIconVersionAndText();
    void aboutScreenshot();
    void historyShowsTheNotesTrimmed_data();
    void historyShowsTheNotesTrimmed();
    void historyFailuresWarn_data();
    void historyFailuresWarn();
    void hugeNotesOpenTheHistoryAtOnce_data();
    void hugeNotesOpenTheHistoryAtOnce();
    void longWordsOpenTheHistoryAsAPlainTextEditWould_data();
    void longWordsOpenTheHistoryAsAPlainTextEditWould();

private:
    void call(const char *slot) { QVERIFY(QMetaObject::invokeMethod(window.get(), slot, Qt::DirectConnection)); }

};

void TestAboutWindows::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestAboutWindows::init()
{
    QVERIFY(setUp());
}

void TestAboutWindows::cleanup()
{
    for (QWidget *w : historyWindows())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool closed = historyWindows().isEmpty();
    QVERIFY(tearDown());
    QVERIFY(closed);
}

void TestAboutWindows::aboutDialogShowsIconVersionAndText()
{
    struct Seen {
        bool found = false;
        QString title;
        QSize size, minimum, maximum;
        QSize iconSize;
        QString version, about;
        int versionPoints = 0, aboutPoints = 0;
        bool versionWraps = false, aboutWraps = false;
        int spacing = -1;
        bool versionAboveAbout = false;
        // Each text's laid-out height fits its label, and the label the dialog.
        bool textsFit = false;
        QString fit;
    } s;
    script->add([&s](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog || qobject_cast<QMessageBox *>(w))
            return false;
        s.found = true;
        s.title = dialog->windowTitle();
        s.size = dialog->size();
        s.minimum = dialog->minimumSize();
        s.maximum = dialog->maximumSize();
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        if (labels.size() == 3) {
            s.iconSize = labels.at(0)->pixmap(Qt::ReturnByValue).size();
            s.version = labels.at(1)->text();
            s.versionPoints = labels.at(1)->font().pointSize();
            s.versionWraps = labels.at(1)->wordWrap();
            s.about = labels.at(2)->text();
            s.aboutPoints = labels.at(2)->font().pointSize();
            s.aboutWraps = labels.at(2)->wordWrap();
            s.versionAboveAbout = labels.at(1)->geometry().bottom() <= labels.at(2)->geometry().top();
            s.textsFit = true;
            for (QLabel *text : {labels.at(1), labels.at(2)}) {
                const QRect box = text->geometry();
                const int needed = text->heightForWidth(box.width());
                s.fit += QStringLiteral("label %1 needs %2 at width %3; ")
                             .arg(QString::number(box.height()), QString::number(needed),
                                  QString::number(box.width()));
                s.textsFit = s.textsFit && needed <= box.height() && dialog->rect().contains(box);
            }
        }
        if (auto *row = qobject_cast<QHBoxLayout *>(dialog->layout()))
            s.spacing = row->spacing();
        dialog->reject();
        return true;
    });
    call("on_actionAbout_triggered");

    QVERIFY(s.found);
    QVERIFY(s.title.isEmpty() || s.title == QCoreApplication::applicationName());
    // A fixed size, as tall as the wrapped texts need.
    QCOMPARE(s.minimum, s.size);
    QCOMPARE(s.maximum, s.size);
    QVERIFY(s.size.width() >= 400);
    QVERIFY(s.size.height() >= 200);
    QVERIFY2(s.textsFit, qPrintable(s.fit));
    QCOMPARE(s.iconSize, QSize(128, 128));
    // The whole version resource, line end included.
    QCOMPARE(s.version, QStringLiteral("1.1.33\r\n"));
    QCOMPARE(s.versionPoints, 12);
    QVERIFY(s.versionWraps);
    // The about text is kept in the 8-bit code page and shows as Russian text.
    QVERIFY(s.about.startsWith(QStringLiteral("Vorantix ")));
    QVERIFY(s.about.contains(QStringLiteral("CSV")));
    QVERIFY(s.about.contains(QRegularExpression(QStringLiteral("[а-яА-Я]{4}"))));
    QVERIFY(!s.about.contains(QChar::ReplacementCharacter));
    QCOMPARE(s.aboutPoints, 10);
    QVERIFY(s.aboutWraps);
    QCOMPARE(s.spacing, 20);
    QVERIFY(s.versionAboveAbout);
}

// Not a check: with VORANTIX_ABOUT_SCREENSHOT set to a file name (run it under
// Xvfb with QT_QPA_PLATFORM=xcb) it saves the about dialog as shown.
void TestAboutWindows::aboutScreenshot()
{
    const QString target = qEnvironmentVariable("VORANTIX_ABOUT_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("set VORANTIX_ABOUT_SCREENSHOT to a file name to take a screenshot");
    QVERIFY2(!QFontDatabase().families().isEmpty(), "no font found: texts would vanish");
    bool saved = false;
    script->add([&](QWidget *w) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog || qobject_cast<QMessageBox *>(w))
            return false;
        QTest::qWait(300);
        saved = dialog->grab().save(target);
        dialog->reject();
        return true;
    });
    call("on_actionAbout_triggered");
    QVERIFY(saved);
}

void TestAboutWindows::historyShowsTheNotesTrimmed_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank lines around")
        << QByteArray("\n\n  ## build 1.1.34\n- faster\n\n\n") << "## build 1.1.34\n- faster";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("up to the first NUL") << QByteArray("notes\0junk", 10) << "notes";
    QTest::newRow("UTF-8") << QByteArray("Исправления\n") << "Исправления";
}

void TestAboutWindows::historyShowsTheNotesTrimmed()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    server->file(notesPath, file);
    script->add(answerBox(&seen));
    call("on_actionCheckHistory_triggered");

    QVERIFY(seen.isEmpty());
    const QList<QWidget *> windows = historyWindows();
    QCOMPARE(windows.size(), 1);
    QWidget *history = windows.first();
    QVERIFY(history->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!history->isModal());
    QVERIFY(!history->parentWidget());
    QVERIFY(qobject_cast<QGridLayout *>(history->layout()));
    const QList<QTextEdit *> edits = history->findChildren<QTextEdit *>();
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.first()->toPlainText(), text);
    QVERIFY(!edits.first()->isReadOnly());

    // Each call opens a further window; closing one deletes it.
    call("on_actionCheckHistory_triggered");
    QCOMPARE(historyWindows().size(), 2);
    QPointer<QWidget> first = history;
    history->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(historyWindows().size(), 1);
}

void TestAboutWindows::historyFailuresWarn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("time-out") << "silent";
    QTest::newRow("not found") << "404";
    QTest::newRow("no server set") << "none";
}

void TestAboutWindows::historyFailuresWarn()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("silent")) {
        UpdateEnvironment::setFetchTimeoutForTests(300);
        server->silent(notesPath);
    } else if (kind == QLatin1String("none")) {
        Settings::instance()->setValue(Settings::UpdateServer, QString());
    }
    script->add(answerBox(&seen));
    call("on_actionCheckHistory_triggered");
    QCOMPARE(titlesAndTexts(seen), QStringList{historyFailure});
    QVERIFY(historyWindows().isEmpty());
    QCOMPARE(server->requested.isEmpty(), kind == QLatin1String("none"));
}

void TestAboutWindows::hugeNotesOpenTheHistoryAtOnce_data()
{
    // Notes files of 4 MiB, the fetch's bound, each a different load.
    const int size = 4 << 20;
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("start");
    QByteArray onlyCuts = QByteArray("## ").repeated(size / 3 + 1);
    onlyCuts.truncate(size);
    QTest::newRow("only \"## \"") << onlyCuts << "## ## ";
    QByteArray lines = QByteArray("- fix\n").repeated(size / 6);
    QTest::newRow("short lines") << lines << "- fix\n- fix\n";
    QTest::newRow("one word") << QByteArray(size, 'x') << "xxx";
    QByteArray cyrillic = QByteArray("Исправления ").repeated(size / 23);
    QTest::newRow("two-byte letters") << cyrillic << "Исправления ";
    QByteArray marks = "x" + QByteArray("\xcc\x81").repeated(64) + " ";
    QTest::newRow("combining marks") << marks.repeated(size / marks.size()) << "x\u0301";
    // The edit gives the separators back as line ends.
    QTest::newRow("paragraph separators") << QByteArray("a\xe2\x80\xa9").repeated(size / 4) << "a\na\n";
}

void TestAboutWindows::hugeNotesOpenTheHistoryAtOnce()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, start);
    server->file(notesPath, file);
    script->add(answerBox(&seen));

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    QElapsedTimer clock;
    clock.start();
    call("on_actionCheckHistory_triggered");
    const qint64 ready = clock.elapsed();
    const qint64 readyCpu = ProcessMeter::cpuMs() - cpuBefore;
    const QList<QWidget *> windows = historyWindows();
    QCOMPARE(windows.size(), 1);
    QTextEdit *edit = windows.first()->findChild<QTextEdit *>();
    QVERIFY(edit);
    // Shown, laid out and painted.
    QVERIFY(QTest::qWaitForWindowExposed(windows.first()));
    edit->viewport()->repaint();
    const qint64 painted = clock.elapsed();
    const qint64 paintedCpu = ProcessMeter::cpuMs() - cpuBefore;
    const qint64 rise = ResidentMemory::peak() - before;

    // "## " alone took 6 s and 220 MB before the notes were bounded, one word several
    // minutes; now about a third of a second.
    QVERIFY2(readyCpu < hugeNotesCpuMs, qPrintable(QString::number(readyCpu)));
    QVERIFY2(paintedCpu < 2 * hugeNotesCpuMs, qPrintable(QString::number(paintedCpu)));
    QVERIFY2(rise < hugeNotesRoom, qPrintable(QString::number(rise >> 20)));
    // The window appears at once, on a busy machine too.
    QVERIFY2(ready < TestBounds::answerMs, qPrintable(QString::number(ready)));
    QVERIFY2(painted < TestBounds::answerMs, qPrintable(QString::number(painted)));
    QVERIFY(seen.isEmpty());
    // The text is cut near 256 KiB and says so on its last line.
    const QString text = edit->toPlainText();
    QVERIFY2(text.size() <= 256 * 1024 + 64, qPrintable(QString::number(text.size())));
    QVERIFY(text.startsWith(start));
    QVERIFY(text.endsWith(QStringLiteral("\n… (список изменений сокращён)")));
}

void TestAboutWindows::longWordsOpenTheHistoryAsAPlainTextEditWould_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray words = QByteArray(4000, 'x').append(' ').repeated(60).trimmed();
    QTest::newRow("60 words of 4000 letters") << words;
    // Plain text past the bounds, as a line of 240,000 characters that must not wrap.
    QTest::newRow("the same inside <pre>") << "<pre>" + words + "</pre>";
    QTest::newRow("the same inside <p>") << "<p>" + words + "</p>";
}

void TestAboutWindows::longWordsOpenTheHistoryAsAPlainTextEditWould()
{
    // The history window from the menu pick until it is painted, against a plain
    // text edit given the same shown notes with setText (as the window did before its
    // markup was bounded), in the same process and after it, with the fonts warm.
    // A filled document handed to the edit was laid out six times as long: at once,
    // at the width of the edit not yet shown.
    QFETCH(QByteArray, file);
    server->file(notesPath, file);
    script->add(answerBox(&seen));
    // Shown, painted and laid out to the end (the edit lays out what it does not
    // show a piece at a time afterwards).
    auto shownCpu = [](QWidget *window, QTextEdit *edit, qint64 cpuBefore) {
        if (!QTest::qWaitForWindowExposed(window))
            return qint64(-1);
        edit->viewport()->repaint();
        edit->document()->documentLayout()->documentSize();
        return ProcessMeter::cpuMs() - cpuBefore;
    };

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    qint64 cpuBefore = ProcessMeter::cpuMs();
    call("on_actionCheckHistory_triggered");
    const QList<QWidget *> windows = historyWindows();
    QCOMPARE(windows.size(), 1);
    QTextEdit *edit = windows.first()->findChild<QTextEdit *>();
    QVERIFY(edit);
    const qint64 historyCpu = shownCpu(windows.first(), edit, cpuBefore);
    const qint64 rise = ResidentMemory::peak() - before;
    QVERIFY(historyCpu >= 0);
    QVERIFY(seen.isEmpty());

    QWidget plain;
    auto *layout = new QGridLayout(&plain);
    auto *plainEdit = new QTextEdit(&plain);
    layout->addWidget(plainEdit);
    cpuBefore = ProcessMeter::cpuMs();
    plainEdit->setText(limitShownNotes(QString::fromUtf8(file).trimmed()));
    plain.resize(plain.size());
    plain.show();
    const qint64 plainCpu = shownCpu(&plain, plainEdit, cpuBefore);
    QVERIFY(plainCpu >= 0);
    qInfo("%s: history window %lld ms, plain text edit %lld ms of processor time; peak resident rise %.1f MiB",
          QTest::currentDataTag(), historyCpu, plainCpu, rise / 1048576.0);

    QVERIFY2(historyCpu < 2 * plainCpu + TestBounds::briefCpuMs / 4,
             qPrintable(QStringLiteral("%1 ms against %2 ms").arg(historyCpu).arg(plainCpu)));
    QVERIFY2(historyCpu < 2 * hugeNotesCpuMs, qPrintable(QString::number(historyCpu)));
    QVERIFY2(rise < hugeNotesRoom, qPrintable(QString::number(rise >> 20)));
}

VORANTIX_TEST_MAIN(TestAboutWindows)
#include "tst_aboutwindows.moc"
