#ifndef VORANTIX_NOTESDOCUMENT_H
#define VORANTIX_NOTESDOCUMENT_H

#include <QTextDocument>

// The change notes as the history window shows them. Notes in markup are laid out
// as rich text, as a text edit would, but they load nothing from outside the notes:
// no file, no address, not even an image of their own ("data:"); an image shows as
// its alternative text, if any. Notes whose markup passes a bound of
// markupWithinBounds or of layoutWithinBounds are shown as plain text. Nothing of what the notes
// were made of can be brought back by undo.
class NotesDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit NotesDocument(QObject *parent = nullptr);

    void setNotes(const QString &notes);
    // Whether the last notes are shown as rich text.
    bool isRich() const { return rich; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void replaceImages();

    bool rich = false;
};

#endif
