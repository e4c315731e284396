#pragma once

#include "kit/ListCollection.h"
#include "kit/Screen.h"
#include "utils/XmlUtil.h"
#include "vo/LocalFileRecord.h"

#include <QMap>
#include <QPointer>

#include "kit/Button.h"
class ContentList;
class Header;

// One level of the content browser: a header and the tiles of one folder of the content tree. A tap on a
// document shows its file of the current language; a tap on a folder with items opens it one level deeper
// on the same navigator. Where sending is allowed, selection mode lets the user pick documents and folders
// and hand their cached files to the mail composer.
class ContentFolderView : public Screen
{
    Q_OBJECT
public:
    static inline const QString FOLDER_VIEW_ID = QStringLiteral("folderView");
    static inline const QString FOLDER_LEVEL_PREFIX = QStringLiteral("folderLevel");
    // Design units, times SCALE.
    static constexpr int DEFAULT_ITEM_WIDTH = 512;
    static constexpr int DEFAULT_ITEM_HEIGHT = 372;
    static constexpr int TILE_GAP = 128;

    explicit ContentFolderView(QWidget *parent = nullptr);
    ~ContentFolderView() override;

    QString styleLookupKey() const override { return QStringLiteral("ContentFolderView"); }

    // Properties: `data` (the folder element), `title`, `level`, `lastScreenID`, and `textAlign` of the
    // layout page.
    void setScreenProperties(const QVariantMap &properties) override;
    XmlElement folder() const { return m_data; }
    QString title() const { return m_title; }
    int level() const { return m_level; }
    QString lastScreenID() const { return m_lastScreenID; }

    // Whether this view offers sending (the select button).
    bool isSendingOffered() const { return m_sendingOffered; }
    bool isSelectionMode() const { return m_selectionMode; }
    void switchSelectionMode();
    // What the send button does: the attachments of the selection to the composer, when there is one.
    void send();

    // The attachments of the selection marks below `folder`, in document order: native paths of cached
    // files of language `lang` that lie inside `contentDirectory`. Items without a cache record, with a
    // cached copy that is gone, or outside the content folder are skipped with a log line.
    static QStringList getAttachmentsFromXML(pugi::xml_node folder, const QString &lang,
                                             const QMap<QString, LocalFileRecord> &records,
                                             const QString &contentDirectory);
    // A tile size from the text of `itemWidth`/`itemHeight`: the number times `scale`, or `fallback` times
    // `scale` when the text is empty, "0", or no usable number.
    static int tileExtent(const QString &text, int fallback, double scale);

    Header *header() const { return m_header; }
    ContentList *list() const { return m_list; }
    Button *sendButton() const { return m_send; }
    Button *selectButton() const { return m_select; }
    Button *cancelButton() const { return m_cancel; }
    Button *backButton() const { return m_back; }
    // The title shown outside selection mode.
    QString baseTitle() const;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Button *headerButton(const QString &label, const QString &icon, const QString &style,
                         const QString &accessibleName);
    void tileTriggered(int index);
    void openFolder(const XmlElement &item);
    void goBack();
    void layoutView();

    XmlElement m_data;
    QString m_title;
    int m_level = 0;
    QString m_lastScreenID;
    QString m_textAlign;
    bool m_sendingOffered = false;
    bool m_selectionMode = false;
    Header *m_header = nullptr;
    ContentList *m_list = nullptr;
    ListCollection<XmlElement> *m_items = nullptr;
    // Header items are handed back parentless while the header does not show them; owned here then.
    QPointer<Button> m_send;
    QPointer<Button> m_select;
    QPointer<Button> m_cancel;
    QPointer<Button> m_back;
};
