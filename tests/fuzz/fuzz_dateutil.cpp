// W3C date-time texts of lead files and field limits: reading never fails silently, and what is read
// is written and read back to the same moment.
#include "FuzzEnv.h"
#include "utils/DateUtil.h"

#include <QDateTime>
#include <QString>
#include <cstring>

namespace {
const char *const WHAT = "DateUtil";
const QString ERROR_START = QStringLiteral("Unable to parse the string [");

void checkRoundTrip(const QDateTime &moment, const QString &source)
{
    const QDateTime utc = moment.toUTC();
    // Written without a fraction of a second; years before 1 have no W3C form.
    if (utc.date().year() < 1)
        return;
    const QString written = DateUtil::toW3CDTF(moment);
    QString error;
    const QDateTime back = DateUtil::parseW3CDTF(written, &error);
    FUZZ_CHECK(
        back.isValid(), WHAT,
        QStringLiteral("[%1] read, written as [%2], does not read back: %3").arg(source, written, error));
    const qint64 expected = utc.toMSecsSinceEpoch() - utc.time().msec();
    FUZZ_CHECK(back.toMSecsSinceEpoch() == expected, WHAT,
               QStringLiteral("[%1] written as [%2] reads back as another moment").arg(source, written));
    FUZZ_CHECK(DateUtil::toW3CDTF(back) == written, WHAT,
               QStringLiteral("[%1] is written differently the second time").arg(written));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QDateTime parsed = DateUtil::parseW3CDTF(text, &error);
    if (parsed.isValid()) {
        FUZZ_CHECK(error.isEmpty(), WHAT, QStringLiteral("[%1] read with an error: %2").arg(text, error));
        checkRoundTrip(parsed, text);
    } else {
        // The caller shows this text; an invalid date without it would pass as a valid empty field.
        FUZZ_CHECK(error.startsWith(ERROR_START + text + u']'), WHAT,
                   QStringLiteral("[%1] refused with the error [%2]").arg(text, error));
    }

    // Any moment the app itself writes (lead creation times are "now", limits come from pickers).
    if (size >= 8) {
        qint64 ms;
        std::memcpy(&ms, data, sizeof ms);
        // Years 1 to 9999, where pickers and clocks live.
        constexpr qint64 FIRST = -62135596800000LL;
        constexpr qint64 SPAN = 253402300800000LL - FIRST;
        ms = FIRST + qint64(quint64(ms) % quint64(SPAN));
        checkRoundTrip(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), QString::number(ms));
    }
    return 0;
}
