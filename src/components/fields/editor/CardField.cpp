/*
 * Runs a picture field for a business card, with a sample image in place of a missing picture and
 * optional text recognition. initialize() adds the row buttons and, with recognition on, settles a
 * default language before the options button exists. The callout is built anew on each opening
 * from the field's XML and the model. A language is stored as an index into the model's language
 * list, so labels, picker and writeOcrChoice() must keep to that list's order.
 */
#include "components/fields/editor/CardField.h"

#include "Model.h"
#include "Theme.h"
#include "components/PickerListTitle.h"
#include "controller/ImageController.h"
#include "controller/OCRServiceController.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/ImageLoader.h"
#include "kit/ListCollection.h"
#include "kit/TextureAtlas.h"

#include <QVBoxLayout>
#include <cmath>

namespace {
QList<pugi::xml_node> languageList(pugi::xml_node languages)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node l : languages.children("language"))
        out.append(l);
    return out;
}
} // namespace

QStringList CardField::ocrLanguageLabels(pugi::xml_node languages, const QString &lang)
{
    QStringList out;
    const std::string l = Xml::u8(lang);
    for (pugi::xml_node language : languageList(languages)) {
        QString label;
        for (pugi::xml_node res : language.children("res")) {
            if (l == res.attribute("lang").value()) {
                // The first entry for the language decides; if its value is empty, the language's
                // name is used as if there were no entry.
                label = Xml::attr(res, "value");
                break;
            }
        }
        // One item per language, so that an item's index is its language's index.
        out.append(label.isEmpty() ? Xml::childText(language, "name") : label);
    }
    return out;
}

void CardField::initialize()
{
    // Must come first: the image loader and image controller used below are not created here.
    PictureField::initialize();
    // Until a stored thumbnail is shown (the picture pipeline has asked for it already).
    if (thumbImageLoader->sourceUrl().isEmpty())
        showSampleCard();
    // A stored thumbnail that can't be read leaves the sample card.
    connect(thumbImageLoader, &ImageLoader::ioError, this, &CardField::showSampleCard);
    m_imageController->setObjectName(QStringLiteral("cardImages"));

    Button *capture =
        addRowButton(model->text(QStringLiteral("capture")), "icon_cam_64", QStringLiteral("Take photo"));
    connect(capture, &Button::triggered, m_imageController, &ImageController::captureImage);
    // Only the exact text "true" turns recognition on. Otherwise m_ocrService stays null and the
    // callout gets neither the picker nor the contact data button.
    m_ocr = Xml::childText(data.node(), "ocr_check") == QLatin1String("true");
    if (m_ocr) {
        m_ocrService = new OCRServiceController(this);
        Button *ocr =
            addRowButton(model->text(QStringLiteral("ocr")), "icon_info_64", QStringLiteral("Read card"));
        connect(ocr, &Button::triggered, this, &CardField::requestOcr);
        setupOcr();
    }
    m_optionsButton =
        addRowButton(model->text(QStringLiteral("options")), "icon_options_64", QStringLiteral("Options"));
    connect(m_optionsButton, &Button::triggered, this, &CardField::openOptionsCallout);
}

void CardField::showSampleCard()
{
    // Without an atlas the loader keeps whatever source it has.
    if (model->atlas)
        thumbImageLoader->setSource(model->atlas->getTexture(QStringLiteral("musterkarte")));
}

void CardField::setupOcr()
{
    const pugi::xml_node n = data.node();
    // A choice already stored wins over the lead's default; an empty ocrIndex counts as no choice.
    if (!Xml::childText(n, "ocrIndex").isEmpty())
        return;
    // With no document this is an empty node, whose child is empty too, so the one test of def
    // covers both cases.
    const pugi::xml_node lead = data.document() ? data.document()->document_element() : pugi::xml_node();
    const pugi::xml_node def = lead.child("ocr_default_language");
    if (!def)
        return;
    bool ok = false;
    const double number = Xml::text(def).toDouble(&ok);
    // Text that is no number gives the first language; a fraction is cut.
    const int index = ok && std::isfinite(number) && std::abs(number) < 1e9 ? int(std::trunc(number)) : 0;
    writeOcrChoice(index);
}

// Writes index and name together so that they stay a pair. An index outside the list is stored as
// given, with an empty ocrValue: with three languages, 3 and -1 both do this.
void CardField::writeOcrChoice(int index)
{
    const QList<pugi::xml_node> list = languageList(model->ocrLanguages.node());
    Xml::setChildText(data.node(), "ocrIndex", QString::number(index));
    // Stores the language's own name, not the translated label, so the value doesn't depend on the
    // display language.
    Xml::setChildText(data.node(), "ocrValue",
                      index >= 0 && index < list.size() ? Xml::childText(list.at(index), "name") : QString());
}

// An index outside the list leaves just the title and the colon, with no label after them.
QString CardField::ocrButtonLabel(int index) const
{
    const QStringList labels = ocrLanguageLabels(model->ocrLanguages.node(), model->lang);
    return model->text(QStringLiteral("ocrLang")) + QStringLiteral(": ") +
           (index >= 0 && index < labels.size() ? labels.at(index) : QString());
}

void CardField::openOptionsCallout()
{
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(model->GRID_UNIT / 8);
    const quint32 textTint = model->theme ? model->theme->COLOR_BUTTON_CONTENT_TEXT : 0xFFFFFF;
    const quint32 deleteTint = model->theme ? model->theme->COLOR_BUTTON_CONTENT_DELETE_TEXT : 0xFFFFFF;

    Button *browseButton = calloutButton(model->text(QStringLiteral("browse")), "icon_folder_64",
                                         Theme::BUTTON_CONTENT, textTint, QStringLiteral("Choose picture"));
    browseButton->setParent(content);
    column->addWidget(browseButton);
    connect(browseButton, &Button::triggered, this, &CardField::browse);

    m_picker = nullptr;
    if (m_ocr) {
        auto *picker = new PickerListTitle(content);
        m_languages = new VariantListCollection(picker);
        QVariantList items;
        // Added in language order, so the picker's selected index can go straight to
        // writeOcrChoice().
        for (const QString &label : ocrLanguageLabels(model->ocrLanguages.node(), model->lang))
            items.append(label);
        m_languages->setItems(items);
        picker->setTitle(model->text(QStringLiteral("ocrLang")));
        picker->setButtonStyleName(Theme::BUTTON_OCR_PICKER);
        picker->setDataProvider(m_languages);
        const QString stored = Xml::childText(data.node(), "ocrIndex");
        // With nothing stored the picker starts on the first language, but that choice is not
        // written to the XML by showing it.
        const int index = stored.isEmpty() ? 0 : stored.toInt();
        picker->setSelectedIndex(index);
        picker->setAccessibleName(accessibleAction(QStringLiteral("Card language")));
        if (picker->button())
            picker->button()->setAccessibleName(accessibleAction(QStringLiteral("Card language")));
        // Connected after the start choice: opening the callout writes nothing.
        connect(picker, &PickerList::changed, this, [this, picker] {
            writeOcrChoice(picker->selectedIndex());
            if (picker->button())
                picker->button()->setLabel(ocrButtonLabel(picker->selectedIndex()));
        });
        column->addWidget(picker);
        m_picker = picker;

        Button *contacts =
            calloutButton(model->text(QStringLiteral("deleteContactData")), "icon_delete_64",
                          Theme::BUTTON_DELETE, deleteTint, QStringLiteral("Delete contact data"));
        contacts->setParent(content);
        column->addWidget(contacts);
        connect(contacts, &Button::triggered, this, &CardField::deleteContactData);
    }

    Button *image = calloutButton(model->text(QStringLiteral("deleteImage")), "icon_delete_64",
                                  Theme::BUTTON_DELETE, deleteTint, QStringLiteral("Delete image"));
    image->setParent(content);
    column->addWidget(image);
    connect(image, &Button::triggered, this, &CardField::deleteImage);
    content->setMinimumWidth(int(480 * model->SCALE));
    showCallout(content, m_optionsButton);
    // The picker labels its button when it is styled on showing; ours carries the title in front.
    if (m_picker && m_picker->button())
        m_picker->button()->setLabel(ocrButtonLabel(m_picker->selectedIndex()));
}

void CardField::requestOcr()
{
    // The service exists only with recognition on; without it a call does nothing.
    if (m_ocrService)
        m_ocrService->uploadFile(data.node(), updateActivePages);
}

void CardField::browse()
{
    closeCallout();
    m_imageController->browseImage();
}

void CardField::deleteImage()
{
    closeCallout();
    m_imageController->deleteExistingImages();
    // Brings back the preview that initialize() gives a field without a stored picture.
    showSampleCard();
}

void CardField::deleteContactData()
{
    const QString order = Xml::childText(data.node(), "bc_order_id");
    // Without a key nothing ties any field to this card: nothing is erased.
    if (!order.isEmpty()) {
        // Works on the current lead, or on the root of the field's own document when the model has
        // none.
        const XmlElement lead =
            model->currentLead.isNull() ? data.sub(data.document()->document_element()) : model->currentLead;
        for (pugi::xml_node f : Xml::descendants(lead.node(), "field")) {
            // For order "12", a field with "7" or no key is skipped. An empty order would match
            // every field without a key, hence the test above.
            if (Xml::childText(f, "bc_order_id") != order)
                continue;
            Xml::setChildText(f, "value", QString());
            // A choice emptied is no choice: its index and id go with the value.
            for (const char *child : {"selectedOptionIndex", "selectedOptionID"})
                if (f.child(child))
                    Xml::setChildText(f, child, QString());
        }
        // Called once after all the fields are emptied, and only if a callback was given.
        if (updateActivePages)
            updateActivePages();
    }
    // Closed last here, and also when the card has no key.
    closeCallout();
}
