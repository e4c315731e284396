#include "platform/ZXingCodeReader.h"

#include <ZXing/ReadBarcode.h>

namespace {

// The picture as zxing sees it: the pixel formats it reads directly are handed over without a copy,
// everything else is turned into 8-bit grey first.
std::optional<CodeReading> readView(const ZXing::ImageView &view)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid())
        return std::nullopt;
    return CodeReading{QString::fromLatin1(ZXing::ToString(r.format())), QString::fromStdString(r.text())};
}

} // namespace

std::optional<CodeReading> ZXingCodeReader::read(const QImage &picture) const
{
    if (picture.isNull())
        return std::nullopt;
    switch (picture.format()) {
    case QImage::Format_Grayscale8:
        return readView({picture.constBits(), picture.width(), picture.height(), ZXing::ImageFormat::Lum,
                         int(picture.bytesPerLine())});
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // 0xAARRGGBB words: B, G, R, A in memory on little-endian machines, A, R, G, B on big-endian ones.
        return readView({picture.constBits(), picture.width(), picture.height(),
                         QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ZXing::ImageFormat::BGRX
                                                                       : ZXing::ImageFormat::XRGB,
                         int(picture.bytesPerLine())});
    case QImage::Format_RGB888:
        return readView({picture.constBits(), picture.width(), picture.height(), ZXing::ImageFormat::RGB,
                         int(picture.bytesPerLine())});
    default: {
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        return readView({grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                         int(grey.bytesPerLine())});
    }
    }
}
