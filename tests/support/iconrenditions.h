#ifndef VORANTIX_ICONRENDITIONS_H
#define VORANTIX_ICONRENDITIONS_H

// Checks that an icon shows, at each menu size, the program's rendition file of that
// size (":/icons/icons/<size>/<name>.png") pixel for pixel.
//
// A QIcon stores each file's image as a pixmap, and a pixmap keeps ARGB32 as
// premultiplied. That conversion loses the low bits of semi-transparent pixels, and
// which of them come back changed in ARGB32 depends on the conversion routine Qt
// picks for the processor. So the file's image is passed through the same
// conversion before it is compared: like with like, the same verdict on any machine,
// and still a mismatch for any other image (another icon's file, the large image
// scaled down).
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace IconRenditions {

const int menuSizes[] = {16, 20, 24, 32};

inline QString renditionPath(const QString &name, int size)
{
    return QStringLiteral(":/icons/icons/%1/%2.png").arg(size).arg(name);
}

// Empty when `icon` at `size` is the rendition of `name` of that size; otherwise
// what differs.
inline QString mismatch(const QIcon &icon, const QString &name, int size)
{
    const QImage file(renditionPath(name, size));
    if (file.size() != QSize(size, size))
        return QStringLiteral("%1 is not a %2 px image").arg(renditionPath(name, size)).arg(size);
    if (!icon.availableSizes().contains(QSize(size, size)))
        return QStringLiteral("the icon has no %1 px rendition").arg(size);
    const QImage expected = QPixmap::fromImage(file).toImage();
    const QImage shown = icon.pixmap(size, size).toImage();
    if (shown.size() != expected.size())
        return QStringLiteral("the icon shows %1 x %2 px at %3 px").arg(shown.width()).arg(shown.height()).arg(size);
    // Both sides in one format, so that pixel() reads them alike (a no-op for the
    // premultiplied pixmaps of a raster screen).
    const QImage a = shown.convertToFormat(expected.format());
    int differing = 0;
    QString first;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (a.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("(%1,%2): %3 instead of %4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    if (differing == 0)
        return QString();
    return QStringLiteral("%1 of %2 pixels differ from %3, first at %4")
        .arg(differing)
        .arg(size * size)
        .arg(renditionPath(name, size), first);
}

// Empty when `icon` holds the renditions of `name` at every menu size; otherwise
// the first mismatch.
inline QString mismatchAtAnySize(const QIcon &icon, const QString &name)
{
    for (int size : menuSizes) {
        const QString m = mismatch(icon, name, size);
        if (!m.isEmpty())
            return m;
    }
    return QString();
}

} // namespace IconRenditions

#endif
