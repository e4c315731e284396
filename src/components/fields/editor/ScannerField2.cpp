/*
 * Joins a text input, a scan button and an optional request button around one field element.
 * buttonHandler() opens a scanner behind a waiting message; the result, cancel and failure
 * handlers each finish through endScan(), which frees the button for another scan. A result goes
 * into the element first and reaches the input later, read back from the element. Requests leave
 * through requestSender, either with the input's text or directly after a scan. initialize() has
 * to come first, because it creates the popup and reads the request mode.
 */
#include "components/fields/editor/ScannerField2.h"

#include "Model.h"
#include "Theme.h"
#include "components/CodeScanner.h"
#include "components/popups/ServicePopup.h"
#include "controller/QRServiceController.h"
#include "kit/Button.h"
#include "kit/TextInput.h"
#include "kit/TextureAtlas.h"
#include "kit/Tween.h"
#include "utils/EscapeUtil.h"
#include "utils/Logger.h"
#include <QEvent>

namespace {
void log(const QString &line)
{
    Logger::getInstance().log(line);
}
} // namespace

ScannerField2::ScannerField2(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                             UpdateActivePages updateActivePages, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent),
      updateActivePages(std::move(updateActivePages))
{
}

ScannerField2::~ScannerField2()
{
    // The scanner goes first, so that none of its signals can run a handler once m_popup is
    // deleted.
    if (m_scanner)
        delete m_scanner.data();
    // The popup is created without a parent, so the field deletes it itself.
    if (m_popup) {
        m_popup->remove();
        delete m_popup;
    }
}

bool ScannerField2::hasRequestButton() const
{
    return m_apiRequest == QLatin1String("auto") || m_apiRequest == QLatin1String("manually");
}

bool ScannerField2::sendsAutomatically() const
{
    return m_apiRequest == QLatin1String("auto");
}

void ScannerField2::initialize()
{
    FormField::initialize();
    // Kept as a copy: the button built below and the automatic sending after a scan both go by it,
    // so a later change to the element's setting has no effect on this field.
    m_apiRequest = Xml::childText(data.node(), "api_request");
    const QString caption = accessibleFieldName();

    input = new TextInput(this);
    // Filled before the changed signal is connected, so showing the stored value does not write it
    // back or validate it.
    input->setText(readValue());
    input->setAccessibleName(caption);
    // Typed text is stored as typed; it takes no part in the page's focus chain.
    connect(input, &TextEditorBase::changed, this, [this] {
        writeValue(input->text());
        validateAndUpdateLabel();
    });

    const quint32 tint = model->theme ? model->theme->COLOR_BUTTON_FIELD_TEXT : 0x034266;
    auto fieldButton = [&](const QString &text, const char *icon) {
        auto *b = new Button(text, this);
        b->setStyleName(Theme::BUTTON_FIELD);
        if (model->atlas)
            b->setIcon(model->atlas->getTexture(QLatin1String(icon)), tint);
        b->setIconSize(QSizeF(48 * model->SCALE, 48 * model->SCALE));
        b->setAccessibleName(caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
        return b;
    };
    // "Scan" reads the same in every language.
    scanButton = fieldButton(QStringLiteral("Scan"), "icon_search_64");
    connect(scanButton, &Button::triggered, this, &ScannerField2::buttonHandler);
    if (hasRequestButton()) {
        QString text = model->text(QStringLiteral("qrApiRequest"));
        if (text.isEmpty())
            text = QStringLiteral("Request data");
        requestButton = fieldButton(text, "icon_fromcloud_64");
        connect(requestButton, &Button::triggered, this, [this] { sendRequest(input->text()); });
        // A sender set beforehand is kept. Otherwise the service becomes a child of the field,
        // which keeps the raw pointer captured by the lambda valid.
        if (!requestSender) {
            auto *service = new QRServiceController(this);
            requestSender = [service](const XmlElement &field, const UpdateActivePages &update,
                                      const QString &value) {
                service->sendRequest(field.node(), update, value);
            };
        }
    }
    // One popup serves all scans. The handlers use it without a null check, so it has to exist
    // before the first click.
    m_popup = new ServicePopup();
    // contentHeight() returned 0 until the input existed, so layouts have to ask again.
    updateGeometry();
}

void ScannerField2::buttonHandler()
{
    // One scan at a time: further clicks do nothing until endScan() clears the pointer.
    if (m_scanner)
        return;
    CodeScanner *scanner = CodeScanner::create(this);
    if (!scanner)
        return;
    // A device that can neither film nor pick a picture ignores the button.
    if (!scanner->isSupported()) {
        // Nothing is connected and m_scanner is still unset, so a plain delete is enough and the
        // next click starts afresh.
        delete scanner;
        return;
    }
    log(QStringLiteral("Scanner: doScan"));
    m_popup->showMsg(model->text(QStringLiteral("pleaseWait")));
    m_scanner = scanner;
    // The outcomes are connected before open(), so one reported during that call is not missed.
    connect(scanner, &CodeScanner::result, this, &ScannerField2::scanResult);
    connect(scanner, &CodeScanner::canceled, this, &ScannerField2::scanCanceled);
    connect(scanner, &CodeScanner::noCode, this, [this] {
        scanFailed(QStringLiteral("Scanner: no code found"), QStringLiteral("No code found in the picture."));
    });
    connect(scanner, &CodeScanner::notAPicture, this, [this] {
        scanFailed(QStringLiteral("Scanner: the chosen file is no picture"),
                   QStringLiteral("The chosen file is not a picture."));
    });
    scanner->open(model->text(QStringLiteral("cancel")));
}

void ScannerField2::endScan()
{
    // This runs in a slot called by the scanner's own signal, so an immediate delete would destroy
    // the sender while it is still emitting. Clearing the pointer right away lets a new scan start
    // before the old scanner is disposed of.
    if (m_scanner)
        m_scanner->deleteLater();
    m_scanner = nullptr;
}

void ScannerField2::scanCanceled()
{
    log(QStringLiteral("Scanner: scan canceled"));
    m_popup->remove();
    endScan();
}

void ScannerField2::scanFailed(const QString &logLine, const QString &message)
{
    log(logLine);
    // The error goes into the popup that holds the waiting message, so there is no remove() here,
    // unlike in the other two endings.
    m_popup->showError(model->text(QStringLiteral("error")), message);
    endScan();
}

void ScannerField2::scanResult(const QString &format, const QString &text)
{
    log(QStringLiteral("Scanner: onResult"));
    m_popup->remove();
    endScan();
    log(QStringLiteral("Scanner: type is: ") + format);
    log(QStringLiteral("Scanner: data length is: ") + QString::number(text.size()));
    // The escaped form is both stored and sent; the length logged above is that of the raw text.
    const QString value = EscapeUtil::escape(text);
    writeValue(value);
    // The input catches up later and shows what the element holds then (a later scan wins).
    Tween::delayedCall(this, SHOW_DELAY_SECONDS, [this] {
        input->setText(readValue());
        // Writing the input's text back makes the element hold exactly what the input shows, even
        // if the input altered the text when it was set.
        writeValue(input->text());
        validateAndUpdateLabel();
    });
    // Sent with the value at hand, without waiting for the delayed update of the input.
    if (sendsAutomatically())
        sendRequest(value);
}

void ScannerField2::sendRequest(const QString &value)
{
    if (requestSender)
        requestSender(data, updateActivePages, value);
}

// The taller button sets the height for both; a button not yet created counts as nothing.
int ScannerField2::buttonHeight() const
{
    int h = scanButton ? scanButton->sizeHint().height() : 0;
    if (requestButton)
        h = qMax(h, requestButton->sizeHint().height());
    return h;
}

int ScannerField2::contentHeight(int width) const
{
    Q_UNUSED(width);
    if (!input)
        return 0;
    const int gap = model->GRID_UNIT / 2;
    // The width plays no part. With GRID_UNIT 80, an input of 60 and buttons of 50 give 60 + 40 +
    // 50 = 150, the same sum that layoutContent() places.
    return input->sizeHint().height() + gap + buttonHeight();
}

void ScannerField2::layoutContent(const QRect &area)
{
    if (!input)
        return;
    const int gap = model->GRID_UNIT / 2;
    const int ih = input->sizeHint().height();
    input->setGeometry(area.x(), area.y(), area.width(), ih);
    const int y = area.y() + ih + gap;
    const int bh = buttonHeight();
    if (!requestButton) {
        scanButton->setGeometry(area.x(), y, area.width(), bh);
        return;
    }
    const int bw = (area.width() - gap) / 2;
    scanButton->setGeometry(area.x(), y, bw, bh);
    // Placed from the right edge, so an odd pixel widens the gap and the row stays flush. For x 0,
    // width 301 and gap 40, both buttons are 130 wide and start at 0 and 171.
    requestButton->setGeometry(area.right() + 1 - bw, y, bw, bh);
}

CodeScanner *ScannerField2::scanner() const
{
    return m_scanner;
}

bool ScannerField2::event(QEvent *e)
{
    // A child that is styled later changes its size: the page must ask for the field's height again.
    if (e->type() == QEvent::LayoutRequest)
        updateGeometry();
    return FormField::event(e);
}
