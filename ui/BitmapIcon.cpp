/*
 * Turns a bitmap into a square icon image with its key colour made transparent: bitmapToIconImage
 * stretches and keys, largeIconSize picks the size, and BitmapFileToIcon reads a file and joins
 * the two.
 */
#include "ui/BitmapIcon.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>

int largeIconSize()
{
    // Without a QApplication there is no style to ask, so 32 pixels is used.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return 32;
}

QImage bitmapToIconImage(const QImage &bitmap, int size)
{
    if (bitmap.isNull())
        return {};
    // The key comes from the unscaled bitmap, with alpha masked off so that only RGB is compared.
    const QRgb key = bitmap.pixel(0, bitmap.height() - 1) & RGB_MASK;
    QImage stretched = bitmap.convertToFormat(QImage::Format_ARGB32)
                           .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < stretched.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stretched.scanLine(y));
        for (int x = 0; x < stretched.width(); ++x) {
            if ((line[x] & RGB_MASK) == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return stretched;
}

QIcon BitmapFileToIcon(const QString &fileName)
{
    const QImage image = bitmapToIconImage(QImage(fileName), largeIconSize());
    if (image.isNull())
        return {};
    return QIcon(QPixmap::fromImage(image));
}
