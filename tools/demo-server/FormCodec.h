#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <string_view>

// Decoding of what the app puts on the wire.
//
// Two layers exist:
// 1. The form encoding of every query and `application/x-www-form-urlencoded` body: "+" is a blank and
//    "%XX" one byte; the bytes are UTF-8. We decode this ourselves from the raw target and body, because the
//    HTTP library's own parameter map (0.11) leaves "+" in queries as it is, turns "%uXXXX" into characters,
//    which a form decoder must not do, and answers form bodies above 8 KB with 413 (lead documents are larger).
// 2. The app's escape encoding, put on some values *before* their form encoding (customer, user, pw,
//    apidata, qrData). Its inverse works on UTF-16 code units: "%uXXXX" is one code unit, "%XX" the code unit
//    0x00XX (Latin-1, not a UTF-8 byte); everything else stays. The server unescapes exactly those values it
//    has to understand (login names, password digests, scanned codes); the request log keeps the form-decoded
//    text so tests can see what the app sent.
namespace FormCodec {

using Pairs = QList<QPair<QByteArray, QByteArray>>;

// Form decoding of one component. A "%" not followed by two hex digits stays as it is.
QByteArray decodeComponent(std::string_view raw);
// Splits "a=1&b=2" and decodes names and values. Empty pieces are skipped; "a" alone gives a = "".
Pairs parseForm(std::string_view raw);
// The query of a raw request target ("/path?query#frag"), "" when there is none.
std::string_view queryOfTarget(std::string_view target);
// Inverse of the app's escape encoding (see above).
QString unescape(const QString &escaped);

} // namespace FormCodec
