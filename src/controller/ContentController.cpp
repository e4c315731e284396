/*
 * Brings the local content cache in line with the server's catalogue and reports progress in a
 * popup. A run fetches the XML catalogue, drops cached files whose digest is no longer listed,
 * downloads the missing ones one after another into part files, checks each digest, then moves
 * them into place together and stores their records by digest. Callbacks on the event loop drive
 * the steps, so the members hold the state of the one run in progress. A call to getContent()
 * during a run or a cache wipe is remembered and served afterwards. Single file failures are noted
 * and skipped, while a failed catalogue request ends the run with the cache untouched.
 */
#include "controller/ContentController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "kit/Tween.h"
#include "platform/AtomicFile.h"
#include "platform/DurableCommit.h"
#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "platform/Runtime.h"
#include "utils/EscapeUtil.h"
#include "utils/FileNames.h"
#include "utils/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <limits>
#include <memory>

namespace {
// The hidden name of a file in transit, by its place in the download list; it matches the pattern of
// AtomicFile's temporary files, so a crash leftover is swept by removeLeftovers().
QString partFileName(int index)
{
    return QStringLiteral(".~download-%1.tmp-part").arg(index);
}

void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

QString localized(const char *key)
{
    return Model::getInstance().text(QString::fromLatin1(key));
}

qint64 roundHalfUp(double value)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3.
    return qint64(std::floor(value + 0.5));
}

// Numbers in log lines: whole numbers without a fraction, "NaN" for a total that is not a number.
QString numberText(double value)
{
    // Has to come first, since a NaN has no integer value to convert to.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    // The 1e15 bound keeps the conversion within qint64 and within the range where a double holds
    // whole numbers exactly.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// A `filesize` attribute as a number: absent or blank is 0, anything that is not a number makes the
// total not a number (then no progress is shown).
double fileSizeOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The NaN survives the summing in processDownloadList(), so one unreadable size is enough to
    // switch the progress display off for that run.
    return ok ? v : std::numeric_limits<double>::quiet_NaN();
}

// Failures name the address (without its query: tokens may travel in it).
QString withAddress(const QString &error, const QString &address)
{
    // An error that already names the address is left alone, so the log line does not show it
    // twice.
    if (address.isEmpty() || error.contains(address))
        return error;
    return error + QStringLiteral(" (") + address + u')';
}

QString localPathOf(const QString &fileUrl)
{
    const QUrl url(fileUrl);
    // An empty result means "no local file"; cleanContent() then drops the record and deletes
    // nothing.
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}
} // namespace

ContentController &ContentController::getInstance()
{
    static ContentController instance;
    return instance;
}

ContentController::ContentController() : m_popup(new ServicePopup())
{
    // An update requested during a wipe waits for this signal. startPending() checks the flags
    // again, so it does nothing when no update is waiting or a run is still going.
    connect(&m_wipeWatcher, &QFutureWatcher<void>::finished, this, [this] {
        m_wiping = false;
        startPending();
    });
}

ServicePopup *ContentController::popup() const
{
    return m_popup.data();
}

void ContentController::resetPopup()
{
    // The pointer is tested a second time because remove() may already have led to the popup's
    // deletion.
    if (m_popup) {
        m_popup->remove(0, true);
        if (m_popup)
            m_popup->deleteLater();
    }
    m_popup = new ServicePopup();
}

QString ContentController::percentText(double fraction)
{
    // Capped at 100%, as more bytes can arrive than the catalogue announced. A fraction of 0.125
    // becomes 12.5 and is shown as 13%.
    return QString::number(roundHalfUp(std::min(fraction, 1.0) * 100)) + u'%';
}

QString ContentController::speedText(qint64 kilobytesPerSecond)
{
    // Above 1000 the value is rounded to tenths of a megabyte and a zero tenth is left out: 1550
    // gives 16 tenths and "1.6 MB/s", 1001 gives 10 tenths and "1 MB/s", while 1000 still reads
    // "1000 KB/s".
    if (kilobytesPerSecond > 1000) {
        const qint64 tenths = roundHalfUp(double(kilobytesPerSecond) / 100);
        QString number = QString::number(tenths / 10);
        if (tenths % 10)
            number += u'.' + QString::number(tenths % 10);
        return number + QStringLiteral(" MB/s");
    }
    return QString::number(kilobytesPerSecond) + QStringLiteral(" KB/s");
}

QString ContentController::timeLeftText(qint64 seconds)
{
    // The minutes part is left out when zero, the seconds part is always there: with English texts
    // 125 gives "2 minutes 5 seconds", 60 gives "1 minute 0 seconds" and 0 gives "0 seconds".
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (minutes > 1)
        text = QString::number(minutes) + u' ' + localized("minutes") + u' ';
    else if (minutes == 1)
        text = QStringLiteral("1 ") + localized("minute") + u' ';
    if (rest > 1)
        text += QString::number(rest) + u' ' + localized("seconds");
    else if (rest == 1)
        text += QStringLiteral("1 ") + localized("second");
    else
        text += QStringLiteral("0 ") + localized("seconds");
    return text;
}

QString ContentController::fileNameOfUrl(const QString &url)
{
    // Without a slash lastIndexOf() gives -1 and the whole text is returned; with a trailing slash
    // the result is empty. Callers must check the name before using it as a file name.
    return url.mid(url.lastIndexOf(u'/') + 1);
}

void ContentController::getContent()
{
    // m_pending is part of the test because finishRun() clears m_updating before its timer starts
    // the waiting run; a call in between must not start a second one. Several calls during one run
    // collapse into a single further run.
    if (m_updating || m_wiping || m_pending) {
        // Two updates never share the cache: this one runs when the current one (or its wipe) is over.
        m_pending = true;
        return;
    }
    startUpdate();
}

void ContentController::startUpdate()
{
    Model &m = Model::getInstance();
    // From here each way out of the run has to reach finishRun(), or m_updating stays set and
    // later calls to getContent() would wait forever. The keep-awake mode set below likewise has
    // to be ended by whoever finishes the run.
    m_updating = true;
    hadErrors = false;
    Runtime::getInstance().setIdleMode(Runtime::IdleMode::KeepAwake);
    log(QStringLiteral("ContentController: getContent"));

    const HttpParams vars{{QStringLiteral("user"), EscapeUtil::escape(m.user)},
                          {QStringLiteral("pw"), EscapeUtil::escape(m.password)},
                          {QStringLiteral("version"), m.appVersion}};
    const QString target = m.serverURL.trimmed() + CONTENTS_PATH;
    // The login digest travels in the query: never over plain http to another machine.
    if (!ServiceController::mayCarryCredentials(QUrl(target))) {
        if (m_popup)
            m_popup->showMsg(localized("contentsLoading"));
        getContentError(QStringLiteral("credentials are sent over https only: ") +
                        Http::loggableUrl(QUrl(target)));
        return;
    }
    auto *request = HttpRequest::get(target, vars, this);
    // Taken now as a plain text, so that the failure handler can name the address without touching
    // the request.
    const QString address = request->loggableUrl();
    connect(request, &HttpRequest::succeeded, this,
            [this](const QByteArray &body) { getContentResult(body); });
    connect(request, &HttpRequest::failed, this,
            [this, address](const QString &error) { getContentError(withAddress(error, address)); });
    m_request = request;
    request->start();

    if (m_popup)
        m_popup->showMsg(localized("contentsLoading"));
}

void ContentController::getContentError(const QString &error)
{
    // The catalogue could not be had: the tree, the records and the cached files stay as they are.
    hadErrors = true;
    // Ends the run for good, unlike reportFileFailure(), which lets it go on with the next file.
    // No DATA_CHANGED event is sent, since nothing has changed.
    log(QStringLiteral("ContentController: getContentError: ") + error);
    if (m_popup)
        m_popup->showError(localized("error"), localized("contentConnectionError"));
    Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
    finishRun();
}

void ContentController::getContentResult(const QByteArray &body)
{
    QString parseError;
    const XmlElement reply = XmlElement::parse(body, &parseError);
    // This return comes before cleanContent(): a broken reply must not be taken for an empty
    // catalogue, which would wipe the cache.
    if (reply.isNull()) {
        getContentError(QStringLiteral("the content catalogue is not an XML document: ") + parseError);
        return;
    }

    Model &m = Model::getInstance();
    const pugi::xml_node contents = reply.node().child("contents");
    m.content = contents ? reply.sub(contents) : XmlElement();

    QList<FileEntry> files;
    // The search covers the whole document, so file elements count at any depth, also outside the
    // contents element kept in the model.
    for (const pugi::xpath_node &x : reply.document()->select_nodes("//file")) {
        const pugi::xml_node f = x.node();
        files.append(FileEntry{Xml::text(f), Xml::attr(f, "md5hash"), fileSizeOf(Xml::attr(f, "filesize")),
                               Xml::attr(f, "asset_name"), Xml::attr(f, "load_asset")});
    }

    // Must run before updateContent(), which compares the list with the records left over here.
    // With an empty list it starts the wipe of the cache folder instead.
    cleanContent(files);
    if (!files.isEmpty()) {
        updateContent(files);
        return;
    }
    // The wipe may still be running when finishRun() is called below. A waiting update then finds
    // m_wiping set and is started by the wipe watcher instead.
    noContentDefined();
    log(QStringLiteral("ContentController: getContentResult Error result: ") + QString::fromUtf8(body));
    finishRun();
}

void ContentController::cleanContent(const QList<FileEntry> &files)
{
    // A record stays when its digest is still listed; the others are dropped, with their files
    // where the checks below allow it. An empty list clears the records and wipes the folder.
    Model &m = Model::getInstance();
    int deleted = 0;
    if (!files.isEmpty()) {
        QSet<QString> listed;
        for (const FileEntry &f : files)
            listed.insert(f.md5hash);
        QStringList dropped;
        // Files that the kept records still name (two digests may share one file name).
        QSet<QString> keptFiles;
        // Sorting comes first and deleting second: keptFiles must be complete before any file is
        // removed, and the map must not change while it is iterated. If digests A and B both name
        // logo.png and only A is listed, B loses its record but logo.png stays.
        for (auto it = m.localFiles.cbegin(); it != m.localFiles.cend(); ++it) {
            if (listed.contains(it.key()))
                keptFiles.insert(QFileInfo(localPathOf(it->url)).absoluteFilePath());
            else
                dropped.append(it.key());
        }
        // Canonical paths have links and ".." resolved, so the comparison below is between real
        // folders. The result is empty when the folder does not exist, and then nothing is
        // deleted.
        const QString folder = QDir(m.contentDirectory).canonicalPath();
        for (const QString &key : std::as_const(dropped)) {
            // The record goes in any case, even if the file is then kept or cannot be removed.
            const LocalFileRecord record = m.localFiles.take(key);
            const QString path = localPathOf(record.url);
            if (path.isEmpty())
                continue;
            const QFileInfo info(path);
            if (!info.isFile() || keptFiles.contains(info.absoluteFilePath()))
                continue;
            // Only files of our own cache folder are ours to delete.
            if (folder.isEmpty() || info.canonicalPath() != folder) {
                log(QStringLiteral("ContentController: cleanContent: not in the content folder, kept: ") +
                    path);
                continue;
            }
            if (QFile::remove(path))
                ++deleted;
        }
    } else {
        // The wipe runs in the background, so the flag holds back a waiting update until the
        // watcher reports the end; otherwise fresh downloads could land in a folder being emptied.
        // The records are cleared at once and do not wait for the files.
        m_wiping = true;
        m_wipeWatcher.setFuture(m.clearContentDirectory());
        m.localFiles.clear();
    }
    // Counts the files removed one by one; a wipe of the folder is logged as 0.
    log(QStringLiteral("ContentController: cleanContent deleted files: ") + QString::number(deleted));
}

void ContentController::noContentDefined()
{
    if (m_popup)
        m_popup->showError(localized("error"), QStringLiteral("No content defined"));
    log(QStringLiteral("ContentController: No content defined / no files in XML"));
    Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
}

void ContentController::updateContent(const QList<FileEntry> &files)
{
    log(QStringLiteral("ContentController: updateContent"));
    QElapsedTimer clock;
    clock.start();
    const Model &m = Model::getInstance();
    m_downloadList.clear();
    m_progressCounter = 0;
    int newFiles = 0;
    int unchanged = 0;
    QSet<QString> queued;
    for (const FileEntry &f : files) {
        // The digest is the identity of a file: changed contents arrive under a new digest and are
        // queued here, while the record of the old one has been dropped by cleanContent().
        if (m.localFiles.contains(f.md5hash)) {
            ++unchanged;
            continue;
        }
        ++newFiles;
        // Entries sharing a digest are fetched once but counted each time. With A cached and the
        // list A, B, B, the log says 2 new and 1 unchanged, and the download list has length 1.
        if (!queued.contains(f.md5hash)) {
            queued.insert(f.md5hash);
            m_downloadList.append(f);
        }
    }
    log(QStringLiteral("ContentController: new files: ") + QString::number(newFiles));
    log(QStringLiteral("ContentController: unchanged files: ") + QString::number(unchanged));
    log(QStringLiteral("ContentController: updateContent time:") + QString::number(clock.elapsed()));

    // With nothing to fetch the run goes straight to its end, without a commit or an asset load.
    if (m_downloadList.isEmpty()) {
        contentComplete();
        return;
    }
    log(QStringLiteral("ContentController: download list length:") + QString::number(m_downloadList.size()));
    processDownloadList();
}

void ContentController::processDownloadList()
{
    // This can still be the catalogue request whose reply is being handled.
    if (m_request)
        m_request->abort();
    m_downloaded.clear();
    m_writing = 0;
    m_loaderDone = false;
    if (m_commit)
        m_commit->deleteLater();
    // Created before the first download, so that contentChildComplete() can have finished files
    // synced while others are still loading. commitWhenWritten() takes it over.
    m_commit = new DurableCommit(this);
    m_bytesTotal = 0;
    m_bytesLoaded = 0;
    m_downloadIndex = 0;
    for (const FileEntry &f : std::as_const(m_downloadList))
        m_bytesTotal += f.filesize;

    const QString folder = Model::getInstance().contentDirectory;
    // Has to happen before the first request, because the part files of this run match the same
    // pattern and would be swept too.
    if (!folder.isEmpty())
        AtomicFile::removeLeftovers(folder);
    m_loadClock.start();
    log(QStringLiteral("ContentController: start loading"));
    log(QStringLiteral("ContentController: bytes to load:") + numberText(m_bytesTotal));
    addFileToLoader();
}

void ContentController::addFileToLoader()
{
    const QString folder = Model::getInstance().contentDirectory;
    // The loop only steps over entries that cannot be requested. The first usable one starts a
    // request and returns; the request's handlers advance the index and call this method again.
    // Running off the end means that no download is left to start.
    for (; m_downloadIndex < m_downloadList.size(); ++m_downloadIndex) {
        const FileEntry entry = m_downloadList.at(m_downloadIndex);
        const QUrl url(entry.url);
        const QString address = Http::loggableUrl(url);
        if (!isWebAddress(url)) {
            reportFileFailure(QStringLiteral("not an http(s) address: ") + address);
            continue;
        }
        // The name comes from the catalogue and is later joined to the content folder, so it must
        // be a bare name without any path in it.
        const QString name = fileNameOfUrl(entry.url);
        if (!FileNames::isBareFileName(name)) {
            reportFileFailure(QStringLiteral("no usable file name in ") + address);
            continue;
        }
        if (folder.isEmpty()) {
            reportFileFailure(QStringLiteral("no content folder for ") + address);
            continue;
        }
        // Desktop systems have no exclude-from-backup flag for files; nothing to mark here.
        const QString partPath = QDir(folder).filePath(partFileName(m_downloadIndex));
        auto *request = HttpRequest::downloadPart(entry.url, partPath, this);
        // Tells the failure handler whether the body had arrived. It is shared on the heap because
        // the handlers run after this method has returned.
        auto received = std::make_shared<bool>(false);
        connect(request, &HttpRequest::progress, this,
                [this](qint64 done, qint64) { progressHandler(done); });
        // One connection, one file at a time on it; the next one starts once this body is in, while the
        // writer still finishes this file.
        connect(request, &HttpRequest::bodyReceived, this, [this, request, received] {
            *received = true;
            // Must be raised before addFileToLoader(): when this was the last entry, that call
            // reaches commitWhenWritten(), which would otherwise commit without this file.
            ++m_writing;
            // The finished size moves into the base count before the next request reports its own
            // bytes from zero.
            m_bytesLoaded += request->bodySize();
            ++m_downloadIndex;
            addFileToLoader();
        });
        connect(request, &HttpRequest::succeeded, this, [this, entry, partPath, request](const QByteArray &) {
            // Lowered first, since contentChildComplete() ends in commitWhenWritten(), which waits
            // for the count to be zero.
            --m_writing;
            contentChildComplete(entry, partPath, request->bodyDigest());
        });
        connect(request, &HttpRequest::failed, this, [this, address, received](const QString &error) {
            // Without a body the index still points at this file, so fileFailed() moves on to the
            // next. After the body the next download has already been started, and advancing again
            // would skip a file.
            if (!*received) {
                fileFailed(withAddress(error, address));
                return;
            }
            --m_writing;
            reportFileFailure(withAddress(error, address));
            commitWhenWritten();
        });
        m_request = request;
        request->start();
        return;
    }
    loaderComplete();
}

void ContentController::progressHandler(qint64 bytesOfCurrent)
{
    // Written as a negation so that NaN is caught as well: "m_bytesTotal <= 0" is false for NaN
    // and would let it through.
    if (!(m_bytesTotal > 0))
        return;
    const double loaded = double(m_bytesLoaded + bytesOfCurrent);
    const double fraction = std::min(loaded / m_bytesTotal, 1.0);
    ++m_progressCounter;
    // The speed line changes on each hundredth report only, which keeps it readable; the
    // percentage follows each report.
    if (m_progressCounter % 100 == 0) {
        const double elapsed = m_loadClock.nsecsElapsed() / 1e9;
        // Before any byte or any time there is no estimate; the line stays as it was.
        if (elapsed > 0 && fraction > 0) {
            // With 1,000,000 of 4,000,000 bytes after 2 seconds the speed is 500 KB/s. The
            // fraction is 0.25, so the time left is (4 - 1) * 2 = 6 seconds.
            const qint64 speed = roundHalfUp(loaded / elapsed / 1000);
            m_lastSpeedValue = speed;
            const qint64 remaining = roundHalfUp((1 / fraction - 1) * elapsed);
            if (m_popup)
                m_popup->showSubline(speedText(speed) + QStringLiteral(" \u2212 ") + timeLeftText(remaining));
        }
    }
    if (m_popup)
        m_popup->showNums(percentText(fraction));
}

void ContentController::contentChildComplete(const FileEntry &entry, const QString &partPath,
                                             const QString &digest)
{
    const QString address = Http::loggableUrl(QUrl(entry.url));
    // Hex digests may differ in letter case. A file that fails the comparison loses its part file
    // and gets no record, and the run goes on.
    if (digest.compare(entry.md5hash, Qt::CaseInsensitive) != 0) {
        QFile::remove(partPath);
        reportFileFailure(QStringLiteral("MD5 mismatch: expected ") + entry.md5hash +
                          QStringLiteral(", got ") + digest + QStringLiteral(" (") + address + u')');
    } else {
        // Put in place, with its record, by the one commit after the last download; its fsync may run now.
        m_downloaded.append(Downloaded{entry, partPath});
        if (m_commit)
            m_commit->syncAhead(partPath);
    }
    // Needed after a mismatch too, as this may be the last file the commit is waiting for.
    commitWhenWritten();
}

void ContentController::storeRecords(const QStringList &errors)
{
    // Turns the committed files into records. The errors are matched by position, which works
    // because commitWhenWritten() builds its moves in the order of m_downloaded; an empty text
    // means that the file is in place.
    Model &m = Model::getInstance();
    const QDir folder(m.contentDirectory);
    for (qsizetype i = 0; i < m_downloaded.size(); ++i) {
        const FileEntry &entry = m_downloaded.at(i).entry;
        const QString name = fileNameOfUrl(entry.url);
        if (!errors.value(i).isEmpty()) {
            reportFileFailure(QStringLiteral("cannot write ") + name + QStringLiteral(": ") + errors.at(i));
            continue;
        }
        const QString path = QFileInfo(folder.filePath(name)).absoluteFilePath();
        const QString fileUrl = QUrl::fromLocalFile(path).toString();
        LocalFileRecord record;
        record.nativePath = QDir::toNativeSeparators(path);
        record.path = QUrl::fromLocalFile(record.nativePath).toString();
        record.url = fileUrl;
        record.asset_name = entry.assetName;
        record.load_asset = entry.loadAsset;
        m.localFiles.insert(entry.md5hash, record);
        // Files marked for loading are only queued here; loadAssets() works through the queue
        // after the pause below.
        if (entry.loadAsset == u"true" && m.assets)
            m.assets->enqueue(entry.assetName, QUrl(fileUrl));
    }
    m_downloaded.clear();
    // Also reached when no file was stored, so that the run still gets to contentComplete().
    Tween::delayedCall(this, loadAssetsPause, [this] { loadAssets([this] { contentComplete(); }); });
}

void ContentController::reportFileFailure(const QString &error)
{
    // Skipped without a record, so the next update fetches it again.
    hadErrors = true;
    log(QStringLiteral("ContentController: getContentError: ") + error);
}

void ContentController::fileFailed(const QString &error)
{
    reportFileFailure(error);
    ++m_downloadIndex;
    addFileToLoader();
}

void ContentController::loaderComplete()
{
    // No download is left to start, but files may still be being written; the commit waits for
    // those.
    m_request = nullptr;
    m_loaderDone = true;
    commitWhenWritten();
}

void ContentController::commitWhenWritten()
{
    // Called after the last download and after each written, rejected or failed file. Whichever
    // call comes last finds both conditions met and goes on.
    if (!m_loaderDone || m_writing > 0)
        return;
    // Cleared so that a further call cannot start a second commit.
    m_loaderDone = false;
    if (m_downloaded.isEmpty()) {
        storeRecords({});
        return;
    }
    const QDir folder(Model::getInstance().contentDirectory);
    QList<DurableCommit::Move> moves;
    for (const Downloaded &d : std::as_const(m_downloaded))
        moves.append({d.partPath, folder.filePath(fileNameOfUrl(d.entry.url))});
    // The files are synced and renamed off the event thread; the records follow only once they are durable.
    DurableCommit *commit = m_commit ? m_commit.data() : new DurableCommit(this);
    // The commit now belongs to the local pointer and its finished handler. Were the member left
    // set, processDownloadList() of a later run could delete it.
    m_commit = nullptr;
    connect(commit, &DurableCommit::finished, this, [this, commit](const QStringList &errors) {
        commit->deleteLater();
        storeRecords(errors);
    });
    commit->start(moves);
}

void ContentController::loadAssets(std::function<void()> continuation)
{
    AssetStore *store = Model::getInstance().assets;
    // With nothing to load the continuation runs at once, inside this call.
    if (!store || store->queueLength() == 0) {
        continuation();
        return;
    }
    // The progress callback may report a ratio of 1 more than once; the flag lets the continuation
    // run a single time.
    auto done = std::make_shared<bool>(false);
    store->loadQueue([done, continuation](qreal ratio) {
        if (*done || ratio < 1)
            return;
        *done = true;
        continuation();
    });
}

void ContentController::contentComplete()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("ContentController: contentComplete: had errors:") +
        (hadErrors ? QStringLiteral("true") : QStringLiteral("false")));
    // Saved even after file failures, so the files that did arrive are kept and only the failed
    // ones have to be fetched again.
    StorageController::getInstance().saveContent();
    log(QStringLiteral("ContentController: average download speed:") + QString::number(m_lastSpeedValue) +
        QStringLiteral(" kbps"));

    // In the database case the idle mode is deliberately not reset here, nor is the error flag
    // shown: both are left to the receiver of the signal.
    if (m.dbEnabled) {
        // The database update ends the chain: final popup, lastUpdate, idle mode and screen rebuild.
        if (m_popup)
            m_popup->remove();
        emit databaseUpdateRequested();
    } else {
        if (hadErrors) {
            if (m_popup)
                m_popup->showError(localized("error"), localized("contentConnectionError"));
        } else {
            // A fixed British format, independent of the system's language. After errors
            // lastUpdate keeps its former value.
            const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
            const QDateTime now = QDateTime::currentDateTime();
            m.lastUpdate = gb.toString(now.date(), QLocale::ShortFormat) + u' ' +
                           gb.toString(now.time(), QLocale::ShortFormat);
            if (m_popup)
                m_popup->showMsgConfirm(localized("configSuccessHeadline"),
                                        localized("configSuccessSubline"));
        }
        Runtime::getInstance().setIdleMode(Runtime::IdleMode::Normal);
        refreshScreensIfMarked();
    }
    emit contentEvent(ContentEvent{ContentEvent::DATA_CHANGED});
    // Comes after the signals: a receiver that calls getContent() from its handler is then put on
    // hold instead of starting a run inside this one.
    finishRun();
}

void ContentController::refreshScreensIfMarked()
{
    if (!Model::getInstance().requireScreenRefresh)
        return;
    Model::getInstance().requestScreenRefresh();
}

void ContentController::finishRun()
{
    m_updating = false;
    m_request = nullptr;
    // The zero timer lets the current call chain return to the event loop before the next run
    // resets the shared state.
    if (m_pending)
        QTimer::singleShot(0, this, [this] { startPending(); });
}

void ContentController::startPending()
{
    // Both finishRun() and the wipe watcher lead here, in either order; the one that finds the run
    // and the wipe over starts the update.
    if (!m_pending || m_updating || m_wiping)
        return;
    // Must be cleared before startUpdate(), which can fail at once and call finishRun(). With the
    // flag still set, that would schedule the same update again and again.
    m_pending = false;
    startUpdate();
}

void ContentController::loadAssetsStartup(std::function<void()> onComplete)
{
    const Model &m = Model::getInstance();
    // Queues the assets of files already cached, without asking the server. If there is no store,
    // loadAssets() still calls onComplete, so the startup goes on.
    if (m.assets) {
        for (const LocalFileRecord &record : m.localFiles)
            if (record.load_asset == u"true")
                m.assets->enqueue(record.asset_name, QUrl(record.url));
    }
    loadAssets(std::move(onComplete));
}
