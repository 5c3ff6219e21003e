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
};

enum class FetchRedirects {
    // Follow redirects that stay on http:// or https:// and never go from
    // https:// down to http://; any other redirect fails the fetch.
    FollowWeb,
    // Follow none: a 3xx reply comes back as it is.
    None
};

FetchResult fetchSynchronously(const QUrl &url, FetchRedirects redirects = FetchRedirects::FollowWeb);

// True when the fetch brought no answer (timed out or failed); writes the update
// check's debug line for it.
bool fetchFailed(const FetchResult &fetched);

// Text of a downloaded file: UTF-8 up to the first NUL byte, if any.
QString decodeUpToNul(const QByteArray &body);

#endif
