#ifndef VORANTIX_EXECUTABLESWAP_H
#define VORANTIX_EXECUTABLESWAP_H

#include <QString>
#include <QUrl>

#include <functional>

// The names of one self-update, for the running executable D/B.S (or D/B when
// it has no suffix) of version V:
//   download URL   <server>/.../Vorantix_64/<updateName>.S   (…/<updateName>)
//   new file       D/B.new.S                                 (D/B.new)
//   set-aside      D/B.old_V.S, then D/B.old_V (n).S, n = 1..99 (D/B.old_V (n))
struct UpdateNames {
    QUrl downloadUrl;
    QString downloadName;   // <updateName>.S (<updateName>): what the signature names
    QString newFile;
    QString executable;
    QString setAsideStem;   // D/B.old_V
    QString setAsideSuffix; // ".S", or empty

    // Try 0 is the plain name, tries 1..99 carry " (n)".
    QString setAside(int attempt) const;
};

UpdateNames formUpdateNames(const QString &executablePath, const QString &updateName, const QString &version,
                            const QUrl &executableFolderUrl);

// Sets the running executable aside and moves the new file into its place.
struct SwapResult {
    enum Outcome {
        Installed,
        // The new file's path no longer holds the regular file that was downloaded
        // and checked (a link or another file took its place). Found before the
        // swap, nothing was renamed; found after the move-in, the swap was undone
        // (restored false when that failed).
        NotTheDownload,
        // The new file could not take the executable's permissions; nothing was
        // renamed.
        ModeNotSet,
        // All 100 set-aside names failed; the executable is where it was.
        SetAsideFailed,
        // The new file could not be moved in; the set-aside executable was moved
        // back (restored false when even that failed).
        MoveInFailed
    };
    Outcome outcome = SetAsideFailed;
    QString setAsidePath;
    bool restored = true;
    // Why it failed, in the user's words: the file and the system's reason.
    QString reason;
};

// Renames a file without ever overwriting one: false (with the system's reason in
// why) when the new name is taken by anything, a link included.
using RenameFunction = std::function<bool(const QString &from, const QString &to, QString *why)>;

// The system's rename and nothing else: a taken name fails it, and it never falls
// back to a copy (a copy would write through a link at the new name and then
// remove the original). Where the file system knows no rename that refuses a taken
// name, a hard link at the new name and the removal of the old one do it; when it
// makes no hard link either, unsupported (when given) is set, and why names the
// folder and both of the system's reasons. When the old name cannot be removed
// once the link is made (a sticky folder and a file of another owner, an
// append-only folder), the link is removed again; unsupported is set too, and why
// names the old name and the reason, and the link when it could not be removed
// and is left.
bool renameNoReplace(const QString &from, const QString &to, QString *why, bool *unsupported = nullptr);

// newFileHandle is the open descriptor of the file that was downloaded and
// checked: only while the new file's path is that same regular file (not a link)
// is anything renamed, the file takes the executable's permissions through the
// descriptor, never through the path, and after the move-in the executable is that
// file or the swap is undone. A set-aside name taken by anything is skipped. On
// failure the new file is left for the caller to remove.
SwapResult swapExecutable(const UpdateNames &names, int newFileHandle,
                          const RenameFunction &rename = RenameFunction());

// Removes the new file when its path still holds the download open at the handle;
// whatever else lies there is not the update's to remove.
void discardDownload(const UpdateNames &names, int newFileHandle);

#endif
