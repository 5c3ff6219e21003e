/*
 * Turns file bytes into text and back. Decoding tries a byte-order mark first, then pure ASCII,
 * then UTF-8 that decodes with no invalid or left-over bytes, and falls back to Windows-1251.
 * Encoding always uses Windows-1251.
 */
#include "platform/codepage.h"

#include <QTextCodec>

namespace CodePage {

QTextCodec *codec()
{
    // Looked up once, on the first call, and kept for later calls.
    static QTextCodec *const cp1251 = QTextCodec::codecForName("windows-1251");
    return cp1251;
}

QByteArray encode(const QString &text)
{
    return codec()->fromUnicode(text);
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString decode(const char *data, int size)
{
    if (size <= 0)
        return QString();
    // Four bytes are enough for the longest mark, which is UTF-32's.
    const QByteArray head = QByteArray::fromRawData(data, qMin(size, 4));
    if (bomLength(head) > 0) {
        QTextCodec *bomCodec = QTextCodec::codecForUtfText(head, nullptr);
        if (bomCodec)
            return bomCodec->toUnicode(data, size);
    }
    bool ascii = true;
    for (int i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(data, size);
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString asUtf8 = utf8->toUnicode(data, size, &state);
    // A multibyte sequence cut off at the end counts as remainingChars, so such bytes also fall
    // back to Windows-1251.
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return asUtf8;
    return codec()->toUnicode(data, size);
}

int bomLength(const QByteArray &head)
{
    const auto *b = reinterpret_cast<const unsigned char *>(head.constData());
    const int n = head.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return 3;
    // UTF-32 LE (FF FE 00 00) begins with the UTF-16 LE mark, so it is checked before the two-byte
    // marks.
    if (n >= 4 && ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
                   (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)))
        return 4;
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)))
        return 2;
    return 0;
}

} // namespace CodePage
