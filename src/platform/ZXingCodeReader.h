#pragma once

#include "platform/CodeReader.h"

// The code reader over zxing-cpp: QR, Micro QR, DataMatrix, Aztec, PDF417, MaxiCode, EAN-13/8, UPC-A/E,
// Code 128/93/39, Codabar, ITF and DataBar, in any orientation. Texts come back as UTF-8.
class ZXingCodeReader : public CodeReader
{
public:
    std::optional<CodeReading> read(const QImage &picture) const override;
};
