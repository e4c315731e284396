/*
 * Fills the model with one sheet, one user and five sample leads, then saves pictures of the
 * overview screen in successive states. The leads are created through StorageController, and their
 * statuses are then set by hand on the references in the model's lead list. The screen is built
 * after the data and starts without a selection. The later shots build on each other, as the
 * options and the delete prompt are opened for the lead selected just before. At the end the
 * screen and popups go first, then the leads and sheets are emptied.
 */
#include "OverviewShots.h"

#include "Model.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/KitRender.h"
#include "kit/List.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "screens/Overview.h"
#include "screens/OverviewPhone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUrl>

namespace {
// Deferred deletions are asked for by name because processEvents() does not deliver them; without
// that line, objects released with deleteLater() would stay alive between shots.
void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// A business card picture and its thumbnail in the images folder; returns the thumbnail's file name.
QString writeCard(const QString &id, const QString &person, const QColor &colour)
{
    Model &m = Model::getInstance();
    QImage card(640, 380, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter p(&card);
    p.fillRect(0, 0, 640, 90, colour);
    p.setPen(Qt::black);
    QFont f = p.font();
    f.setPixelSize(44);
    p.setFont(f);
    p.drawText(QRect(40, 140, 560, 80), Qt::AlignLeft | Qt::AlignVCenter, person);
    f.setPixelSize(28);
    p.setFont(f);
    p.drawText(QRect(40, 230, 560, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sales manager"));
    // Painting has to end before the image is saved and scaled.
    p.end();
    const QString image = id + QStringLiteral("_card.jpg");
    const QString thumb = id + QStringLiteral("_card_thumb.jpg");
    card.save(QDir(m.imageDirectory).filePath(image), "JPG");
    // The thumbnail keeps the card's proportions, so 640 x 380 becomes 240 wide and about 142
    // high. The lead id at the front of both names keeps the files of different leads apart.
    card.scaledToWidth(240, Qt::SmoothTransformation).save(QDir(m.imageDirectory).filePath(thumb), "JPG");
    return thumb;
}

// One sample lead. The texts are UTF-8, since some hold umlauts, and must be read with fromUtf8;
// card tells whether the lead gets a picture.
struct Visitor
{
    const char *first;
    const char *last;
    const char *company;
    const char *city;
    QString status;
    bool card;
};
} // namespace

QStringList shootOverview(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    QFile file(QStringLiteral(BOOTHWISE_SAMPLE_SHEET));
    // A missing sheet is reported as a single empty entry, the same mark a failed shot leaves.
    if (!file.open(QIODevice::ReadOnly))
        return {QString()};
    const XmlElement sheet = XmlElement::parse(file.readAll());
    m.sheets->setItems({sheet});
    m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
    // Index 0 refers to the single sheet and user set just above, so the lists have to be filled
    // first.
    m.sheetSelected = 0;
    m.userSelected = 0;
    m.currentLead = XmlElement();
    m.leads->setItems({});
    m.setLeadSelected(-1);

    // Four statuses come from the model's constants and the last is a plain string outside them.
    // The fourth lead has no names, company or city.
    const Visitor visitors[] = {
        {"Anna", "Example", "Acme Corporation", "Berlin", Model::LEAD_STATUS_LOCAL, true},
        {"Ben", "Muster", "Muster & Söhne", "Köln", Model::LEAD_STATUS_INCOMPLETE, false},
        {"Carla", "Rossi", "Studio Rossi", "Milano", Model::LEAD_STATUS_XML_VERIFIED, true},
        {"", "", "", "", Model::LEAD_STATUS_VERIFIED, false},
        {"Dana", "Weiss", "Northwind Traders", "Wien", QStringLiteral("archived"), false},
    };
    const QColor colours[] = {QColor(0x0573B2), QColor(0xBF181F), QColor(0x2E7D32)};
    int colour = 0;
    for (const Visitor &v : visitors) {
        storage.createNewLead();
        // createNewLead() reports through the model: the new lead is expected in currentLead, and
        // a null one ends the run.
        if (m.currentLead.isNull())
            return {QString()};
        const pugi::xml_node root = m.currentLead.node();
        const QList<QPair<const char *, const char *>> values{
            {"first_name", v.first}, {"last_name", v.last}, {"company", v.company}, {"city", v.city}};
        for (const auto &[id, value] : values)
            Xml::setChildText(Xml::findDescendant(root, "field", "id", QLatin1String(id)), "value",
                              QString::fromUtf8(value));
        Xml::setChildText(Xml::findDescendant(root, "field", "id", QStringLiteral("email")), "value",
                          QString::fromUtf8(v.first).toLower() + QStringLiteral("@example.com"));
        if (v.card) {
            const QString id = Xml::childText(root, "id");
            const pugi::xml_node card = Xml::findDescendant(root, "field", "type", QStringLiteral("card"));
            // The colour counter moves on only for leads with a card, so Anna gets the first
            // colour and Carla the second. The modulo keeps the index valid if more cards are
            // added.
            const QString thumb = writeCard(id, QString::fromUtf8(v.first) + u' ' + QString::fromUtf8(v.last),
                                            colours[colour++ % 3]);
            Xml::setChildText(card, "thumbFileName", thumb);
            Xml::setChildText(card, "thumbURL",
                              QUrl::fromLocalFile(QDir(m.imageDirectory).filePath(thumb)).toString());
        }
        storage.saveStatus();
        // ref is a copy, so the changed status reaches the list only through replace(). It is set
        // after saveStatus() has handled the lead.
        LeadReference ref = m.leads->at(m.leadSelected());
        ref.status = v.status;
        m.leads->replace(m.leadSelected(), ref);
    }
    storage.saveStatus();

    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto *nav = new ScreenNavigator(&stage);
    nav->setGeometry(stage.rect());
    // The navigator's own show() takes a screen id and hides the one from QWidget, hence the
    // qualified call.
    nav->QWidget::show();
    nav->setTransitionDuration(0);
    if (device == QLatin1String("phone"))
        nav->addScreen<OverviewPhone>(QStringLiteral("overview"));
    else
        nav->addScreen<Overview>(QStringLiteral("overview"));
    auto save = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-overview-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };

    // The selection left by the last created lead is cleared before the screen is shown, so the
    // first shot has no row selected.
    storage.loadLead(-1);
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    auto *screen = qobject_cast<OverviewBase *>(nav->show(QStringLiteral("overview")));
    save(QStringLiteral("statuses"));
    if (screen) {
        screen->list->setSelectedIndex(0);
        save(QStringLiteral("selected"));
        // Row 2 is the middle of the five, so it is Carla's XML-verified lead whether new leads
        // are added at the front or at the back.
        screen->list->setSelectedIndex(2);
        save(QStringLiteral("selected-xmlverified"));
        screen->optionsButtonHandler();
        save(QStringLiteral("options"));
        screen->deleteButtonHandler();
        save(QStringLiteral("delete-confirm"));
    }
    nav->clear();
    for (QWidget *p : PopUpManager::popUps())
        PopUpManager::removePopUp(p, true);
    PopUpManager::setRoot(nullptr);
    // Pending deletions run here while the stage still exists, and before the lists are emptied.
    settle();
    m.currentLead = XmlElement();
    m.leads->setItems({});
    m.sheets->setItems({});
    return written;
}
