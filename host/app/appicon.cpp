/*
 * Builds the window icon from the program's own resource when that decodes to at least one image,
 * and otherwise paints a substitute at three sizes. Both paths use QPixmap, so a QGuiApplication
 * must exist before either function is called.
 */
#include "appicon.h"

#include "resourcesource.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace lmf::host {

QIcon programIcon(const archive::ResourceSource *resources)
{
    if (resources) {
        if (const auto bytes = resources->resource("ICON", 128)) {
            QByteArray data(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            QIcon icon;
            // An .ico holds several sizes; keep them all (large and small).
            do {
                const QImage image = reader.read();
                if (!image.isNull())
                    icon.addPixmap(QPixmap::fromImage(image));
            } while (reader.jumpToNextImage());
            // Still null when no image decoded, in which case control falls through to the painted
            // icon.
            if (!icon.isNull())
                return icon;
        }
    }
    return builtInIcon();
}

QIcon builtInIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap has undefined contents, so the corners outside the disc need clearing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A teal disc with a white "K": the host's own mark.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x7a, 0x8c));
        // The half-pixel inset keeps the smoothed edge inside the pixmap: at size 16 the disc
        // spans 0.5 to 15.5.
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont font;
        font.setBold(true);
        // Multiplying first matters in integer arithmetic: 16 gives 10, while 2 / 3 alone would be
        // 0.
        font.setPixelSize(size * 2 / 3);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("K"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace lmf::host
