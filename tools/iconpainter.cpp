// Paints every icon of the program with QPainter and writes them as PNG files into
// the folder given as the only argument (the source tree's icons/ folder): the
// large images, and small renditions of the square icons in the folders 16/, 20/,
// 24/ and 32/ below it.
// Needs no display: it draws on QImage only, and uses no fonts.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Each size gets its own subfolder named by the number. Every painter is run again at that pixel
// size rather than scaling down the 800 x 800 image, so antialiasing happens at the final
// resolution.
const int iconRenditionSizes[] = {16, 20, 24, 32};

// The shared palette: ink for outlines and dark marks, paper for light fills, and the four
// accents.
const QColor ink(0x37, 0x47, 0x4f);
const QColor blue(0x1e, 0x88, 0xe5);
const QColor green(0x43, 0xa0, 0x47);
const QColor red(0xe5, 0x39, 0x35);
const QColor amber(0xff, 0xb3, 0x00);
const QColor paper(0xfa, 0xfa, 0xfa);

// Every square icon is drawn on a 100 x 100 grid and scaled to its pixel size.
using Painter = std::function<void(QPainter &)>;

// Widths are in the units of the painter's current transform. On the 100 grid a width of 4 comes
// out as 32 px at 800 and 0.64 px at 16. Round caps and joins soften line ends and polyline
// corners.
QPen stroke(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Fills a triangle whose point is at tip and which points along angleDegrees in screen terms (0
// right, 90 down, since y grows downward). The base is size behind the tip and 1.2 × size wide.
// For tip (50,74), angle 90 and size 28, back is (50,46) and the base runs from (33.2,46) to
// (66.8,46). It leaves the pen cleared, so callers set a pen again before stroking.
void arrowHead(QPainter &p, QPointF tip, double angleDegrees, double size, const QColor &colour)
{
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF back(tip.x() - size * std::cos(a), tip.y() - size * std::sin(a));
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    QPolygonF head;
    head << tip << back + side << back - side;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

// A sheet with its top right corner cut from (62,8) to (80,26). The polyline then draws the fold
// inside that corner. Used by "create" and "exportAs".
void document(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(22, 8);
    sheet.lineTo(62, 8);
    sheet.lineTo(80, 26);
    sheet.lineTo(80, 92);
    sheet.lineTo(22, 92);
    sheet.closeSubpath();
    p.setPen(stroke(ink, 4));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF({QPointF(62, 8), QPointF(62, 26), QPointF(80, 26)}));
}

// An open-topped U along the bottom of the grid, with room above it for the vertical arrow of
// "download" and "upload".
void tray(QPainter &p)
{
    p.setPen(stroke(ink, 7));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(12, 62), QPointF(12, 88), QPointF(88, 88), QPointF(88, 62)}));
}

// An almond outline made of two quadratic curves between (6,50) and (94,50), with a blue iris of
// radius 17 and an ink pupil of radius 8. Shared by "show" and "hide".
void eye(QPainter &p)
{
    QPainterPath outline;
    outline.moveTo(6, 50);
    outline.quadTo(50, 6, 94, 50);
    outline.quadTo(50, 94, 6, 50);
    p.setPen(stroke(ink, 5));
    p.setBrush(paper);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(QPointF(50, 50), 17, 17);
    p.setBrush(ink);
    p.drawEllipse(QPointF(50, 50), 8, 8);
}

// Draws an arc on a ring centred at (50,50), whatever the radius, and puts an arrow head at its
// end.
void circularArrow(QPainter &p, double startDeg, double spanDeg, const QColor &colour, double radius = 32)
{
    const QRectF ring(50 - radius, 50 - radius, 2 * radius, 2 * radius);
    p.setPen(stroke(colour, 9));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, counted anticlockwise from three o'clock, so the
    // degrees are multiplied by 16 and truncated to int.
    p.drawArc(ring, int(startDeg * 16), int(spanDeg * 16));
    // The head sits at the end of the arc, pointing along it.
    const double end = qDegreesToRadians(startDeg + spanDeg);
    // Screen y grows downward, so the sine is subtracted to follow drawArc's anticlockwise angles.
    const QPointF tip(50 + radius * std::cos(end), 50 - radius * std::sin(end));
    // The direction of travel at the arc's end, in arrowHead's screen angles, reversed for a
    // clockwise span. For "undo" (start -60, span 250) the end is at 190°, giving a tip of about
    // (18.5,55.6) and a tangent of -280, that is 80°, heading down and slightly right.
    const double tangent = (spanDeg > 0 ? -90.0 : 90.0) - (startDeg + spanDeg);
    // The tip is pushed 8 units further along the tangent so the head sits past the pen's round
    // cap instead of over it.
    arrowHead(p, tip + QPointF(std::cos(qDegreesToRadians(tangent)) * 8, std::sin(qDegreesToRadians(tangent)) * 8),
              tangent, 22, colour);
}

// Three dots centred in the image and laid along its long axis. The radius is 0.16 of the short
// side, and centres are 3.2 radii apart, leaving gaps of 1.2 radii. For 348 x 800 vertical, r is
// about 55.7 and the centres are at y = 400 and 400 ± 178.2. Units are pixels, since these images
// are painted without the grid.
void gripDots(QPainter &p, int width, int height, bool vertical)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90, 0xa4, 0xae));
    const double r = (vertical ? width : height) * 0.16;
    for (int i = -1; i <= 1; ++i) {
        const QPointF c = vertical ? QPointF(width / 2.0, height / 2.0 + i * r * 3.2)
                                   : QPointF(width / 2.0 + i * r * 3.2, height / 2.0);
        p.drawEllipse(c, r, r);
    }
}

// Built once on first call. Each name becomes the PNG's base name, in every folder. Each painter
// draws on the 100 grid and sets its own pen and brush, since helpers such as arrowHead leave the
// painter's state changed.
const QList<QPair<QString, Painter>> &squareIcons()
{
    static const QList<QPair<QString, Painter>> icons = {
        {"open", [](QPainter &p) {
             QPainterPath back;
             back.moveTo(8, 24);
             back.lineTo(36, 24);
             back.lineTo(44, 32);
             back.lineTo(88, 32);
             back.lineTo(88, 84);
             back.lineTo(8, 84);
             back.closeSubpath();
             p.setPen(stroke(ink, 4));
             p.setBrush(amber.darker(115));
             p.drawPath(back);
             QPolygonF front({QPointF(8, 84), QPointF(20, 44), QPointF(96, 44), QPointF(88, 84)});
             p.setBrush(amber);
             p.drawPolygon(front);
         }},
        {"save", [](QPainter &p) {
             QPainterPath disk;
             disk.moveTo(10, 10);
             disk.lineTo(76, 10);
             disk.lineTo(90, 24);
             disk.lineTo(90, 90);
             disk.lineTo(10, 90);
             disk.closeSubpath();
             p.setPen(stroke(ink, 4));
             p.setBrush(blue);
             p.drawPath(disk);
             p.setBrush(paper);
             p.drawRect(QRectF(26, 10, 44, 26));
             p.drawRect(QRectF(22, 54, 56, 36));
             p.setBrush(ink);
             p.drawRect(QRectF(54, 15, 9, 16));
         }},
        {"hand", [](QPainter &p) {
             p.setPen(stroke(ink, 4));
             p.setBrush(QColor(0xff, 0xcc, 0x80));
             const double fingers[4][2] = {{24, 34}, {38, 20}, {52, 18}, {66, 26}};
             for (const auto &f : fingers)
                 p.drawRoundedRect(QRectF(f[0], f[1], 12, 50), 6, 6);
             p.drawRoundedRect(QRectF(22, 48, 58, 42), 14, 14);
             QPainterPath thumb;
             thumb.moveTo(78, 60);
             thumb.quadTo(90, 40, 94, 46);
             thumb.quadTo(92, 64, 78, 80);
             p.drawPath(thumb);
         }},
        {"download", [](QPainter &p) {
             tray(p);
             p.setPen(stroke(green, 10));
             p.drawLine(QPointF(50, 8), QPointF(50, 52));
             arrowHead(p, QPointF(50, 74), 90, 28, green);
         }},
        {"upload", [](QPainter &p) {
             tray(p);
             p.setPen(stroke(blue, 10));
             p.drawLine(QPointF(50, 74), QPointF(50, 34));
             arrowHead(p, QPointF(50, 8), -90, 28, blue);
         }},
        {"create", [](QPainter &p) {
             document(p);
             p.setPen(stroke(green, 9));
             p.drawLine(QPointF(51, 44), QPointF(51, 78));
             p.drawLine(QPointF(34, 61), QPointF(68, 61));
         }},
        {"edit", [](QPainter &p) {
             // The pencil is drawn upright about the origin, then turned. With y downward,
             // rotate(45) turns it clockwise about the grid's centre.
             p.translate(50, 50);
             p.rotate(45);
             p.setPen(stroke(ink, 4));
             p.setBrush(amber);
             p.drawRect(QRectF(-10, -44, 20, 62));
             p.setBrush(QColor(0xf4, 0x8f, 0xb1));
             p.drawRoundedRect(QRectF(-10, -50, 20, 12), 4, 4);
             p.setBrush(QColor(0xff, 0xe0, 0xb2));
             p.drawPolygon(QPolygonF({QPointF(-10, 18), QPointF(10, 18), QPointF(0, 42)}));
             p.setBrush(ink);
             p.drawPolygon(QPolygonF({QPointF(-4, 32), QPointF(4, 32), QPointF(0, 42)}));
         }},
        {"hourglass", [](QPainter &p) {
             p.setPen(stroke(ink, 6));
             p.drawLine(QPointF(20, 8), QPointF(80, 8));
             p.drawLine(QPointF(20, 92), QPointF(80, 92));
             QPainterPath glass;
             glass.moveTo(26, 10);
             glass.lineTo(74, 10);
             // The two sides narrow through cubic curves to a neck 8 units wide at y = 50, then
             // widen again.
             glass.cubicTo(74, 40, 54, 44, 54, 50);
             glass.cubicTo(54, 56, 74, 60, 74, 90);
             glass.lineTo(26, 90);
             glass.cubicTo(26, 60, 46, 56, 46, 50);
             glass.cubicTo(46, 44, 26, 40, 26, 10);
             p.setPen(stroke(ink, 4));
             p.setBrush(paper);
             p.drawPath(glass);
             p.setPen(Qt::NoPen);
             p.setBrush(amber);
             p.drawPolygon(QPolygonF({QPointF(34, 24), QPointF(66, 24), QPointF(50, 46)}));
             p.drawPolygon(QPolygonF({QPointF(50, 66), QPointF(70, 86), QPointF(30, 86)}));
         }},
        {"info", [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(blue);
             p.drawEllipse(QPointF(50, 50), 44, 44);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(50, 27), 8, 8);
             p.drawRoundedRect(QRectF(43, 42, 14, 36), 5, 5);
         }},
        {"undo", [](QPainter &p) { circularArrow(p, -60, 250, ink); }},
        {"sort", [](QPainter &p) {
             p.setPen(stroke(ink, 9));
             p.drawLine(QPointF(10, 22), QPointF(62, 22));
             p.drawLine(QPointF(10, 46), QPointF(48, 46));
             p.drawLine(QPointF(10, 70), QPointF(34, 70));
             p.setPen(stroke(blue, 9));
             p.drawLine(QPointF(80, 14), QPointF(80, 70));
             arrowHead(p, QPointF(80, 92), 90, 24, blue);
         }},
        {"history", [](QPainter &p) {
             p.setPen(stroke(ink, 5));
             p.setBrush(paper);
             // The dial is centred at (52,52), but circularArrow always centres on (50,50). Its
             // radius of 46 puts the arrow just outside the dial's 38.
             p.drawEllipse(QPointF(52, 52), 38, 38);
             p.setPen(stroke(ink, 7));
             p.drawLine(QPointF(52, 52), QPointF(52, 28));
             p.drawLine(QPointF(52, 52), QPointF(70, 62));
             circularArrow(p, 150, 70, blue, 46);
         }},
        {"show", [](QPainter &p) { eye(p); }},
        {"hide", [](QPainter &p) {
             eye(p);
             p.setPen(stroke(red, 9));
             p.drawLine(QPointF(14, 86), QPointF(86, 14));
         }},
        {"active", [](QPainter &p) {
             // Two 150° arcs starting 180° apart, leaving two 30° gaps for the heads.
             circularArrow(p, 20, 150, green);
             circularArrow(p, 200, 150, green);
         }},
        {"exportAs", [](QPainter &p) {
             document(p);
             p.setPen(stroke(blue, 9));
             p.drawLine(QPointF(34, 62), QPointF(70, 62));
             arrowHead(p, QPointF(96, 62), 0, 26, blue);
         }},
        {"move", [](QPainter &p) {
             p.setPen(stroke(ink, 8));
             p.drawLine(QPointF(50, 22), QPointF(50, 78));
             p.drawLine(QPointF(22, 50), QPointF(78, 50));
             arrowHead(p, QPointF(50, 4), -90, 22, ink);
             arrowHead(p, QPointF(50, 96), 90, 22, ink);
             arrowHead(p, QPointF(4, 50), 180, 22, ink);
             arrowHead(p, QPointF(96, 50), 0, 22, ink);
         }},
        {"split", [](QPainter &p) {
             p.setPen(stroke(ink, 8));
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(8, 50), QPointF(40, 50));
             QPainterPath up, down;
             up.moveTo(40, 50);
             up.cubicTo(56, 50, 56, 22, 76, 22);
             down.moveTo(40, 50);
             down.cubicTo(56, 50, 56, 78, 76, 78);
             p.setPen(stroke(blue, 8));
             p.drawPath(up);
             p.setPen(stroke(green, 8));
             p.drawPath(down);
             arrowHead(p, QPointF(96, 22), 0, 22, blue);
             arrowHead(p, QPointF(96, 78), 0, 22, green);
         }},
        {"delete", [](QPainter &p) {
             p.setPen(stroke(ink, 4));
             p.setBrush(red);
             p.drawRoundedRect(QRectF(38, 8, 24, 12), 3, 3);
             p.drawRoundedRect(QRectF(14, 18, 72, 12), 3, 3);
             QPolygonF can({QPointF(22, 32), QPointF(78, 32), QPointF(72, 92), QPointF(28, 92)});
             p.drawPolygon(can);
             p.setPen(stroke(Qt::white, 5));
             for (double x : {38.0, 50.0, 62.0})
                 p.drawLine(QPointF(x, 42), QPointF(x, 82));
         }},
        {"handle", [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x90, 0xa4, 0xae));
             // A 3 x 3 lattice of dots at 26, 50 and 74 on each axis.
             for (int i = 0; i < 3; ++i)
                 for (int j = 0; j < 3; ++j)
                     p.drawEllipse(QPointF(26 + 24 * i, 26 + 24 * j), 8, 8);
         }},
    };
    return icons;
}

// Painted on the same 100 grid as the square icons, but written only once, at 128 x 128.
void paintLogIcon(QPainter &p)
{
    p.setPen(stroke(ink, 4));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(6, 6, 88, 88), 14, 14);
    p.setPen(stroke(QColor(0xcf, 0xd8, 0xdc), 2));
    // For i = 1 to 3 the horizontal lines fall at y = 36, 54 and 72 (14 + 18i + 4), and the
    // vertical ones at x = 32, 50 and 68.
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(14, 14 + 18 * i + 4), QPointF(86, 14 + 18 * i + 4));
        p.drawLine(QPointF(14 + 18 * i, 14), QPointF(14 + 18 * i, 86));
    }
    QPainterPath wave;
    wave.moveTo(14, 60);
    wave.cubicTo(30, 20, 42, 20, 50, 50);
    wave.cubicTo(58, 80, 72, 80, 86, 34);
    p.setPen(stroke(red, 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setPen(QPen(ink, 3, Qt::DashLine));
    p.drawLine(QPointF(62, 12), QPointF(62, 88));
}

QImage paintImage(int width, int height, const std::function<void(QPainter &)> &paint, bool grid)
{
    // Premultiplied ARGB filled transparent, so everything outside the drawn shapes stays
    // transparent in the PNG.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // With grid, the 100 x 100 design is scaled to the pixel size: a factor of 8 at 800, 0.16 at
    // 16 and 1.28 at 128. Without it, the painter draws in pixels.
    if (grid)
        p.scale(width / 100.0, height / 100.0);
    paint(p);
    return image;
}

bool writeImage(const QDir &folder, const QString &name, const QImage &image)
{
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    // A failure is reported on stderr and returned, not thrown, so the caller goes on with the
    // other images.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeIcon(const QDir &folder, const QString &name, int width, int height,
               const std::function<void(QPainter &)> &paint, bool grid)
{
    return writeImage(folder, name, paintImage(width, height, paint, grid));
}

bool makeFolder(const QDir &folder)
{
    // mkpath also creates any missing parent folders, so a nested icons path can be given.
    if (folder.exists() || QDir().mkpath(folder.path()))
        return true;
    std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.path()));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Both the attribute and the platform variable take effect only if set before QGuiApplication
    // is constructed. The offscreen platform is what lets the tool run without a display.
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is constructed, because QGuiApplication removes the Qt options
    // it recognises from argc and argv. A usage error returns 2, and any other failure returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!makeFolder(folder))
        return 1;

    bool ok = true;
    for (const auto &icon : squareIcons())
        ok = writeIcon(folder, icon.first, 800, 800, icon.second, true) && ok;
    // Renditions at the sizes the window shows (menus and buttons 16, the flat
    // buttons 20, tool bars 24, and 32 for a doubled 16), so that no 800 x 800
    // image is decoded and scaled down at start.
    for (int size : iconRenditionSizes) {
        QDir sized(folder.filePath(QString::number(size)));
        // A folder that cannot be made ends the run at once, since none of that size's icons could
        // be written.
        if (!makeFolder(sized))
            return 1;
        for (const auto &icon : squareIcons())
            ok = writeIcon(sized, icon.first, size, size, icon.second, true) && ok;
    }
    // The splitter grips are painted in pixels, as tall and wide twins (348 x 800 and 800 x 348),
    // not on the square grid.
    const QImage handleV = paintImage(348, 800, [](QPainter &p) { gripDots(p, 348, 800, true); }, false);
    const QImage handleH = paintImage(800, 348, [](QPainter &p) { gripDots(p, 800, 348, false); }, false);
    ok = writeImage(folder, QStringLiteral("handle_v"), handleV) && ok;
    ok = writeImage(folder, QStringLiteral("handle_h"), handleH) && ok;
    // The splitters draw their grips about 8 x 18 and 34 x 15 pixels: their style
    // sheets name these renditions, twice that size, scaled down from the large
    // images as the toolkit would scale them.
    QDir splitter(folder.filePath(QStringLiteral("splitter")));
    if (!makeFolder(splitter))
        return 1;
    // Scaled down from the large images with smooth filtering. 32 x 74 keeps nearly the 348 : 800
    // ratio, so ignoring the aspect ratio barely distorts the dots.
    ok = writeImage(splitter, QStringLiteral("handle_v"),
                    handleV.scaled(32, 74, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) && ok;
    ok = writeImage(splitter, QStringLiteral("handle_h"),
                    handleH.scaled(74, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) && ok;
    ok = writeIcon(folder, QStringLiteral("log_ico"), 128, 128, paintLogIcon, true) && ok;
    // Exits with 0 only when every image was written.
    return ok ? 0 : 1;
}
