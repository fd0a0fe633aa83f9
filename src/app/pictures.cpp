/*
 * Paints the program's pictures with QPainter each time they are asked for; nothing is cached, so
 * a caller that needs a picture again should keep it. The tool-button functions each hand a lambda
 * to Glyph, which has Drawn prepare a clear 16 x 16 pixmap and an antialiasing painter for it. The
 * program's icon takes the same path through ProgramPicture at other sides, while
 * BackgroundPicture sets up its own pixmap. Later shapes cover earlier ones, so the order of the
 * drawing calls is part of each picture. QPixmap needs the application object to exist first.
 */
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>

namespace orvane::app {
namespace {

// Plain colour values, so they can be built before main(), which a QPixmap could not.
const QColor kOutline(60, 50, 40);
const QColor kBlue(47, 111, 208);

// A transparent square picture of the given side, drawn by draw with antialiasing on.
template <typename Draw>
QPixmap Drawn(int side, Draw draw) {
  QPixmap pixmap(side, side);
  // A new pixmap's pixels are undefined until filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  return pixmap;
}

template <typename Draw>
QIcon Glyph(Draw draw) {
  return QIcon(Drawn(16, draw));
}

// Many glyph shapes sit on half coordinates because of this width: a line one unit wide centred on
// 1.5 covers exactly 1 to 2, one whole pixel, where one centred on 2 would blur over two.
QPen Outline(qreal width = 1.0) {
  return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A horseshoe opening downwards inside rect, with nail holes along its arc.
void DrawHorseshoe(QPainter& p, const QRectF& rect, qreal thickness, const QColor& steel) {
  // The stroke straddles the edge of rect, so leave half the thickness free around it: a left edge
  // at 3.5 with thickness 3 paints out to x = 2. The flat cap keeps the ends from growing into the
  // opening.
  QPen shoe(steel, thickness, Qt::SolidLine, Qt::FlatCap);
  p.setPen(shoe);
  p.setBrush(Qt::NoBrush);
  // Qt angles are sixteenths of a degree, counter-clockwise from three o'clock: leave the
  // sixty degrees around six o'clock open.
  p.drawArc(rect, 300 * 16, 300 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  const QPointF centre = rect.center();
  const qreal rx = rect.width() / 2, ry = rect.height() / 2;
  const qreal hole = thickness / 4;
  // Mirrored in pairs about the top (90 degrees), and all clear of the opening between 240 and
  // 300.
  for (const qreal degrees : {-40.0, 10.0, 60.0, 120.0, 170.0, 220.0}) {
    const qreal a = qDegreesToRadians(degrees);
    // The sine is subtracted because y grows downwards on the picture. With centre (8, 7.75) and
    // radii 4.5 and 5.25, the hole at 60 degrees lands near (10.25, 3.2).
    p.drawEllipse(QPointF(centre.x() + rx * std::cos(a), centre.y() - ry * std::sin(a)), hole,
                  hole);
  }
}

// A disc with a white mark on it, for the information and help glyphs.
void DrawDisc(QPainter& p) {
  // Draws the disc alone and leaves its pen and brush set, so the caller must choose its own
  // before adding the mark.
  p.setPen(QPen(kBlue.darker(140), 1));
  p.setBrush(kBlue);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

}  // namespace

QIcon OddsGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(255, 233, 138));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    p.setPen(QPen(kOutline, 1, Qt::DotLine));
    p.drawLine(QPointF(5.5, 4), QPointF(5.5, 12));
    p.setPen(QPen(QColor(40, 60, 120), 1.2));
    p.drawLine(QPointF(7.5, 6.5), QPointF(12.5, 6.5));
    p.drawLine(QPointF(7.5, 9.5), QPointF(11, 9.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QPointF(3.5, 8), 1.2, 1.2);
  });
}

QIcon HorseGlyph() {
  return Glyph(
      [](QPainter& p) { DrawHorseshoe(p, QRectF(3.5, 2.5, 9, 10.5), 3, QColor(112, 120, 136)); });
}

QIcon InformationGlyph() {
  return Glyph([](QPainter& p) {
    DrawDisc(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.8), 1.3, 1.3);
    p.drawRect(QRectF(6.9, 7, 2.2, 5.5));
  });
}

QIcon ResultsGlyph() {
  return Glyph([](QPainter& p) {
    const QColor gold(224, 168, 32);
    p.setPen(QPen(gold.darker(160), 1.4));
    p.setBrush(Qt::NoBrush);
    // The handles are the left and right halves of two circles. They come before the bowl, which
    // then covers their upper ends.
    p.drawArc(QRectF(1.5, 2.5, 5, 5), 90 * 16, 180 * 16);
    p.drawArc(QRectF(9.5, 2.5, 5, 5), 270 * 16, 180 * 16);
    QPainterPath bowl;
    bowl.moveTo(3.5, 1.5);
    bowl.lineTo(12.5, 1.5);
    bowl.cubicTo(12.5, 7, 10.5, 9.5, 8, 9.5);
    // The mirror image of the curve before it about x = 8. It ends where the path began, so the
    // outline needs no closing call.
    bowl.cubicTo(5.5, 9.5, 3.5, 7, 3.5, 1.5);
    p.setPen(Outline());
    p.setBrush(gold);
    p.drawPath(bowl);
    p.drawRect(QRectF(7, 9.5, 2, 2.5));
    p.drawRect(QRectF(4.5, 12, 7, 2.5));
  });
}

QIcon PreRaceGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(6.5, 0.5, 3, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 9), 5.8, 5.8);
    p.setPen(QPen(QColor(200, 30, 30), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Both hands start from the dial's centre (8, 9) and must move with it.
    p.drawLine(QPointF(8, 9), QPointF(8, 5));
    p.drawLine(QPointF(8, 9), QPointF(10.8, 10.5));
  });
}

QIcon FolderGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(QPen(QColor(154, 116, 20), 1));
    p.setBrush(QColor(242, 201, 76));
    p.drawPolygon(
        QPolygonF({{1.5, 2.5}, {6, 2.5}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}}));
    // The front flap goes over the back, leaving the tab and a strip of the back in view.
    p.setBrush(QColor(250, 221, 122));
    p.drawPolygon(QPolygonF({{1.5, 13.5}, {3, 6.5}, {15.5, 6.5}, {14.5, 13.5}}));
  });
}

QIcon ItemsGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(40, 60, 120), 1.2));
    for (const qreal y : {4.5, 7.5, 10.5}) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
    p.setPen(QPen(QColor(210, 30, 30), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A polyline is neither closed nor filled, so the white brush still set does not matter here.
    p.drawPolyline(QPolygonF({{7.5, 10}, {10, 13}, {14.5, 5.5}}));
  });
}

QIcon HelpGlyph() {
  return Glyph([](QPainter& p) {
    DrawDisc(p);
    QFont font(QStringLiteral("Sans"));
    // Sized in pixels, not points, so that the mark fits the disc whatever the screen's
    // resolution.
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
  });
}

QIcon ExitGlyph() {
  return Glyph([](QPainter& p) {
    p.setPen(Outline());
    p.setBrush(QColor(139, 90, 43));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(8, 8.5), 0.9, 0.9);
    p.setPen(QPen(QColor(20, 120, 40), 2, Qt::SolidLine, Qt::RoundCap));
    // The shaft's round end reaches x = 14, where the arrowhead drawn next hides it.
    p.drawLine(QPointF(9, 8), QPointF(13, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 120, 40));
    p.drawPolygon(QPolygonF({{12, 4.5}, {15.8, 8}, {12, 11.5}}));
  });
}

QPixmap BackgroundPicture() {
  QPixmap pixmap(320, 240);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The top stays nearly white so that the labels over it read well.
  QLinearGradient sky(0, 0, 0, 240);
  sky.setColorAt(0.0, QColor(255, 255, 255));
  sky.setColorAt(0.45, QColor(243, 249, 240));
  sky.setColorAt(0.62, QColor(214, 236, 202));
  sky.setColorAt(1.0, QColor(186, 221, 170));
  // Covers every pixel, which is why this pixmap needs no fill beforehand.
  p.fillRect(pixmap.rect(), sky);
  // Mown stripes on the turf.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 28));
  // Stripes 24 wide with gaps of 24, leaning 90 to the right as they rise. The loop starts left of
  // the picture because such stripes still lean into it: the one at x = -96 reaches x = 18 at its
  // top.
  for (int x = -240; x < 320; x += 48) {
    p.drawPolygon(QPolygonF(
        {{qreal(x), 240}, {qreal(x + 24), 240}, {qreal(x + 24 + 90), 150}, {qreal(x + 90), 150}}));
  }
  // The inner and outer rails of the course, sweeping across the lower part.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255), 3));
  // Both centres lie below the picture, so only the crests show: this one peaks at y = 420 - 260 =
  // 160, the next at 430 - 225 = 205.
  p.drawEllipse(QPointF(160, 420), 330, 260);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2));
  p.drawEllipse(QPointF(160, 430), 290, 225);
  // A far fence line at the horizon.
  p.setPen(QPen(QColor(150, 180, 140, 120), 1));
  p.drawLine(QPointF(0, 148), QPointF(320, 148));
  return pixmap;
}

namespace {

// The program's icon on its 32 x 32 grid, drawn at any side; packaging/orvane.svg is the same
// drawing for the desktop.
QPixmap ProgramPicture(int side) {
  return Drawn(side, [side](QPainter& p) {
    // From here on all lengths are in grid units: at side 16 the factor is 0.5, and the shoe's 5.5
    // becomes 2.75 pixels.
    p.scale(side / 32.0, side / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 232, 210));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 6, 6);
    DrawHorseshoe(p, QRectF(7, 5, 18, 21), 5.5, QColor(96, 104, 122));
  });
}

}  // namespace

QPixmap AboutIcon() { return ProgramPicture(32); }

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn afresh, not scaled from another, so the edges stay sharp.
  for (const int side : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(ProgramPicture(side));
  return icon;
}

}  // namespace orvane::app
