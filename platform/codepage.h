#ifndef VORANTIX_CODEPAGE_H
#define VORANTIX_CODEPAGE_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// The 8-bit code page of text logs, configs, views, CSV and CSDF files.
// Files are written in Windows-1251, the code page of the machines the logs come
// from. Reading honours a byte-order mark, else takes valid UTF-8 as UTF-8, else
// Windows-1251.
namespace CodePage {

QTextCodec *codec();
QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
QString decode(const char *data, int size);
// Length of a UTF-8, UTF-16 or UTF-32 byte-order mark at the start, or 0.
int bomLength(const QByteArray &head);

} // namespace CodePage

#endif
