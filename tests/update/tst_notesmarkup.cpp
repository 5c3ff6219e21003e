/*
 * Tests how the update history window and the update question show change notes written as markup.
 * Each test serves the notes from the fixture's local server, triggers the main window's history
 * slot or asks a SelfUpdate to install, and inspects the resulting text edit. markupBounds checks
 * markupWithinBounds directly, and the other tests check three things. Notes within the bounds
 * must match what a plain QTextEdit makes of them. Notes past the bounds must show as their own
 * text within processor time and resident memory limits. An inotify watch on a pictures folder
 * proves that nothing the markup names is opened. init calls the fixture's setUp and cleanup calls
 * its tearDown, after deleting any history windows left open.
 */
#include "processmeter.h"
#include "residentmemory.h"
#include "testapp.h"
#include "testbounds.h"
#include "testhttpserver.h"
#include "testworkdir.h"
#include "updatetesthelpers.h"

#include "update/notesdocument.h"
#include "update/notesmarkup.h"
#include "update/patchnotes.h"
#include "update/selfupdate.h"

#include <QAbstractButton>
#include <QNetworkProxy>
#include <QTextEdit>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Laying out notes past the bounds took minutes: 20 tables inside one another 15 s,
// 25 more than 147 s. What is shown now costs a fraction of a second; under the
// sanitizers everything runs several times slower, and their allocator holds freed
// memory, so the resident size says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 layoutCpuBoundMs = 40000;
// A negative room turns the resident memory checks off, since each is guarded by notesRoom > 0;
// the processor bound is ten times the ordinary one.
constexpr qint64 notesRoom = -1;
#else
// 4000 ms of processor time for one whole showing.
constexpr qint64 layoutCpuBoundMs = 4000;
// 64 << 20 = 67108864 bytes of peak resident rise.
constexpr qint64 notesRoom = qint64(64) << 20;
#endif

// Counts the opens of every file in a folder, whoever makes them.
class OpenWatch
{
public:
    // Opens a non-blocking inotify instance; if the folder cannot be watched the descriptor is
    // closed and set to -1, so isValid reports the failure instead of a watch that silently sees
    // nothing.
    explicit OpenWatch(const QString &folder)
        : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Watching a directory reports opens of the files inside it with their names, and opens of
        // the directory itself with no name.
        if (fd >= 0 && inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Closes only a descriptor that was actually opened.
    ~OpenWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Copies are refused because two of them would close the same descriptor twice.
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return fd >= 0; }
    // The opens seen since the last call, with the names opened.
    QStringList opened()
    {
        QStringList names;
        // Aligned for inotify_event so that the cast below reads properly aligned headers.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // The descriptor is non-blocking, so once the queue is empty read returns -1 and the
            // loop ends; a call drains everything queued and never waits.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // Events vary in length: a header of sizeof(inotify_event) bytes followed by len bytes
            // of null-padded name, so each step skips both.
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    names.append(event->len ? QString::fromLocal8Bit(event->name) : QStringLiteral("(folder)"));
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return names;
    }

private:
    // -1 means no watch.
    int fd = -1;
};

} // namespace

// The change notes in markup: the history window lays out what keeps within the
// bounds as a text edit would and shows the rest as plain text, and neither it nor
// the update question loads anything the markup names.
class TestNotesMarkup : public QObject, private UpdateWindowFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void markupBounds_data();
    void markupBounds();
    void ordinaryMarkupLooksAsATextEditShowsIt_data();
    void ordinaryMarkupLooksAsATextEditShowsIt();
    void markupPastTheBoundsShowsAsPlainText_data();
    void markupPastTheBoundsShowsAsPlainText();
    void historyLoadsNothingTheNotesName_data();
    void historyLoadsNothingTheNotesName();
    void questionLoadsNothingTheNotesName();

private:
    // Opens the history window on the notes; shows, lays out and paints it, at its
    // own size and at a narrow one. Null when no window came.
    QTextEdit *showHistory(const QByteArray &notes)
    {
        // The notes are served at the notes path for this call only.
        server->file(UpdatePaths::notes, notes);
        // Any message box is recorded in seen, so callers can check that no warning came.
        script->add(answerBox(&seen));
        // A direct connection runs the slot to its end before returning; false means the slot
        // could not be invoked.
        if (!QMetaObject::invokeMethod(window.get(), "on_actionCheckHistory_triggered", Qt::DirectConnection))
            return nullptr;
        // value(0) gives null when no window opened, so a failed fetch returns null instead of
        // crashing.
        QWidget *history = historyWindows().value(0);
        if (!history || !QTest::qWaitForWindowExposed(history, TestBounds::answerMs))
            return nullptr;
        auto *edit = history->findChild<QTextEdit *>();
        if (!edit)
            return nullptr;
        // Painted first at the window's own size, then narrowed to 200 pixels so the text reflows;
        // processEvents delivers the resize before the second paint, and both layouts fall inside
        // the caller's measurement.
        edit->viewport()->repaint();
        history->resize(200, history->height());
        QApplication::processEvents();
        edit->viewport()->repaint();
        return edit;
    }
    // The "@" in the data rows is replaced with this folder's path.
    QString pictures() const { return work->filePath(QStringLiteral("pictures")); }
    // The path as bytes, ready to splice into the notes.
    QByteArray inPictures(const char *name) const { return QFile::encodeName(pictures()) + '/' + name; }
};

void TestNotesMarkup::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestNotesMarkup::init()
{
    QVERIFY(setUp());
}

void TestNotesMarkup::cleanup()
{
    // Deleted outright rather than closed, so no window outlives the fixture's tearDown.
    qDeleteAll(historyWindows());
    QVERIFY(tearDown());
}

void TestNotesMarkup::markupBounds_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("within");
    QTest::newRow("ordinary") << "<h2>build 1.1.34</h2><ul><li><b>faster</b> reading</li></ul>" << true;
    // Items, cells and paragraphs left open close one another instead of nesting, so 100 of each
    // stay shallow.
    QTest::newRow("items, cells and paragraphs left open")
        << "<ul>" + QString("<li><p>item").repeated(100) + "</ul><table>"
               + QString("<tr><td>a<td>b").repeated(100) + "</table>" + QString("<p>text").repeated(100)
        << true;
    // Sixteen unclosed elements are the deepest nesting allowed; the next row goes one past it.
    QTest::newRow("16 elements inside one another") << QString("<div>").repeated(16) + "x" << true;
    QTest::newRow("17 elements inside one another") << QString("<div>").repeated(17) + "x" << false;
    QTest::newRow("end tags end what they name") << QString("<div><span>x</span></div>").repeated(100) << true;
    // An end tag also closes what was opened inside it, so the 100 repeats never pile up depth.
    QTest::newRow("an end tag ends what is open inside") << QString("<div><b><i>x</div>").repeated(100) << true;
    QTest::newRow("empty elements") << QString("<br><hr><img src=x><div/>").repeated(100) << true;
    QTest::newRow("'>' inside a quoted value") << QString("<a title=\"a>b\" href='c>d'>x</a>").repeated(100) << true;
    // 8192 lines of two tags each give 16384 tags, the most allowed; the extra <br> of the next
    // row makes 16385.
    QTest::newRow("16384 tags") << QString("<b>a</b>\n").repeated(8192) << true;
    QTest::newRow("16385 tags") << QString("<b>a</b>\n").repeated(8192) + "<br>" << false;
    QTest::newRow("comments count as tags") << QString("<!-- a > b -->").repeated(16385) << false;
    // A "<" followed by a space or digit opens no tag, so these 40000 characters count no tags.
    QTest::newRow("'<' that opens no tag") << QString("a < b, 2<3 ").repeated(20000) << true;
    // An unended quoted value swallows the rest, so the 20 <div> after it are not counted.
    QTest::newRow("an unended tag") << QString("<div class=\"x") + QString("<div>").repeated(20) << true;
    // 341 × 3 = 1023 characters plus the "b" of the second sheet make 1024 in all; the tag name is
    // matched case-insensitively.
    QTest::newRow("style sheets of 1024 characters")
        << "<style>" + QString("p{}").repeated(341) + "</style><p>x</p><STYLE type=\"text/css\">b</style>" << true;
    // 1023 plus the "b{" of the unended sheet make 1025.
    QTest::newRow("style sheets of 1025 characters, the last unended")
        << "<style>" + QString("p{}").repeated(341) + "</style><p>x</p><style>b{" << false;
    // Tags inside a style sheet count as style text, not as nested elements.
    QTest::newRow("a style sheet is no markup") << "<style>" + QString("<div>").repeated(20) + "</style>" << true;
}

void TestNotesMarkup::markupBounds()
{
    QFETCH(QString, markup);
    QFETCH(bool, within);
    // The same test the history window applies before laying the notes out as rich text.
    QCOMPARE(markupWithinBounds(markup), within);
}

void TestNotesMarkup::ordinaryMarkupLooksAsATextEditShowsIt_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::newRow("heading, list, bold and a table")
        << QByteArray("<h2>build 1.1.34</h2><ul><li><b>faster</b> reading</li><li>fixes</li></ul>"
                      "<table border=\"1\"><tr><th>old</th><th>new</th></tr><tr><td>1</td><td>2</td></tr></table>");
    QTest::newRow("links, colours and fonts")
        << QByteArray("<p><a href=\"http://example.org/\">site</a> <font color=\"red\" size=\"5\">big</font> "
                      "<span style=\"font-size:14pt; font-style:italic\">it</span></p>");
    QTest::newRow("lists four deep")
        << QByteArray("<ul><li>a<ul><li>b<ol><li>c<ul><li>d</li></ul></li></ol></li></ul></li></ul>");
    QTest::newRow("a table inside a table")
        << QByteArray("<table><tr><td><table border=1 cellpadding=4><tr><td>in</td></tr></table></td>"
                      "<td width=\"50%\">b</td></tr></table>");
    QTest::newRow("items and cells left open")
        << QByteArray("<ul><li>one<li>two</ul><table><tr><td>a<td>b<tr><td>c<td>d</table><p>x<p>y");
    QTest::newRow("preformatted and quoted")
        << QByteArray("<pre>int main()\n{\n    return 0;\n}</pre><blockquote>said</blockquote>");
    // 100 builds, 134 down to 35, each of 84 tags (two h2, two ul, and twenty items each with li
    // and b pairs): 8400 tags, within the 16384 bound.
    QByteArray history;
    for (int build = 134; build > 34; --build) {
        history += "<h2>build 1.1." + QByteArray::number(build) + "</h2>\n<ul>\n";
        for (int item = 0; item < 20; ++item)
            history += "<li>Fixed a <b>fault</b> in the reader of text logs, item " + QByteArray::number(item)
                + ".</li>\n";
        history += "</ul>\n";
    }
    QTest::newRow("a hundred builds of notes") << history;
}

void TestNotesMarkup::ordinaryMarkupLooksAsATextEditShowsIt()
{
    QFETCH(QByteArray, notes);
    QTextEdit *edit = showHistory(notes);
    QVERIFY(edit);
    // The window's document must be a NotesDocument; a null cast fails here.
    auto *document = qobject_cast<NotesDocument *>(edit->document());
    QVERIFY(document);
    QVERIFY(document->isRich());
    // As the text edit lays out the same notes itself.
    QTextEdit reference;
    // setText guesses rich text on its own, so this reference is the text edit's own rendering of
    // the trimmed notes.
    reference.setText(QString::fromUtf8(notes).trimmed());
    QCOMPARE(edit->document()->toHtml(), reference.document()->toHtml());
    QCOMPARE(edit->toPlainText(), reference.toPlainText());
    // Nothing pasted comes in as markup, and nothing of the notes' making comes back.
    QVERIFY(!edit->acceptRichText());
    QVERIFY(!edit->document()->isUndoAvailable());
    QVERIFY(!edit->isReadOnly());
}

void TestNotesMarkup::markupPastTheBoundsShowsAsPlainText_data()
{
    QTest::addColumn<QByteArray>("notes");
    // 301 bytes: 15 s before the window came.
    QTest::newRow("tables 20 deep") << QByteArray("<table><tr><td>").repeated(20) + "x";
    QTest::newRow("tables 25 deep") << QByteArray("<table><tr><td>").repeated(25) + "x";
    QTest::newRow("tables 500 deep") << QByteArray("<table><tr><td>").repeated(500) + "x";
    // Nine elements deep and closed, yet expected as plain text: tables and lists are refused by
    // some bound other than the 16-element depth.
    QTest::newRow("tables 3 deep, closed")
        << QByteArray("<table><tr><td>").repeated(3) + "x" + QByteArray("</td></tr></table>").repeated(3);
    QTest::newRow("lists 10000 deep") << QByteArray("<ul> <li> ").repeated(10000) + "x";
    QTest::newRow("lists 5 deep") << QByteArray("<ul><li>").repeated(5) + "x" + QByteArray("</li></ul>").repeated(5);
    // One row of 4097 cells.
    QTest::newRow("4097 cells") << "<table><tr>" + QByteArray("<td>a</td> ").repeated(4097) + "</tr></table>";
    QTest::newRow("a cell spanning 100000 columns")
        << QByteArray("<table><tr><td colspan=\"100000\">x</td></tr><tr><td>y</td></tr></table>");
    QTest::newRow("a padding past the layout's range")
        << QByteArray("<table cellpadding=\"100000000\"><tr><td>x</td></tr></table>");
    QTest::newRow("margins past the layout's range")
        << QByteArray("<p style=\"margin-top:10000px\">x</p>\n").repeated(1000);
    QTest::newRow("a width past the whole") << QByteArray("<table width=\"100000%\"><tr><td>x</td></tr></table>");
    QTest::newRow("a font of 300 points") << QByteArray("<p style=\"font-size:300pt\">x</p>");
    QTest::newRow("40 points on a long text")
        << "<p style=\"font-size:40pt\">" + QByteArray("word ").repeated(50000) + "</p>";
    QTest::newRow("letters spaced 100000 pixels") << QByteArray("<p style=\"letter-spacing:100000px\">ab</p>");
    QTest::newRow("a line of 5100 characters that must not wrap")
        << "<pre>" + QByteArray("ab ").repeated(1700) + "</pre>";
    // The same 16385 tags refused in markupBounds.
    QTest::newRow("16385 tags") << QByteArray("<b>a</b>\n").repeated(8192) + "<br>";
    // 7 s before.
    QByteArray rules;
    // 9000 rules make a style sheet far past the 1024 characters allowed.
    for (int i = 0; i < 9000; ++i)
        rules += ".c" + QByteArray::number(i) + "{color:red}\n";
    QByteArray families;
    // 257 different font families.
    for (int i = 0; i < 257; ++i)
        families += "<span style=\"font-family:f" + QByteArray::number(i) + "\">x</span>\n";
    QTest::newRow("257 fonts") << families;
    QTest::newRow("9000 style rules")
        << "<style>" + rules + "</style>" + QByteArray("<p class=c5>x</p>\n").repeated(7000);
}

void TestNotesMarkup::markupPastTheBoundsShowsAsPlainText()
{
    QFETCH(QByteArray, notes);
    // The peak is reset so that the rise measures only this showing, both widths included.
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    QTextEdit *edit = showHistory(notes);
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    const qint64 rise = ResidentMemory::peak() - before;
    QVERIFY(edit);
    qInfo("%s: %lld ms of processor time, peak resident memory %.1f MiB above the start",
          QTest::currentDataTag(), cpu, rise / 1048576.0);

    // The markup itself is the text, as the server sent it (cut where it holds a word
    // too long, as any notes).
    QCOMPARE(edit->toPlainText(), limitShownNotes(QString::fromUtf8(notes).trimmed()));
    QVERIFY(!qobject_cast<NotesDocument *>(edit->document())->isRich());
    QVERIFY2(cpu < layoutCpuBoundMs, qPrintable(QString::number(cpu)));
    // Skipped under the sanitizers, where notesRoom is negative.
    if (notesRoom > 0)
        QVERIFY2(rise < notesRoom, qPrintable(QString::number(rise >> 20)));
    QVERIFY(seen.isEmpty());
}

void TestNotesMarkup::historyLoadsNothingTheNotesName_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QString>("shown");
    // "@" stands for a folder whose files count their opens.
    QTest::newRow("an image by its path") << QByteArray("<p>notes</p><img src=\"@/a.png\" alt=\"схема\">")
                                          << "notesсхема";
    QTest::newRow("an image by its file address") << QByteArray("<p>notes <img src=\"file://@/b.png\"> end</p>")
                                                  << "notes  end";
    QTest::newRow("an image by a relative path") << QByteArray("<p>x<img src=\"pictures/c.png\" alt=\"c\"></p>")
                                                 << "xc";
    QTest::newRow("a floating image")
        << QByteArray("<p><img src=\"@/d.png\" style=\"float:right\" alt=\"справа\">x</p>") << "справаx";
    QTest::newRow("images of their own") << QByteArray("<p><img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"own\">"
                                                       "<img src=\":/icons/icons/log_ico.png\"></p>")
                                         << "own";
    QTest::newRow("backgrounds") << QByteArray("<body background=\"@/e.png\"><table background=\"@/f.png\"><tr>"
                                               "<td style=\"background-image:url(@/g.png)\">x</td></tr></table>")
                                 << "\nx\n";
    QTest::newRow("style sheets") << QByteArray("<html><head><link rel=\"stylesheet\" href=\"@/h.css\">"
                                                "<style>@import url(@/i.css);</style></head><body>x</body></html>")
                                  << "x";
    // The report's 79 bytes, which ended the program.
    QTest::newRow("/dev/zero three ways")
        << QByteArray("<p>notes</p><img src=\"/dev/zero\"><img src=\"file:///dev/zero\"><img src=\"/dev/./zero\">")
        << "notes";
}

void TestNotesMarkup::historyLoadsNothingTheNotesName()
{
    QFETCH(QByteArray, notes);
    QFETCH(QString, shown);
    // Every "@" becomes the absolute path of the watched folder.
    notes.replace("@", QFile::encodeName(pictures()));
    // Each named file exists with a valid style rule, so any open of it would succeed and be seen
    // by the watch.
    for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "h.css", "i.css"})
        work->write(QStringLiteral("pictures/") + QLatin1String(name), QByteArray("p { color: red }"));
    // Started after the files are written, so those writes are not counted.
    OpenWatch watch(pictures());
    QVERIFY(watch.isValid());

    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    QTextEdit *edit = showHistory(notes);
    const qint64 rise = ResidentMemory::peak() - before;
    QVERIFY(edit);
    // No file in the folder was opened, not even the folder itself.
    QCOMPARE(watch.opened(), QStringList());
    // Laid out as rich text, each image as its alternative text.
    QVERIFY(qobject_cast<NotesDocument *>(edit->document())->isRich());
    // Each image shows as its alt text: "notes" and the alt "схема" give "notesсхема".
    QCOMPARE(edit->toPlainText(), shown);
    QVERIFY(!edit->document()->isUndoAvailable());
    if (notesRoom > 0)
        QVERIFY2(rise < notesRoom, qPrintable(QString::number(rise >> 20)));
}

void TestNotesMarkup::questionLoadsNothingTheNotesName()
{
    // The picture exists but is no image, so reading it would show in the watch.
    QVERIFY(QDir().mkpath(pictures()));
    work->write(QStringLiteral("pictures/a.png"), "not an image");
    // The first section holds an image from the watched folder, 25 unclosed nested tables and
    // /dev/zero; the second section is the installed build's.
    const QByteArray notes = "# Vorantix\n## build 1.1.34 <img src=\"" + inPictures("a.png")
        + "\">\n<table><tr><td>" + QByteArray("<table><tr><td>").repeated(25) + "<img src=\"/dev/zero\">\n"
        + "## build 1.1.33\nold\n";
    server->file(UpdatePaths::notes, notes);
    OpenWatch watch(pictures());
    QVERIFY(watch.isValid());
    QString details;
    // Declines with the "Нет" button once the details have been read.
    const DialogScript::Answer decline = answerBox(&seen, QStringLiteral("Нет"));
    script->add([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return false;
        // The user opens the details, which are laid out and painted.
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                b->click();
        }
        if (QTextEdit *edit = box->findChild<QTextEdit *>()) {
            QApplication::processEvents();
            edit->viewport()->repaint();
            details = edit->toPlainText();
        }
        // The box is still answered through the declining handler, which records it in seen.
        return decline(w);
    });
    const qint64 cpuBefore = ProcessMeter::cpuMs();
    SelfUpdate update(QStringLiteral("1.1.33"), QStringLiteral("VorantixS_64"));
    const QUrl notesUrl(server->base() + QString::fromLatin1(UpdatePaths::notes));
    // Declined proves the question was shown and answered, not skipped.
    QCOMPARE(update.askToInstall(QStringLiteral("1.1.34"), notesUrl), SelfUpdate::Declined);
    const qint64 cpu = ProcessMeter::cpuMs() - cpuBefore;
    QCOMPARE(seen.size(), 1);
    // The details are the notes' text as it stands, markup and all.
    const int first = notes.indexOf("## ") + 3;
    const QString section = QString::fromUtf8(notes.mid(first, notes.lastIndexOf("## ") - first));
    QCOMPARE(details, QStringLiteral("\n\n\n") + section);
    // Neither the question nor its details opened the picture.
    QCOMPARE(watch.opened(), QStringList());
    QVERIFY2(cpu < layoutCpuBoundMs, qPrintable(QString::number(cpu)));
}

// Builds the test's main with the program's own application setup.
VORANTIX_TEST_MAIN(TestNotesMarkup)
#include "tst_notesmarkup.moc"
