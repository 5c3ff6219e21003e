#ifndef VORANTIX_UPDATEENVIRONMENT_H
#define VORANTIX_UPDATEENVIRONMENT_H

#include <QByteArray>
#include <QString>
#include <QUrl>

// Where updates come from, whom they trust and what they may replace.
namespace UpdateEnvironment {

// Paths of the three files on the update server, below its base address.
extern const char *const versionPath;
extern const char *const notesPath;
extern const char *const executableFolderPath;

// The base address of the update server: setting "UPDATE_SERVER", trimmed, with
// trailing slashes removed. Empty when not configured.
QString serverBase();
// The server base followed by the path; an invalid URL when no server is set or
// the base is not an http:// or https:// address with a host.
QUrl serverUrl(const QString &path);
// The server base as the debug output may show it: a user name and password in
// front of the host are left out.
QString serverBaseForLog();
// The text with the user name and password of the URL left out, for error texts
// of the network layer, which quote the whole address they failed on.
QString withoutUserInfo(const QString &text, const QUrl &url);

// The publisher's Ed25519 public key (32 bytes) that downloads must be signed
// with, fixed when the program is built; empty when none was built in.
QByteArray publicKey();

// How long one synchronous request of the update check waits, in milliseconds.
int fetchTimeout();

// How long a download of the executable may receive nothing before it fails, in
// milliseconds.
int stallTimeout();
// The most bytes a downloaded executable may have; a larger one is refused.
qint64 downloadLimit();
// The slowest a download of the executable may be: at the end of each window of
// rateWindow() milliseconds after the first, a download that has brought fewer
// than rateFloor() bytes per second on average since its start fails, and so does
// one that brought fewer over the last rateRecentWindows windows. Six windows of
// 30 s: a line that sends 28 KiB every 25 s (1.12 KiB/s) has at least seven bursts
// in any 180 s, and a start however fast holds the floor off for three and a half
// minutes at most: the last 180 s are first judged at the end of the seventh
// window, 210 s after the start.
int rateWindow();
qint64 rateFloor();
constexpr int rateRecentWindows = 6;

// True when the folder can take an update's new file and the executable's
// set-aside copy: a file can be made and removed there (a real try, since
// permission bits say nothing for root and nothing of a read-only file system),
// and the folder is not append-only (chattr +a), where no name can be removed.
// Otherwise false, with the system's error text in why when given.
bool folderTakesUpdate(const QString &folder, QString *why = nullptr);

// The program's own executable, which an update replaces.
QString executablePath();

// For a test, the calls that give the new file the executable's permissions and
// that rename it fail in the system itself, as on a file system that cannot do
// them: false, and 0, the program's own values.
// The permissions are then given through a descriptor that fchmod must refuse.
bool modeCopyRefused();
// Flags added to the no-replace rename (RENAME_EXCHANGE, which the system refuses
// beside RENAME_NOREPLACE with EINVAL, as the NFS client, 9p and FUSE without rename2
// refuse any flag) and to the hard link (one linkat does not know, refused with
// EINVAL too).
unsigned int extraRenameFlags();
int extraLinkFlags();
// Flags added to the removal of the old name after its hard link is made, and to
// the removal of that link again (AT_REMOVEDIR, which a file refuses with ENOTDIR,
// as a sticky folder refuses a file of another owner or an append-only one any
// removal).
int extraUnlinkFlags(bool ofTheLink);

// A window made for a host program through init() lives in the host's process:
// the running executable is the host's, which an update must never replace.
void markHostedProcess();
bool isHostedProcess();

// Test seams. A negative timeout or limit, an empty path or a null key restore
// the program's own value.
void setFetchTimeoutForTests(int milliseconds);
void setStallTimeoutForTests(int milliseconds);
void setRateWindowForTests(int milliseconds);
// The folder acts as one on a read-only file system: making a file there fails
// with the error of EROFS, for root too.
void setReadOnlyFolderForTests(const QString &folder);
void setDownloadLimitForTests(qint64 bytes);
void setExecutablePathForTests(const QString &path);
void setPublicKeyForTests(const QByteArray &key);
void setHostedProcessForTests(bool hosted);
void setModeCopyRefusedForTests(bool refused);
void setRenameFlagsRefusedForTests(bool refused);
void setHardLinksRefusedForTests(bool refused);
void setLinkedNameRemovalRefusedForTests(bool oldName, bool link);

} // namespace UpdateEnvironment

#endif
