#pragma once

#include "controller/FieldFillService.h"

// Posts the text of a scanned code for a scanner field to the customer server and fills the open lead's
// fields from the reply. Progress and failures show in its own status popup.
class QRServiceController : public FieldFillService
{
    Q_OBJECT
public:
    static inline const QString SERVICE_URL = QStringLiteral("/manager/dorvella/get_lead_qr_api_request.php");

    explicit QRServiceController(QObject *parent = nullptr);

    // Sends `value` (the code's text) for the scanner field element `field` with the open lead's sheet,
    // lead and the field's ids; the reply fills the lead and `updateActivePages` is called when given.
    void sendRequest(pugi::xml_node field, UpdateActivePages updateActivePages, const QString &value);
};
