/*
 * Builds a form page with three fields, drives them with simulated mouse strokes and saves the
 * stage at chosen moments. The column lambda makes the page, once empty and once filled, and the
 * filled one stays alive for the editor and signature pictures that follow. Settling between the
 * steps matters, because strokes are computed from canvas sizes that exist only after layout.
 * Popups and the page are removed before the stage stops being the root of PopUpManager.
 */
#include "SketchShots.h"

#include "Model.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/fields/editor/SignatureField.h"
#include "components/fields/editor/SketchEditor.h"
#include "components/fields/editor/SketchField.h"
#include "components/pages/BasePage.h"
#include "kit/Button.h"
#include "kit/KitRender.h"
#include "kit/LayoutGroup.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/StrokeCanvas.h"
#include "kit/VerticalLayout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QtMath>

namespace {
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Wraps the field in a lead document and returns the element of that field. The template takes the
// id as %1 and the type as %2, the reverse of the parameter order. Texts are inserted unescaped,
// so they must already be valid XML; `children` may hold whole elements or be empty.
XmlElement field(const QString &type, const QString &id, const QString &caption, const QString &children = {})
{
    const XmlElement lead =
        XmlElement::parse(QStringLiteral("<lead><field><id>%1</id><type>%2</type><name><lang "
                                         "lang=\"en-GB\" value=\"%3\"/></name>%4</field></lead>")
                              .arg(id, type, caption, children));
    return lead.sub(lead.node().child("field"));
}

// A hand-written looking line through `points` scaled into `box`.
void scribble(QWidget *canvas, const QRect &box, int seed)
{
    // The 61 points run evenly from left to right while two sine waves move them up and down by at
    // most 0.3 + 0.12 of the height. In a box 100 high that is 42 px from the centre, so the line
    // stays inside. The seed shifts both waves and gives each drawing its own shape.
    QList<QPoint> pts;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double x = box.left() + t * box.width();
        const double y = box.center().y() + std::sin(t * 9.0 + seed) * box.height() * 0.3 +
                         std::sin(t * 23.0 + seed * 2) * box.height() * 0.12;
        pts << QPoint(int(x), int(y));
    }
    QTest::mousePress(canvas, Qt::LeftButton, {}, pts.first());
    for (const QPoint &p : std::as_const(pts))
        QTest::mouseMove(canvas, p);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, pts.last());
}

// Draws the outline with its roof, the door and a cross line as three separate strokes. Points are
// fractions of `box`, which is in the canvas's own coordinates.
void sketchHouse(QWidget *canvas, const QRect &box)
{
    const QList<QList<QPointF>> lines = {
        {{0.2, 0.9}, {0.2, 0.45}, {0.5, 0.15}, {0.8, 0.45}, {0.8, 0.9}, {0.2, 0.9}},
        {{0.42, 0.9}, {0.42, 0.65}, {0.58, 0.65}, {0.58, 0.9}},
        {{0.25, 0.45}, {0.75, 0.45}}};
    for (const auto &line : lines) {
        auto at = [&](QPointF f) {
            return QPoint(box.left() + int(f.x() * box.width()), box.top() + int(f.y() * box.height()));
        };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(line.first()));
        // Each segment is walked in ten steps so the canvas receives a dense trail of moves. The
        // outline has 6 points, thus 5 segments and 50 moves. Halfway along the cross line x is
        // 0.25 + 0.5 * 0.5 = 0.5, which is 500 px into a box 1000 wide.
        for (int i = 1; i < line.size(); ++i)
            for (int k = 1; k <= 10; ++k)
                QTest::mouseMove(canvas, at(line.at(i - 1) + (line.at(i) - line.at(i - 1)) * (k / 10.0)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(line.last()));
    }
}
} // namespace

QStringList shootSketches(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    QWidget stage;
    stage.resize(stageSize);
    stage.setAutoFillBackground(true);
    stage.setPalette(QPalette(Qt::white));
    stage.show();
    PopUpManager::setRoot(&stage);
    auto shot = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };

    const int margin = m.GRID_UNIT;
    // The column is capped at 900 design units and keeps a margin on both sides. The rest is split
    // evenly below: a 900 px column on a 2048 px stage gets 574 px left and right.
    const int width = qMin(stageSize.width() - 2 * margin, int(900 * m.SCALE));

    // The three fields in one column on a page of a paging container, laid out as a form page lays them out.
    auto column = [&](bool filled) {
        auto *paging = new PagingScrollContainer(&stage);
        paging->setGeometry(stage.rect());
        auto *page = new BasePage();
        paging->addPage(page);
        page->groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
        const int side = (stageSize.width() - width) / 2;
        page->groupLayout()->setPaddings(margin, side, margin, side);
        page->groupLayout()->setGap(margin / 2);
        // The empty variant has no value element at all, rather than one with empty text.
        const QString scanValue = filled ? QStringLiteral("<value>4006381333931</value>") : QString();
        auto *scanner = new ScannerField2(
            field(QStringLiteral("Scanner"), QStringLiteral("s"), QStringLiteral("Badge code"),
                  scanValue + QStringLiteral("<api_request>manually</api_request>")),
            {}, {}, page->group());
        auto *sketch = new SketchField(
            field(QStringLiteral("sketch"), QStringLiteral("k"), QStringLiteral("Stand sketch")), {},
            page->group());
        auto *signature = new SignatureField(
            field(QStringLiteral("Signature"), QStringLiteral("g"), QStringLiteral("Signature")), {}, paging,
            page, page->group());
        for (FormField *f : {static_cast<FormField *>(scanner), static_cast<FormField *>(sketch),
                             static_cast<FormField *>(signature)})
            page->groupLayout()->addWidget(f);
        paging->show();
        page->createForm();
        settle();
        // No input holds the focus in these pictures.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        if (filled) {
            // The sketch goes through its editor and reaches the field with saveAndClose(),
            // whereas the signature is drawn straight on the field's canvas. The first settle
            // gives the editor its canvas size before the house is scaled to it.
            SketchEditor *ed = sketch->openEditor();
            settle();
            sketchHouse(ed->canvas, QRect(QPoint(0, 0), ed->canvasRect().size()));
            ed->saveAndClose();
            settle();
            scribble(signature->canvas, signature->canvas->rect().adjusted(40, 20, -40, -20), 1);
        }
        return paging;
    };

    auto *empty = column(false);
    shot(QStringLiteral("scanfields-empty"));
    // Deleted before the filled page is made, so the findChild() calls below cannot pick a field
    // of the empty one.
    delete empty;
    auto *filled = column(true);
    shot(QStringLiteral("scanfields-filled"));

    // The editor open over the stage with a drawing under way.
    auto *sketch = stage.findChild<SketchField *>();
    if (sketch) {
        SketchEditor *ed = sketch->openEditor();
        settle();
        // The insets take 800 px off the height, so the box is usable only on a canvas taller than
        // that.
        scribble(ed->canvas, QRect(QPoint(0, 0), ed->canvasRect().size()).adjusted(100, 600, -100, -200), 3);
        shot(QStringLiteral("sketch-editor"));
        // The popup is taken down without saveAndClose(), unlike the one in the column lambda.
        PopUpManager::removePopUp(ed, true);
        settle();
    }
    // The signature pad with a second stroke being drawn (the finger still down).
    if (auto *signature = stage.findChild<SignatureField *>()) {
        QWidget *c = signature->canvas;
        const QRect r = c->rect();
        // The stroke starts at three quarters of the width and a third of the height, and 21 moves
        // carry it 80 px right and 160 px down. The picture is taken between press and release;
        // the release, at the last move's point, must come before the page is deleted.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(r.width() * 3 / 4, r.height() / 3));
        for (int k = 0; k <= 20; ++k)
            QTest::mouseMove(c, QPoint(r.width() * 3 / 4 + k * 4, r.height() / 3 + k * 8));
        shot(QStringLiteral("signature-pad"));
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(r.width() * 3 / 4 + 80, r.height() / 3 + 160));
    }
    delete filled;
    for (QWidget *p : PopUpManager::popUps())
        PopUpManager::removePopUp(p, true);
    settle();
    PopUpManager::setRoot(nullptr);
    return written;
}
