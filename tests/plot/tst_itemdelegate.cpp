/*
 * Drives the parameter table's ItemDelegate on its own over a DataModel of two parameters: which
 * editor each column gets, how editors read from and write back to the model, how clicks and keys
 * on check and colour cells are handled, how the name dictionary is loaded and replaced, and how
 * cells are painted. init builds a fresh work directory, model, delegate and parent widget before
 * every test, and cleanup destroys them, so no test sees another's edits. Most tests call
 * createEditor, setEditorData and setModelData in that order, as a view would. Message boxes and
 * the colour dialog are answered by a DialogScript, and a TextRecordingStyle set as the
 * application style captures the text the delegate hands to the style.
 */
#include "dialogscript.h"
#include "failingfile.h"
#include "paramfactory.h"
#include "residentmemory.h"
#include "testapp.h"
#include "testworkdir.h"

#include "data/datamodel.h"
#include "data/logparam.h"
#include "files/wholedevice.h"
#include "plot/itemdelegate.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Keeps the texts that the delegate hands to the application style, with the
// room each had.
class TextRecordingStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the base style, so the recorder alone must be deleted, which
    // QApplication does when another style replaces it.
    explicit TextRecordingStyle(QStyle *base) : QProxyStyle(base) {}
    // Records the text, the width of its room and its advance in the painter's current font, then
    // draws as the base style would, so a test can check the drawn text fit (advance <= width) and
    // what was actually shown.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole role) const override
    {
        texts.append(text);
        widths.append(rect.width());
        advances.append(painter->fontMetrics().horizontalAdvance(text));
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    // Mutable because drawItemText is const; the three lists stay index-aligned, one entry per
    // call.
    mutable QStringList texts;
    mutable QVector<int> widths;
    mutable QVector<int> advances;
};

} // namespace

// The table's delegate on its own, over a model with two parameters.
class TestItemDelegate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void editorPerColumn_data();
    void editorPerColumn();
    void nameEditorOffersDictionaryWords();
    void renameAndDataTypeWriteTheModel();
    void nameEditorRefusesWhatTheConfigCannotHold_data();
    void nameEditorRefusesWhatTheConfigCannotHold();
    void invalidColourTextKeepsOldColour();
    void checkColumnsEvents_data();
    void checkColumnsEvents();
    void colourColumnEvents_data();
    void colourColumnEvents();
    void dictionaryLoading();
    void unreadableDictionaryWarnsAndKeepsPrevious();
    void dictionaryNotReadWholeKeepsPrevious_data();
    void dictionaryNotReadWholeKeepsPrevious();
    void paintsEveryColumn();
    void numberTooWideIsElidedNotCut_data();
    void numberTooWideIsElidedNotCut();
    void numberEditorsReadBothSeparators_data();
    void numberEditorsReadBothSeparators();

private:
    // Gives every cell the same 120 x 40 enabled, active rect whatever the index, so (60, 20) is
    // the cell's centre in the click and paint tests.
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;

    // Created in init and released in cleanup for each test function; the tests reach the
    // delegate's members such as dictionary, completer and inputFile directly.
    std::unique_ptr<TestWorkDir> work;
    std::unique_ptr<DataModel> model;
    std::unique_ptr<ItemDelegate> delegate;
    std::unique_ptr<QWidget> parent;
};

void TestItemDelegate::init()
{
    work.reset(new TestWorkDir);
    model.reset(new DataModel);
    // Row 0 becomes red with value 255, formatted under its current type, so the value text column
    // already holds text before a test changes the type.
    QVector<LogParam *> list = ParamFactory::makeList({{1, 2, 3}, {4, 5, 6}});
    list[0]->colour = QColor(QStringLiteral("#ff0000"));
    list[0]->currentValue = 255;
    list[0]->formatValue(255, list[0]->dataType);
    model->setParameters(&list);
    delegate.reset(new ItemDelegate);
    parent.reset(new QWidget);
}

void TestItemDelegate::cleanup()
{
    // Released in the reverse order of init.
    parent.reset();
    delegate.reset();
    model.reset();
    work.reset();
}

QStyleOptionViewItem TestItemDelegate::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 120, 40);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    Q_UNUSED(index);
    return option;
}

// Columns are given as plain numbers while the test body branches on DataModel's column constants,
// so the detailed checks run only where these numbers equal ColName, ColDataType, ColMultiplier
// and ColLayer; the colour, axes and iq rows check the editor class alone.
void TestItemDelegate::editorPerColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("name") << 1 << "QComboBox";
    QTest::newRow("data type") << 9 << "QComboBox";
    QTest::newRow("multiplier") << 5 << "QDoubleSpinBox";
    QTest::newRow("layer") << 8 << "QSpinBox";
    QTest::newRow("colour: base class") << 2 << "QLineEdit";
    QTest::newRow("axes") << 6 << "QSpinBox";
    QTest::newRow("iq") << 4 << "QSpinBox";
}

void TestItemDelegate::editorPerColumn()
{
    QFETCH(int, column);
    QFETCH(QString, editorClass);
    const QModelIndex index = model->index(0, column);
    // The editor has parent as its Qt parent but is owned here; deleting a QObject removes it from
    // its parent's children, so parent never deletes it twice.
    std::unique_ptr<QWidget> editor(delegate->createEditor(parent.get(), optionFor(index), index));
    QVERIFY(editor);
    // On failure the message names the class actually created.
    QVERIFY2(editor->inherits(qPrintable(editorClass)), editor->metaObject()->className());
    delegate->setEditorData(editor.get(), index);
    // With no dictionary loaded the name combo is editable but empty and only shows the current
    // name.
    if (column == DataModel::ColName) {
        auto *combo = static_cast<QComboBox *>(editor.get());
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 0);
        QCOMPARE(combo->currentText(), QStringLiteral("P1"));
    } else if (column == DataModel::ColDataType) {
        auto *combo = static_cast<QComboBox *>(editor.get());
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("Double"));
        QCOMPARE(combo->itemText(1), QStringLiteral("Hex"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Bits"));
        QCOMPARE(combo->currentText(), QStringLiteral("Double"));
    } else if (column == DataModel::ColMultiplier) {
        auto *spin = static_cast<QDoubleSpinBox *>(editor.get());
        QCOMPARE(spin->decimals(), 4);
        QVERIFY(std::isinf(spin->minimum()) && spin->minimum() < 0);
        QVERIFY(std::isinf(spin->maximum()) && spin->maximum() > 0);
        QCOMPARE(spin->value(), 1.0);
    } else if (column == DataModel::ColLayer) {
        // The layer editor is disabled and only displays the value.
        auto *spin = static_cast<QSpinBox *>(editor.get());
        QVERIFY(!spin->isEnabled());
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), INT_MAX);
    }
    // An invalid index gets the base class's editor and leaves it alone.
    std::unique_ptr<QWidget> plain(delegate->createEditor(parent.get(), optionFor(QModelIndex()), QModelIndex()));
    QVERIFY(!qobject_cast<QComboBox *>(plain.get()));
}

void TestItemDelegate::nameEditorOffersDictionaryWords()
{
    // CRLF line ends, an empty line and unsorted words: the test expects the CRs and the empty
    // line dropped and the rest sorted, giving Alpha, beta, gamma.
    const QString path = work->write(QStringLiteral("words.txt"), "beta\r\nAlpha\r\n\r\ngamma\r\n");
    QVERIFY(delegate->setDictionary(path));
    const QModelIndex index = model->index(1, DataModel::ColName);
    std::unique_ptr<QWidget> editor(delegate->createEditor(parent.get(), optionFor(index), index));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Alpha"));
    QCOMPARE(combo->itemText(1), QStringLiteral("beta"));
    QCOMPARE(combo->itemText(2), QStringLiteral("gamma"));
    // Every name editor uses the one completer the delegate owns, not a copy.
    QCOMPARE(combo->completer(), delegate->completer);
    QCOMPARE(combo->view()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(combo->view()->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

    delegate->setEditorData(combo, index);
    QCOMPARE(combo->currentText(), QStringLiteral("P2"));
    // Typed text is completed from the dictionary, and any name may be typed.
    delegate->completer->setCompletionPrefix(QStringLiteral("gam"));
    QCOMPARE(delegate->completer->currentCompletion(), QStringLiteral("gamma"));
    // A name outside the dictionary is written to the model, and the dictionary stays at its three
    // words.
    combo->setEditText(QStringLiteral("free name"));
    delegate->setModelData(combo, model.get(), index);
    QCOMPARE(model->paramNameAt(1), QStringLiteral("free name"));
    QCOMPARE(delegate->dictionary.size(), 3);
}

void TestItemDelegate::renameAndDataTypeWriteTheModel()
{
    const QModelIndex type = model->index(0, DataModel::ColDataType);
    std::unique_ptr<QWidget> editor(delegate->createEditor(parent.get(), optionFor(type), type));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    // Item 1 is "Hex"; storing it reformats the value 255 as "0x00FF" in the value text column.
    combo->setCurrentIndex(1);
    delegate->setModelData(combo, model.get(), type);
    QCOMPARE(model->getLogData().at(0)->dataType, QStringLiteral("Hex"));
    QCOMPARE(model->index(0, DataModel::ColValueText).data().toString(), QStringLiteral("0x00FF"));

    // A freely typed type is stored as typed; the value text stays.
    combo->setEditText(QStringLiteral("Octal"));
    delegate->setModelData(combo, model.get(), type);
    QCOMPARE(model->getLogData().at(0)->dataType, QStringLiteral("Octal"));
    QCOMPARE(model->index(0, DataModel::ColValueText).data().toString(), QStringLiteral("0x00FF"));

    const QModelIndex factor = model->index(0, DataModel::ColMultiplier);
    std::unique_ptr<QWidget> spinEditor(delegate->createEditor(parent.get(), optionFor(factor), factor));
    auto *spin = qobject_cast<QDoubleSpinBox *>(spinEditor.get());
    delegate->setEditorData(spin, factor);
    QCOMPARE(spin->value(), 1.0);
    // A negative factor is accepted and stored as is.
    spin->setValue(-2.5);
    delegate->setModelData(spin, model.get(), factor);
    QCOMPARE(model->getLogData().at(0)->multiplier, -2.5);

    // The layer number is shown, never written.
    model->getLogData().at(0)->layer = 3;
    const QModelIndex layer = model->index(0, DataModel::ColLayer);
    std::unique_ptr<QWidget> layerEditor(delegate->createEditor(parent.get(), optionFor(layer), layer));
    auto *layerSpin = qobject_cast<QSpinBox *>(layerEditor.get());
    delegate->setEditorData(layerSpin, layer);
    QCOMPARE(layerSpin->value(), 3);
    // Changing the spin and committing must leave layer 3 in the model.
    layerSpin->setValue(5);
    delegate->setModelData(layerSpin, model.get(), layer);
    QCOMPARE(model->getLogData().at(0)->layer, 3);
}

void TestItemDelegate::nameEditorRefusesWhatTheConfigCannotHold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each row's second column is the name as the refusal box shows it: line feed and carriage
    // return both appear as U+21B5, and an empty text means the name is accepted and no box comes.
    QTest::newRow("semicolon") << QStringLiteral("Ren;amed") << QStringLiteral("Ren;amed");
    QTest::newRow("line feed") << QStringLiteral("Ren\named") << QStringLiteral("Ren\u21B5amed");
    QTest::newRow("carriage return") << QStringLiteral("Ren\ramed") << QStringLiteral("Ren\u21B5amed");
    QTest::newRow("blank and comma are fine") << QStringLiteral("Ren amed, B") << QString();
}

// Typed into the table's editor and confirmed with Enter, as the user does: a name
// the config file cannot hold is not stored, and one box says why once the editor
// has closed.
void TestItemDelegate::nameEditorRefusesWhatTheConfigCannotHold()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // A real view is used so the commit and the closing of the editor go through the view, as
    // after a user's Enter.
    QTableView view;
    view.setModel(model.get());
    view.setItemDelegate(delegate.get());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex index = model->index(1, DataModel::ColName);
    view.setCurrentIndex(index);
    view.edit(index);
    auto *combo = qobject_cast<QComboBox *>(view.indexWidget(index));
    QVERIFY(combo);
    combo->setEditText(typed);
    QCOMPARE(combo->currentText(), typed);
    // The spy starts after the text is typed, so only the commit on Enter is counted.
    QSignalSpy changed(model.get(), &DataModel::dataChanged);
    DialogScript script;
    // A second box, should one come, is answered too and counted.
    script.messageBox().messageBox();
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // The view commits and closes the editor at the next pass of the event loop.
    QTRY_VERIFY(!view.indexWidget(index));

    // Accepted: exactly one dataChanged, and after a short wait still no box has appeared.
    if (shown.isEmpty()) {
        QCOMPARE(model->paramNameAt(1), typed);
        QCOMPARE(changed.size(), 1);
        QTest::qWait(50);
        QCOMPARE(script.seenBoxes(), QStringList());
        return;
    }
    // Refused: exactly one scripted answer is used; the further 50 ms let a second box turn up and
    // be counted. seenBoxes holds each box as "title|text".
    QTRY_COMPARE(script.pending(), 1);
    QTest::qWait(50);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Недопустимое название|Название \"%1\" не принято: в названии не может быть "
                                        "\";\" или перевода строки, в файле настроек они разделяют поля и строки.\n"
                                        "Название параметра осталось прежним.")
                             .arg(shown)});
    QCOMPARE(model->paramNameAt(1), QStringLiteral("P2"));
    QCOMPARE(changed.size(), 0);
}

void TestItemDelegate::invalidColourTextKeepsOldColour()
{
    // Red is set in init; text that does not parse as a colour must leave it, a valid "#00ff00"
    // must replace it.
    const QModelIndex colour = model->index(0, DataModel::ColColour);
    std::unique_ptr<QWidget> editor(delegate->createEditor(parent.get(), optionFor(colour), colour));
    auto *edit = qobject_cast<QLineEdit *>(editor.get());
    QVERIFY(edit);
    delegate->setEditorData(edit, colour);
    edit->setText(QStringLiteral("no colour"));
    delegate->setModelData(edit, model.get(), colour);
    QCOMPARE(model->getLogData().at(0)->colour, QColor(Qt::red));
    edit->setText(QStringLiteral("#00ff00"));
    delegate->setModelData(edit, model.get(), colour);
    QCOMPARE(model->getLogData().at(0)->colour, QColor(Qt::green));
}

void TestItemDelegate::checkColumnsEvents_data()
{
    // The row's kind picks the event built below; taken is editorEvent's expected return, toggles
    // whether the check state must flip.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind"); // 0 mouse release, 1 key press, 2 mouse press
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("toggles");
    const QPoint centre(60, 20);
    // Both columns get the same six rows: a left release at the centre or Space toggles, a right
    // release or a left release at (2, 2), outside the check box, is taken but toggles nothing, F2
    // is taken untouched, and a press is left to the base class.
    for (int column : {0, 7}) {
        const QByteArray c = QByteArray::number(column);
        QTest::newRow(c + ": left release in the middle") << column << 0 << int(Qt::LeftButton) << 0 << centre
                                                          << true << true;
        QTest::newRow(c + ": right release in the middle") << column << 0 << int(Qt::RightButton) << 0 << centre
                                                           << true << false;
        QTest::newRow(c + ": left release near the edge") << column << 0 << int(Qt::LeftButton) << 0 << QPoint(2, 2)
                                                          << true << false;
        QTest::newRow(c + ": Space") << column << 1 << 0 << int(Qt::Key_Space) << QPoint() << true << true;
        QTest::newRow(c + ": F2") << column << 1 << 0 << int(Qt::Key_F2) << QPoint() << true << false;
        QTest::newRow(c + ": press goes to the base class") << column << 2 << int(Qt::LeftButton) << 0 << centre
                                                            << false << false;
    }
}

void TestItemDelegate::checkColumnsEvents()
{
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(int, key);
    QFETCH(QPoint, at);
    QFETCH(bool, taken);
    QFETCH(bool, toggles);
    const QModelIndex index = model->index(0, column);
    // The state before the event, so toggles can be checked whichever way it starts.
    const bool before = index.data(Qt::CheckStateRole).toBool();
    std::unique_ptr<QEvent> event;
    if (kind == 1)
        event.reset(new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    else
        event.reset(new QMouseEvent(kind == 0 ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress, at,
                                    Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier));
    QCOMPARE(delegate->editorEvent(event.get(), model.get(), optionFor(index), index), taken);
    QCOMPARE(index.data(Qt::CheckStateRole).toBool(), toggles ? !before : before);
}

void TestItemDelegate::colourColumnEvents_data()
{
    // choose is the scripted dialog's answer; after is the colour text the cell must show
    // afterwards, red being the colour set in init.
    QTest::addColumn<int>("kind"); // 0 double-click, 1 key press, 2 single click release
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("choose"); // the dialog's answer: choose blue, or cancel
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("after");
    // Only a left double-click or Space opens the dialog; a right double-click and other keys are
    // still taken without opening it, and a single-click release is left to the base class.
    QTest::newRow("left double-click, blue") << 0 << int(Qt::LeftButton) << 0 << true << true << true << "#0000ff";
    QTest::newRow("left double-click, cancel") << 0 << int(Qt::LeftButton) << 0 << false << true << true
                                               << "#ff0000";
    QTest::newRow("Space, blue") << 1 << 0 << int(Qt::Key_Space) << true << true << true << "#0000ff";
    QTest::newRow("right double-click") << 0 << int(Qt::RightButton) << 0 << true << false << true << "#ff0000";
    QTest::newRow("other key") << 1 << 0 << int(Qt::Key_A) << true << false << true << "#ff0000";
    QTest::newRow("single click: base class") << 2 << int(Qt::LeftButton) << 0 << true << false << false
                                              << "#ff0000";
}

void TestItemDelegate::colourColumnEvents()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    QFETCH(int, key);
    QFETCH(bool, choose);
    QFETCH(bool, opens);
    QFETCH(bool, taken);
    QFETCH(QString, after);
    const QModelIndex index = model->index(0, DataModel::ColColour);
    QColor shownAtStart;
    bool opened = false;
    DialogScript script;
    // The handler answers only a QColorDialog, recording that it opened and the colour it started
    // with, then picks blue and accepts or cancels.
    script.add([&](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        if (!dialog)
            return false;
        opened = true;
        shownAtStart = dialog->currentColor();
        if (choose) {
            dialog->setCurrentColor(Qt::blue);
            dialog->accept();
        } else {
            dialog->reject();
        }
        return true;
    });
    std::unique_ptr<QEvent> event;
    if (kind == 1)
        event.reset(new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    else
        event.reset(new QMouseEvent(kind == 0 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonRelease,
                                    QPoint(60, 20), Qt::MouseButton(button), Qt::MouseButton(button),
                                    Qt::NoModifier));
    QCOMPARE(delegate->editorEvent(event.get(), model.get(), optionFor(index), index), taken);
    QCOMPARE(opened, opens);
    if (opens)
        QCOMPARE(shownAtStart, QColor(Qt::red));
    // The cell's display text is the colour name, such as "#0000ff" after a chosen blue.
    QCOMPARE(index.data().toString(), after);
}

void TestItemDelegate::dictionaryLoading()
{
    // No completer exists before the first load, and an empty path loads nothing.
    QCOMPARE(delegate->completer, nullptr);
    QVERIFY(!delegate->setDictionary(QString()));
    // Lines here are one, an empty line, two blanks, a Cyrillic word and three; the expected list
    // drops the empty line, keeps the blanks as a word and sorts, so the blanks come first and the
    // Cyrillic word last.
    const QString path = work->write(QStringLiteral("d.txt"), "one\n\n  \nДва\nthree\n");
    QVERIFY(delegate->setDictionary(path));
    // Empty lines give no word; a line of blanks is a word of its own.
    QCOMPARE(delegate->dictionary, (QStringList{QStringLiteral("  "), QStringLiteral("one"), QStringLiteral("three"),
                                                QStringLiteral("Два")}));
    QCOMPARE(delegate->dictionaryPath, path);
    QCompleter *first = delegate->completer;
    QVERIFY(first);
    // The completer is a child of the delegate.
    QCOMPARE(first->parent(), delegate.get());

    // The same file again: false, untouched, even when it changed on disk.
    work->write(QStringLiteral("d.txt"), "other\n");
    QVERIFY(!delegate->setDictionary(path));
    QCOMPARE(delegate->completer, first);
    QCOMPARE(delegate->dictionary.size(), 4);

    // A different path replaces the dictionary: the old completer is deleted, which the QPointer
    // shows by turning null.
    const QString second = work->write(QStringLiteral("e.txt"), "zeta\nalpha\n");
    QPointer<QCompleter> watch(first);
    QVERIFY(delegate->setDictionary(second));
    QVERIFY(watch.isNull());
    QCOMPARE(delegate->dictionary, (QStringList{QStringLiteral("alpha"), QStringLiteral("zeta")}));
    // The new completer's model is a QStringListModel holding exactly the sorted words.
    QCOMPARE(qobject_cast<QStringListModel *>(delegate->completer->model())->stringList(), delegate->dictionary);
}

void TestItemDelegate::unreadableDictionaryWarnsAndKeepsPrevious()
{
    const QString path = work->write(QStringLiteral("d.txt"), "one\n");
    QVERIFY(delegate->setDictionary(path));
    QCompleter *kept = delegate->completer;
    DialogScript script;
    // One box is expected for the missing file and answered Ok.
    script.messageBox(QMessageBox::Ok);
    QVERIFY(!delegate->setDictionary(work->filePath(QStringLiteral("missing.txt"))));
    QCOMPARE(script.seenBoxes(), QStringList{QStringLiteral("Ошибка открытия файла|Файл словаря не открылся")});
    QCOMPARE(delegate->completer, kept);
    QCOMPARE(delegate->dictionaryPath, path);
    QCOMPARE(delegate->dictionary, QStringList{QStringLiteral("one")});
}

void TestItemDelegate::dictionaryNotReadWholeKeepsPrevious_data()
{
    // sparseBytes 0 writes a small file of three names; otherwise an empty file is grown to that
    // size. failAt is the byte at which FailingFile fails, the qint64 maximum meaning never.
    QTest::addColumn<qint64>("sparseBytes"); // 0: a small file of three names
    QTest::addColumn<qint64>("failAt");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read error part-way") << qint64(0) << qint64(8) << FailingFile::errorText();
    // A single 200 MB line with no line end, rejected for exceeding wholeFileLimit.
    QTest::newRow("one 200 MB line without a line end")
        << qint64(200) * 1000 * 1000 << std::numeric_limits<qint64>::max() << fileTooLargeText(wholeFileLimit);
}

// A read that fails part-way, or a file far past any dictionary, is no dictionary:
// the warning says the file could not be read and the words so far are not offered.
void TestItemDelegate::dictionaryNotReadWholeKeepsPrevious()
{
    QFETCH(qint64, sparseBytes);
    QFETCH(qint64, failAt);
    QFETCH(QString, reason);
    const QString previous = work->write(QStringLiteral("d.txt"), "one\n");
    QVERIFY(delegate->setDictionary(previous));
    QCompleter *kept = delegate->completer;
    const QString path = work->write(QStringLiteral("next.txt"), sparseBytes ? QByteArray() : "alpha\nbeta\ngamma\n");
    if (sparseBytes)
        QVERIFY(QFile(path).resize(sparseBytes));
    ReadTally taken;
    // Reads go through a FailingFile that fails at failAt and counts calls and bytes into taken.
    delegate->inputFile = [failAt, &taken](const QString &name) {
        return std::make_unique<FailingFile>(name, failAt, &taken);
    };
    DialogScript script;
    script.messageBox(QMessageBox::Ok);
    // The peak is reset just before the load so it measures only this load: staying below
    // wholeFileLimit shows the file was not pulled into memory.
    QVERIFY(ResidentMemory::resetPeak());
    const qint64 before = ResidentMemory::now();
    QVERIFY(!delegate->setDictionary(path));
    // The read stops at the first failure; the 200 MB line is refused unread.
    QVERIFY2(taken.reads <= ReadTally::fewReads, qPrintable(QString::number(taken.reads)));
    QVERIFY2(taken.bytes < wholeFileLimit, qPrintable(QString::number(taken.bytes)));
    QVERIFY(ResidentMemory::peak() - before < wholeFileLimit);
    QCOMPARE(script.seenBoxes(),
             QStringList{QStringLiteral("Ошибка открытия файла|Не удалось прочитать файл словаря: ") + reason});
    // Nothing of the failed load is kept: completer, path and words stay those of the first file.
    QCOMPARE(delegate->completer, kept);
    QCOMPARE(delegate->dictionaryPath, previous);
    QCOMPARE(delegate->dictionary, QStringList{QStringLiteral("one")});
}

// The bounds of what differs from the cell's background, inside the focus frame.
static QRect inkBounds(const QImage &image)
{
    // The background is taken at (3, 3) and the outer 3 pixels are skipped, so a focus frame at
    // the edge never counts as ink; with no differing pixel the result is an empty QRect.
    const QColor background = image.pixelColor(3, 3);
    QRect bounds;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (image.pixelColor(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

void TestItemDelegate::paintsEveryColumn()
{
    // A colour unlike any style colour, so the swatch's pixels can be told apart from the rest.
    model->getLogData().at(0)->colour = QColor(QStringLiteral("#123456"));
    for (int column = 0; column < model->columnCount(); ++column) {
        for (bool selected : {false, true}) {
            // Every column is painted twice into a fresh white 120 x 40 image, plain and then
            // selected with focus.
            QImage image(120, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            const QModelIndex index = model->index(0, column);
            QStyleOptionViewItem option = optionFor(index);
            if (selected)
                option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
            delegate->paint(&painter, option, index);
            painter.end();
            if (column == DataModel::ColColour) {
                // The 16 x 16 square in the middle of the text area.
                QCOMPARE(image.pixelColor(60, 20), QColor(QStringLiteral("#123456")));
                // (53, 13) lies 7 pixels from the centre on both axes and is still inside the
                // square; (51, 20), 9 pixels left, is outside it.
                QCOMPARE(image.pixelColor(60 - 7, 20 - 7), QColor(QStringLiteral("#123456")));
                QVERIFY(image.pixelColor(60 - 9, 20) != QColor(QStringLiteral("#123456")));
            }
            if (column == DataModel::ColEnabled || column == DataModel::ColAltAxis) {
                // A check box of the style's size in the middle of the cell, not a bar
                // across it: the cell's sides stay blank.
                const QRect box = inkBounds(image);
                // Well under the cell's 120 pixels, so the box was not stretched across the cell.
                QVERIFY2(box.width() < 40, qPrintable(QString::number(box.width())));
                QVERIFY(qAbs(box.center().x() - 60) <= 2);
                QVERIFY(qAbs(box.center().y() - 20) <= 2);
            }
            if (selected) {
                // The focus frame: one pixel in from the cell's corner.
                const QColor frame = image.pixelColor(1, 20);
                // The frame pixel must be pure black or white, whatever the style's other colours.
                QVERIFY(frame == Qt::black || frame == Qt::white);
            }
        }
    }
}

void TestItemDelegate::numberTooWideIsElidedNotCut_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("full");
    QTest::addColumn<int>("cellWidth");
    // 40 pixels is too narrow for each text; the 200-pixel row must show the full text. The
    // multiplier column shows a large factor in exponent form, "-1.23457e+06".
    QTest::newRow("data column") << int(DataModel::ColValueText) << -846.0 << "-846.0000" << 40;
    QTest::newRow("value column") << int(DataModel::ColValue) << -123456.75 << "-123456.75" << 40;
    QTest::newRow("multiplier") << int(DataModel::ColMultiplier) << -1234567.0 << "-1.23457e+06" << 40;
    QTest::newRow("wide enough: as it is") << int(DataModel::ColValueText) << -846.0 << "-846.0000" << 200;
}

// A number that does not fit its cell shows where it was cut; it is never clipped
// into another number ("-846.0000" as "46.0000").
void TestItemDelegate::numberTooWideIsElidedNotCut()
{
    QFETCH(int, column);
    QFETCH(double, value);
    QFETCH(QString, full);
    QFETCH(int, cellWidth);
    LogParam *p = model->getLogData().at(0);
    p->multiplier = value;
    // One value per parameter; row 0 gets the tested number.
    QVector<double> values{value, 0};
    model->setValues(values);

    // A fresh instance of the current style is wrapped; QApplication owns the recorder once set
    // and deletes it when the next style is set, so its lists are copied before the style is put
    // back.
    const QString styleName = QApplication::style()->objectName();
    auto *recorder = new TextRecordingStyle(QStyleFactory::create(styleName));
    QApplication::setStyle(recorder);
    QImage image(cellWidth, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option = optionFor(model->index(0, column));
    option.rect = QRect(0, 0, cellWidth, 40);
    delegate->paint(&painter, option, model->index(0, column));
    painter.end();
    const QStringList texts = recorder->texts;
    const QVector<int> widths = recorder->widths;
    const QVector<int> advances = recorder->advances;
    QApplication::setStyle(QStyleFactory::create(styleName));

    // The delegate must draw exactly one text for the cell.
    QCOMPARE(texts.size(), 1);
    const QString shown = texts.first();
    QVERIFY2(advances.first() <= widths.first(), qPrintable(shown));
    if (cellWidth >= 200) {
        QCOMPARE(shown, full);
    } else {
        // Narrow cell: the text must end in the ellipsis U+2026 and what precedes it must be a
        // start of the full text, so "-84…" would pass while "46.0000" would not.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(full.startsWith(shown.chopped(1)), qPrintable(shown));
    }
}

void TestItemDelegate::numberEditorsReadBothSeparators_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    // The multiplier starts at 1.23456 and iq and axis at 0: a refused text leaves them.
    const int m = DataModel::ColMultiplier;
    // Either '.' or ',' is read as the decimal point whatever the locale, while grouped numbers,
    // more than four decimals and a comma in the integer iq and axis editors are refused.
    QTest::newRow("en: 0,5") << "en_US" << m << "0,5" << 0.5;
    QTest::newRow("en: 0.5") << "en_US" << m << "0.5" << 0.5;
    QTest::newRow("de: 0.5") << "de_DE" << m << "0.5" << 0.5;
    QTest::newRow("de: -2,25") << "de_DE" << m << "-2,25" << -2.25;
    QTest::newRow("en: grouped 1,000.5 refused") << "en_US" << m << "1,000.5" << 1.23456;
    QTest::newRow("ru: grouped 1 000 refused") << "ru_RU" << m << QStringLiteral("1\u00a0000") << 1.23456;
    QTest::newRow("en: five decimals refused, not rounded") << "en_US" << m << "0,12345" << 1.23456;
    // The editor shows four decimals, yet committing without typing must keep all five of 1.23456.
    QTest::newRow("Enter without a change keeps all decimals") << "en_US" << m << QString() << 1.23456;
    QTest::newRow("en: iq 1,5 refused") << "en_US" << int(DataModel::ColIq) << "1,5" << 0.0;
    QTest::newRow("en: iq 12") << "en_US" << int(DataModel::ColIq) << "12" << 12.0;
    QTest::newRow("en: axis 1,000 refused") << "en_US" << int(DataModel::ColAxis) << "1,000" << 0.0;
}

void TestItemDelegate::numberEditorsReadBothSeparators()
{
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    model->getLogData().at(0)->multiplier = 1.23456;
    const QLocale before;
    // The locale is set only while the editor is created and restored right after, so the editor
    // takes its locale then and other tests keep theirs.
    QLocale::setDefault(QLocale(locale));
    const QModelIndex index = model->index(0, column);
    std::unique_ptr<QWidget> editor(delegate->createEditor(parent.get(), optionFor(index), index));
    QLocale::setDefault(before);
    auto *spin = qobject_cast<QAbstractSpinBox *>(editor.get());
    QVERIFY(spin);
    delegate->setEditorData(spin, index);
    if (!typed.isEmpty()) {
        // Selecting everything first makes the typed keys replace the shown value.
        spin->selectAll();
        QTest::keyClicks(spin, typed);
    }
    delegate->setModelData(spin, model.get(), index);
    QCOMPARE(model->data(index, Qt::EditRole).toDouble(), stored);
}

VORANTIX_TEST_MAIN(TestItemDelegate)
#include "tst_itemdelegate.moc"
