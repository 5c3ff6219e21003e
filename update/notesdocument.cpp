#include "update/notesdocument.h"

#include "update/noteslayout.h"
#include "update/notesmarkup.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QVector>

NotesDocument::NotesDocument(QObject *parent) : QTextDocument(parent)
{
}

QVariant NotesDocument::loadResource(int type, const QUrl &name)
{
    // The toolkit's own loader reads any local file the markup names (/dev/zero
    // until memory ran out) and decodes "data:" images of any size: nothing is
    // loaded. Images are gone before the layout asks for them (replaceImages); a
    // background or a style sheet stays without one.
    Q_UNUSED(type)
    Q_UNUSED(name)
    return QVariant();
}

void NotesDocument::setNotes(const QString &notes)
{
    // Nothing of the notes' own making comes back through undo: neither the markup
    // shown as plain text nor an image replaced by its alternative text.
    setUndoRedoEnabled(false);
    // As a text edit's setText decides between rich and plain text.
    rich = Qt::mightBeRichText(notes) && markupWithinBounds(notes);
    if (rich) {
        setHtml(notes);
        replaceImages();
        rich = layoutWithinBounds(*this);
    }
    if (!rich)
        setPlainText(notes);
    setUndoRedoEnabled(true);
}

void NotesDocument::replaceImages()
{
    // With no image of its own to show, the toolkit reads the file an image names by
    // itself, past loadResource: every image becomes its alternative text, in the
    // format of the text around it.
    struct Image {
        int position;
        QString text;
        QTextCharFormat format;
    };
    QVector<Image> images;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            QTextCharFormat text = format;
            for (const int property : {int(QTextFormat::ObjectType), int(QTextFormat::ObjectIndex),
                                       int(QTextFormat::ImageName), int(QTextFormat::ImageTitle),
                                       int(QTextFormat::ImageAltText), int(QTextFormat::ImageWidth),
                                       int(QTextFormat::ImageHeight)})
                text.clearProperty(property);
            // One character stands for each image; alike images share a fragment.
            for (int i = 0; i < fragment.length(); ++i)
                images.append({fragment.position() + i, format.stringProperty(QTextFormat::ImageAltText), text});
        }
    }
    QTextCursor cursor(this);
    for (int i = images.size() - 1; i >= 0; --i) {
        cursor.setPosition(images.at(i).position);
        cursor.setPosition(images.at(i).position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(images.at(i).text, images.at(i).format);
    }
}
