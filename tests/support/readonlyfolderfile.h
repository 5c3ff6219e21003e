#ifndef VORANTIX_READONLYFOLDERFILE_H
#define VORANTIX_READONLYFOLDERFILE_H

#include <QSaveFile>

#include <cerrno>

// A save file in a folder on a read-only file system: opening it fails with the
// error text of EROFS, as it does for any user, root included.
class ReadOnlyFolderFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    static QString errorText() { return qt_error_string(EROFS); }

    bool open(OpenMode) override
    {
        setErrorString(errorText());
        return false;
    }
};

#endif
