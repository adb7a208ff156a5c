#include "CaptionFit.h"
#include "WindowFixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The captions that do not fit their controls with the fonts the controls have now, by object name.
QStringList clippedCaptions(const Form1& form) {
    QStringList clipped;
    for (int number = 1; number <= 4; ++number) {
        const QLabel* label = form.label(number);
        const QFontMetrics metrics(label->font());
        if (metrics.horizontalAdvance(label->text()) > label->width() || metrics.height() > label->height())
            clipped.append(label->objectName());
    }
    for (int number = 1; number <= 9; ++number) {
        const QPushButton* button = form.command(number);
        const QFontMetrics metrics(button->font());
        // The text area of a push button: the button less the style's frame and margins.
        QStyleOptionButton option;
        option.initFrom(button);
        const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        if (metrics.horizontalAdvance(button->text()) > button->width() - margins)
            clipped.append(button->objectName());
    }
    return clipped;
}

} // namespace

class TestCaptionFit : public QObject {
    Q_OBJECT
private slots:
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
};

void TestCaptionFit::captionsFitTheirControls_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");

    // The window as it starts on this machine, with the fonts it has.
    QTest::newRow("machine's fonts") << QString() << 0;
    // A system without Liberation Sans Narrow gives the wider Liberation Sans: the window must shrink to fit.
    QTest::newRow("wide family") << QStringLiteral("Liberation Sans") << 12;
    QTest::newRow("wide family, large size") << QStringLiteral("Liberation Sans") << 20;
}

void TestCaptionFit::captionsFitTheirControls() {
    QFETCH(QString, family);
    QFETCH(int, pixelSize);

    WindowFixture fixture;
    Form1& form = fixture.form;
    const QRect labelBefore = form.label(2)->geometry();
    const QString captionBefore = form.command(1)->text();
    if (!family.isEmpty()) {
        // The font the window would have got at start-up on a system whose first choice is this family.
        QFont font = form.font();
        font.setFamilies({family});
        font.setPixelSize(pixelSize);
        form.setFont(font);
        QCOMPARE(QFontInfo(form.font()).family(), family);
        QVERIFY2(!clippedCaptions(form).isEmpty(), "the row's font should be too wide for some caption");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("captions did not fit in " + family + " at " +
                                                           QString::number(pixelSize) + " px; the window uses"));
        CaptionFit::fitWindow(form);
        QVERIFY(QFontInfo(form.font()).pixelSize() < pixelSize);
    }

    QCOMPARE(clippedCaptions(form), QStringList());
    QVERIFY(QFontInfo(form.font()).pixelSize() >= CaptionFit::FloorPixelSize);
    // Only the font changes: places and texts stay.
    QCOMPARE(form.label(2)->geometry(), labelBefore);
    QCOMPARE(form.command(1)->text(), captionBefore);
}

QTEST_MAIN(TestCaptionFit)
#include "tst_captionfit.moc"
