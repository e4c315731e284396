/*
 * Opens the prompts one after another over an empty stage and saves a picture of each, then builds
 * a lead list and field labels directly on the same stage for a last picture. The local helper
 * shoot takes a card through its whole run: add, initialise, prepare, save, close. Support
 * contacts and the upload password live in shared objects, so they are swapped for fixed values
 * while the prompts are shown and put back afterwards. The stage stays PopUpManager's root until
 * the list and labels are gone.
 */
#include "PromptShots.h"

#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "components/popups/BackupPassPopup.h"
#include "components/popups/CustomerModeDeleteLeadPopup.h"
#include "components/popups/DeleteLeadPassPopup.h"
#include "components/popups/DeletePassPopup.h"
#include "components/popups/ExitCustomerModePopup.h"
#include "components/popups/NoEditPopup.h"
#include "components/popups/NoLeadPopup.h"
#include "components/popups/UploadPassPopup.h"
#include "components/popups/ValidationPopup.h"
#include "components/renderer/OverviewRenderer.h"
#include "kit/KitRender.h"
#include "kit/List.h"
#include "kit/ListCollection.h"
#include "kit/PopUpManager.h"
#include "kit/TextInput.h"
#include "platform/DeploymentSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <functional>

namespace {
// Four rounds of 20 ms give the events that follow from other events time to run before a picture
// is taken.
void settle(int rounds = 4)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Builds a failed check by hand, so no form is needed. The page is a zero-based index, while the
// page name is free text.
ValidatorResult failure(const QString &name, int page, const QString &pageName)
{
    ValidatorResult r;
    r.sourceName = name;
    r.sourcePageIndex = page;
    r.sourcePageName = pageName;
    return r;
}

// The id also supplies the second digit of the hour, so id "3" gives 13:00. Ids therefore have to
// be a single digit from 0 to 9.
LeadReference lead(const QString &id, const QString &status, const QString &line1, const QString &line2)
{
    LeadReference r;
    r.id = id;
    r.name = QStringLiteral("Lead ") + id;
    r.createdShort = QStringLiteral("27/12/2026 1%1:00").arg(id);
    r.status = status;
    r.overviewLine1 = line1;
    r.overviewLine2 = line2;
    return r;
}
} // namespace

QStringList shootPrompts(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto save = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-prompt-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };
    // prepare runs after ensureInitialized() because it reaches for controls inside the card, such
    // as the password input. The card is not used again after close(), and the settling that
    // follows gives it time to go before the next one opens.
    auto shoot = [&](const QString &name, PromptCard *card,
                     const std::function<void(PromptCard *)> &prepare = {}) {
        PopUpManager::addPopUp(card, true, true);
        card->ensureInitialized();
        if (prepare)
            prepare(card);
        save(name);
        card->close();
        settle();
    };

    DeploymentSettings &deploy = DeploymentSettings::getInstance();
    // These are copies, so they keep the old values while the setters below replace them.
    const QString email = deploy.supportEmail(), phone = deploy.supportTelephone();
    deploy.setSupportEmail(QStringLiteral("support@example.org"));
    deploy.setSupportTelephone(QStringLiteral("+49 30 1234 5678"));
    const QString uploadPass = m.uploadPass;
    m.uploadPass = QStringLiteral("1234");

    // The callbacks are empty because the prompts are only shown and no button is pressed.
    shoot(QStringLiteral("nolead"), new NoLeadPopup([] {}, [] {}));
    shoot(QStringLiteral("noedit"), new NoEditPopup);
    shoot(QStringLiteral("customer-delete"), new CustomerModeDeleteLeadPopup([](const QString &) {}, "home"));
    shoot(QStringLiteral("upload-pass"), new UploadPassPopup([] {}, m.text(QStringLiteral("upload"))));
    // Types the same value the model holds, which gives a picture of the prompt with its input
    // filled. The cast is unchecked and relies on this popup being a PasswordPopup.
    shoot(QStringLiteral("upload-pass-typed"),
          new UploadPassPopup([] {}, m.text(QStringLiteral("uploadall"))),
          [&](PromptCard *c) { static_cast<PasswordPopup *>(c)->passwordInput()->setText(m.uploadPass); });
    shoot(QStringLiteral("backup-pass"), new BackupPassPopup);
    shoot(QStringLiteral("delete-pass"), new DeletePassPopup);
    shoot(QStringLiteral("delete-lead-pass"), new DeleteLeadPassPopup);
    shoot(QStringLiteral("exit-customer-mode"), new ExitCustomerModePopup);

    const QList<ValidatorResult> few{failure(QStringLiteral("E-Mail"), 0, QStringLiteral("Contact")),
                                     failure(QStringLiteral("Interest"), 2, QStringLiteral("Products"))};
    shoot(QStringLiteral("validation"), new ValidationPopup(QStringLiteral("overview"), {}, few, {}));
    QList<ValidatorResult> many;
    // Whole-number division puts three failures on a page: i = 0 to 2 give index 0 and "Page 1",
    // while 12 and 13 give index 4 and "Page 5", the last page with just two.
    for (int i = 0; i < 14; ++i)
        many << failure(QStringLiteral("Field %1").arg(i + 1), i / 3,
                        QStringLiteral("Page %1").arg(i / 3 + 1));
    shoot(QStringLiteral("validation-many"), new ValidationPopup(QStringLiteral("overview"), {}, many, {}));

    // Put back once the last prompt has closed, as the list below needs none of these values.
    m.uploadPass = uploadPass;
    deploy.setSupportEmail(email);
    deploy.setSupportTelephone(phone);

    // The lead list rows in every status, one selected, and field labels beside them.
    {
        // Declared before the list, so the collection outlives the view that reads from it. The
        // block also ends both before the stage goes.
        ListCollection<LeadReference> leads;
        leads.setItems(
            {lead(QStringLiteral("1"), Model::LEAD_STATUS_INCOMPLETE, QString(), QString()),
             lead(QStringLiteral("2"), Model::LEAD_STATUS_LOCAL, QStringLiteral("Anna Example"),
                  QStringLiteral("ACME Ltd")),
             lead(QStringLiteral("3"), Model::LEAD_STATUS_XML_VERIFIED, QStringLiteral("Ben Muster"),
                  QString()),
             lead(QStringLiteral("4"), Model::LEAD_STATUS_VERIFIED, QString(), QStringLiteral("Berlin")),
             lead(QStringLiteral("5"), QStringLiteral("unknown"), QStringLiteral("Carla"),
                  QStringLiteral("Unknown status"))});
        List list(&stage);
        // The row factory and style are in place before the data arrives, so the rows can be made
        // with them from the start.
        list.setItemRendererFactory([] { return new OverviewRenderer; });
        list.setItemRendererStyleName(Theme::RENDERER_OVERVIEWLIST);
        list.setDataProvider(&leads);
        // The layout follows the model's isPhone, not the device argument, which goes into the
        // file name. Other devices leave two thirds of the stage for the labels.
        const int listW = m.isPhone ? stageSize.width() : stageSize.width() / 3;
        list.setGeometry(0, 0, listW, stageSize.height());
        list.show();
        // Selects the second row, the local lead of Anna Example.
        list.setSelectedIndex(1);
        QList<FieldLabel *> labels;
        if (!m.isPhone) {
            const QStringList names{QStringLiteral("NAME"), QStringLiteral("STATUS"),
                                    QStringLiteral("COMPANY")};
            const QStringList values{QStringLiteral("Anna Example"), OverviewRenderer::statusText("local"),
                                     QString(QStringLiteral(""))};
            const QStringList styles{Theme::FIELD_LABEL_VALUE_BOLD, Theme::FIELD_LABEL_VALUE_BOLD,
                                     Theme::FIELD_LABEL_VALUE};
            // Labels are stacked by their own heights. With SCALE 0.5 the gap is 16, so labels 40
            // high start at 16, 72 and 128.
            int y = int(32 * m.SCALE);
            for (int i = 0; i < names.size(); ++i) {
                auto *f = new FieldLabel(styles.at(i), &stage);
                f->setFieldName(names.at(i));
                f->ensureInitialized();
                // A passing value comes first, so the picture shows a label whose value has been
                // changed after it was built.
                f->setFieldValue(QStringLiteral("x"));
                f->setFieldValue(values.at(i));
                const int w = stageSize.width() / 3;
                f->setGeometry(listW + int(32 * m.SCALE), y, w, f->heightForWidth(w));
                f->show();
                y += f->height() + int(32 * m.SCALE);
                labels << f;
            }
        }
        settle();
        save(QStringLiteral("overview-rows"));
        // The labels are deleted by hand while the stage, their parent, is still alive; on a phone
        // the list is empty and nothing happens.
        qDeleteAll(labels);
    }
    PopUpManager::setRoot(nullptr);
    settle();
    return written;
}
