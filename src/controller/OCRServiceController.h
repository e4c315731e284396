#pragma once

#include "controller/FieldFillService.h"

// Sends the picture of a business-card field to the customer server's text recognition and fills the open
// lead's fields from the reply. Progress and failures show in its own status popup.
class OCRServiceController : public FieldFillService
{
    Q_OBJECT
public:
    static inline const QString OCR_SERVICE_URL = QStringLiteral("/manager/dorvella/get_lead_ocr_img.php");

    explicit OCRServiceController(QObject *parent = nullptr);

    // Uploads the card field element `field`'s picture with the card's and the open lead's ids (and its OCR
    // language when set); the reply fills the lead, marks the card `ocr_done_on_device` and calls
    // `updateActivePages` when given.
    void uploadFile(pugi::xml_node field, UpdateActivePages updateActivePages);

    // The progress text for `done` of `total` bytes: "ocrImageComplete" at 100 after rounding, else "N%";
    // "" when nothing can be told (no total).
    static QString progressText(qint64 done, qint64 total, bool *complete = nullptr);
};
