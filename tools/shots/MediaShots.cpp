/*
 * Draws two sample pictures, builds a photo field and a card field from a small lead written as
 * XML, and saves views of them as PNG files. The loop runs once without pictures and once with
 * pictures stored through PictureStore, and the callouts and the wait popup are opened in the
 * second pass alone. Fields and popups share one local stage widget, which serves as
 * PopUpManager's root for the whole run. The picture names are written into the lead before the
 * fields are built on it.
 */
#include "MediaShots.h"

#include "Model.h"
#include "components/fields/editor/CardField.h"
#include "components/fields/editor/FotoField.h"
#include "components/popups/PleaseWaitPopup.h"
#include "kit/KitRender.h"
#include "kit/PopUpManager.h"
#include "platform/PictureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <memory>

namespace {
// Handling one event can post another, so delivery is repeated; six rounds of 20 ms give layout
// and timers at least 120 ms.
void settle(int rounds = 6)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// A drawn photo of a booth and a drawn business card, both landscape.
QImage boothPhoto()
{
    QImage img(1600, 1200, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 1200);
    g.setColorAt(0, QColor(0xD8, 0xE6, 0xEA));
    g.setColorAt(1, QColor(0x7A, 0x8C, 0x92));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0B, 0x55, 0x63));
    p.drawRect(200, 250, 1200, 500);
    p.setBrush(QColor(0xF2, 0xA5, 0x41));
    p.drawEllipse(QPointF(800, 900), 260, 120);
    return img;
}

QImage businessCard()
{
    QImage img(1024, 640, QImage::Format_RGB32);
    img.fill(QColor(0xFB, 0xFB, 0xF8));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 200, 160), QColor(0xF2, 0xA5, 0x41));
    p.fillRect(QRect(0, 600, 1024, 40), QColor(0x0B, 0x55, 0x63));
    p.setPen(QColor(0x0B, 0x55, 0x63));
    QFont f = p.font();
    f.setPixelSize(64);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(240, 60, 760, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Helene Vogt"));
    f.setPixelSize(40);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(60, 300, 900, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kestrel Analytics GmbH"));
    return img;
}

// The five values are filled in by one arg() call, so a percent sign inside a caption is not taken
// for a placeholder. Caption and extra go in unescaped and must already be valid XML.
QString field(const QString &id, const QString &type, const QString &caption, const QString &extra)
{
    return QStringLiteral(
               "<field><id>%1</id><type>%2</type><name><lang lang=\"%3\" value=\"%4\"/></name>%5</field>")
        .arg(id, type, Model::getInstance().lang, caption, extra);
}

// The node is a pugixml handle, so passing it by value still changes the caller's lead. It
// receives the stored file names, not the image itself.
void storeInto(pugi::xml_node f, const QImage &image)
{
    const PictureStore::Result r = PictureStore::storeImage(image, Model::getInstance().imageDirectory);
    Xml::setChildText(f, "imageFileName", r.imageName);
    Xml::setChildText(f, "thumbFileName", r.thumbName);
    Xml::setChildText(f, "status", QStringLiteral("local"));
}
} // namespace

QStringList shootMedia(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    m.ocrLanguages = XmlElement::parse(QByteArray(
        "<ocr_languages><language><name>deu</name><res lang=\"en-GB\" value=\"German\"/></language>"
        "<language><name>eng</name><res lang=\"en-GB\" value=\"English\"/></language></ocr_languages>"));
    QWidget stage;
    stage.resize(stageSize);
    stage.setAutoFillBackground(true);
    stage.show();
    PopUpManager::setRoot(&stage);

    const bool phone = device == QLatin1String("phone");
    const int pad = m.GRID_UNIT / 2;
    // A phone gets one column with a margin on both sides, other devices two columns with three
    // gaps. With pad 20, a 400 wide phone gives 360 and a 1024 wide tablet (1024 - 60) / 2 = 482.
    const int width = phone ? stageSize.width() - 2 * pad : (stageSize.width() - 3 * pad) / 2;

    for (const bool filled : {false, true}) {
        const XmlElement lead = XmlElement::parse(
            QStringLiteral(
                "<lead><id>1</id><ocr_default_language>1</ocr_default_language><page>%1%2</page></lead>")
                .arg(
                    field(QStringLiteral("photo"), QStringLiteral("foto"), QStringLiteral("Booth photo"), {}),
                    field(QStringLiteral("card"), QStringLiteral("card"), QStringLiteral("Business card"),
                          QStringLiteral("<ocr_check>true</ocr_check><bc_order_id>1</bc_order_id>"))));
        const pugi::xml_node photoNode =
            Xml::findDescendant(lead.node(), "field", "id", QStringLiteral("photo"));
        const pugi::xml_node cardNode =
            Xml::findDescendant(lead.node(), "field", "id", QStringLiteral("card"));
        if (filled) {
            storeInto(photoNode, boothPhoto());
            storeInto(cardNode, businessCard());
        }
        // Both fields are deleted at the end of the pass, before the lead they were built on, so
        // the next pass starts on an empty stage.
        auto photo =
            std::make_unique<FotoField>(lead.sub(photoNode), FormField::ValidatorLookup(), nullptr, &stage);
        auto card =
            std::make_unique<CardField>(lead.sub(cardNode), FormField::ValidatorLookup(), nullptr, &stage);
        photo->ensureInitialized();
        card->ensureInitialized();
        const int h1 = photo->heightForWidth(width);
        const int h2 = card->heightForWidth(width);
        photo->setGeometry(pad, pad, width, h1);
        // Beside the photo on a tablet: with pad 20 and width 482, x is 522 and 20 pixels stay
        // free on the right. On a phone the card sits one pad below the photo.
        card->setGeometry(phone ? pad : 2 * pad + width, phone ? 2 * pad + h1 : pad, width, h2);
        photo->show();
        card->show();
        settle();
        auto save = [&](const QString &name) {
            settle();
            const QString path = QDir(outDir).filePath(device + QStringLiteral("-media-") + name + ".png");
            // A failed save still adds an entry, an empty one, so the list keeps its place for
            // that shot.
            written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
        };
        save(filled ? QStringLiteral("filled") : QStringLiteral("empty"));
        if (filled) {
            card->openOptionsCallout();
            save(QStringLiteral("card-options"));
            // The callout goes before the next popup opens, so each picture shows a single one.
            for (QWidget *p : PopUpManager::popUps())
                PopUpManager::removePopUp(p, true);
            photo->openDeleteCallout();
            save(QStringLiteral("photo-delete"));
            for (QWidget *p : PopUpManager::popUps())
                PopUpManager::removePopUp(p, true);
            PleaseWaitPopup wait;
            wait.open();
            save(QStringLiteral("please-wait"));
            wait.close();
        }
        settle();
    }
    // The stage is a local widget, so the manager has to let go of it before the function returns.
    PopUpManager::setRoot(nullptr);
    return written;
}
