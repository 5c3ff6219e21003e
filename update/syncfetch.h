#ifndef VORANTIX_SYNCFETCH_H
#define VORANTIX_SYNCFETCH_H

#include <QByteArray>
#include <QString>
#include <QUrl>

// One file fetched over HTTP while a local event loop waits for the reply or for
// the time-out (UpdateEnvironment::fetchTimeout). Runs on the GUI thread; other
// events keep being delivered while it waits.
struct FetchResult {
    enum Outcome { Received, TimedOut, Failed };
    Outcome outcome = Failed;
    QByteArray body;
    QString errorText;
    int httpStatus = 0;
    bool tooLarge = false; // failed because the body passed the fetch's bound
};

enum class FetchRedirects {
    // Follow redirects that stay on http:// or https:// and never go from
    // https:// down to http://; any other redirect fails the fetch.
    FollowWeb,
    // Follow none: a 3xx reply comes back as it is.
    None
};

// What each file of the update server may hold at most. A reply that announces or
// sends more is aborted as soon as the bound is passed and fails the fetch.
namespace FetchLimit {
constexpr qint64 versionFile = 512;
constexpr qint64 signature = 64;
constexpr qint64 notes = 4 << 20;
} // namespace FetchLimit

FetchResult fetchSynchronously(const QUrl &url, qint64 limit, FetchRedirects redirects = FetchRedirects::FollowWeb);

// True when the fetch brought no answer (timed out or failed); writes the update
// check's debug line for it.
bool fetchFailed(const FetchResult &fetched);

// Text of a downloaded file: UTF-8 up to the first NUL byte, if any.
QString decodeUpToNul(const QByteArray &body);

#endif
