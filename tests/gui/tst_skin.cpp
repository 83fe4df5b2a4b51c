// Skins on a real main window: the two halves, the transparent corner colour, odd widths and
// files that are no picture.
#include "AppFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plain fill colours of the two halves. Neither equals a corner colour, so a pixel away from the
// corners and the samples, such as (50, 10), tells which half a label shows.
const QRgb Left = qRgb(200, 0, 0);
const QRgb Right = qRgb(0, 0, 200);
// The colours of the four corners, also painted inside both halves at (10 + i, 30).
const QRgb Corner[4] = {qRgb(1, 2, 3), qRgb(0, 255, 0), qRgb(250, 250, 0), qRgb(0, 250, 250)};
// A position within one half, not within the whole picture. The four colours take x = 10 to 13 on
// row 30, so each half must be at least 14 columns wide and 31 rows high.
const QPoint Sample(10, 30);

QImage skin(int width, int height)
{
    // RGB32 carries no transparency, so a transparent pixel found in a label later was made by the
    // application and did not come from the file.
    QImage image(width, height, QImage::Format_RGB32);
    // Integer division: widths 200 and 201 both give 100. With 201 the right part runs from column
    // 100 to 200 and is one column wider than the left.
    const int half = width / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < half ? Left : Right);
    // Painted after the fill, which would otherwise cover the corners.
    image.setPixel(0, 0, Corner[0]);
    image.setPixel(width - 1, 0, Corner[1]);
    image.setPixel(0, height - 1, Corner[2]);
    image.setPixel(width - 1, height - 1, Corner[3]);
    for (int i = 0; i < 4; ++i) {
        // Every corner colour goes into both halves, so the effect of one corner can be checked in
        // both pictures. With width 200, i = 2 lands on (12, 30) and (112, 30).
        image.setPixel(Sample.x() + i, Sample.y(), Corner[i]);
        image.setPixel(half + Sample.x() + i, Sample.y(), Corner[i]);
    }
    return image;
}

QImage shown(QLabel *label)
{
    // ARGB32 gives pixel() a real alpha value, and two images can be compared without depending on
    // the pixmap's own format.
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void halvesAndTransparentCorner_data();
    void halvesAndTransparentCorner();
    void oddWidthDropsTheLastColumn();
    void noPictureLeavesThePicturesAsTheyWere_data();
    void noPictureLeavesThePicturesAsTheyWere();

private:
    void applySkin(const QString &path, const QString &corner);

    // Owned here from initTestCase() to cleanupTestCase(); the two pointers below lead into it.
    // One application serves all rows, so the labels still hold the last skin when a new row
    // begins.
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
};

void TestSkin::initTestCase()
{
    m_fixture = new AppFixture;
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    // Bare file names: they are written relative to the current folder, and the tests hand the
    // same names to applySkin().
    QVERIFY(skin(200, 60).save(QStringLiteral("skin200.png")));
    QVERIFY(skin(201, 60).save(QStringLiteral("skin201.png")));
    QFile text(QStringLiteral("skin.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
}

void TestSkin::init()
{
    // Runs before each test function and each data row, so a path or corner set by one row does
    // not reach the next. It resets the parameters only, not the pictures.
    m_app->params.Refill(ParamTable::DefaultValues());
}

void TestSkin::cleanupTestCase()
{
    delete m_fixture;
}

void TestSkin::applySkin(const QString &path, const QString &corner)
{
    m_app->params.SetParam(prmSkinPath, path);
    m_app->params.SetParam(prmSkinTransparentCorner, corner);
    m_main->ApplySkin();
}

void TestSkin::halvesAndTransparentCorner_data()
{
    QTest::addColumn<QString>("corner");
    QTest::addColumn<int>("transparent"); // index into Corner, -1 for none
    // The setting counts corners from 1 and the array from 0, so settings 1 to 4 stand for index 0
    // to 3.
    QTest::newRow("corner 0: none") << "0" << -1;
    QTest::newRow("corner 1: top left") << "1" << 0;
    QTest::newRow("corner 2: top right") << "2" << 1;
    QTest::newRow("corner 3: bottom left") << "3" << 2;
    QTest::newRow("corner 4: bottom right") << "4" << 3;
    QTest::newRow("corner 5 counts as none") << "5" << -1;
}

void TestSkin::halvesAndTransparentCorner()
{
    QFETCH(QString, corner);
    QFETCH(int, transparent);
    applySkin(QStringLiteral("skin200.png"), corner);

    QCOMPARE(m_main->controls().Panel2->size(), QSize(100, 60));
    QVERIFY(!m_main->controls().Panel2->isHidden());
    for (QLabel *label : {m_main->controls().iKeyOpen, m_main->controls().iKeyClose}) {
        QCOMPARE(label->size(), QSize(100, 60));
        QCOMPARE(label->pixmap().size(), QSize(100, 60));
    }
    const QImage up = shown(m_main->controls().iKeyOpen);
    const QImage down = shown(m_main->controls().iKeyClose);
    QCOMPARE(up.pixel(50, 10), Left);
    QCOMPARE(down.pixel(50, 10), Right);
    // Both halves lose the corner's colour wherever it is, whichever half the corner is in;
    // every other colour stays opaque.
    for (int i = 0; i < 4; ++i) {
        // With corner "2", transparent is 1 and only i = 1 expects alpha 0, at (11, 30) of both
        // pictures. With -1 no i matches, so all four must be opaque.
        const int alpha = i == transparent ? 0 : 255;
        QCOMPARE(qAlpha(up.pixel(Sample.x() + i, Sample.y())), alpha);
        QCOMPARE(qAlpha(down.pixel(Sample.x() + i, Sample.y())), alpha);
    }
    // The corners themselves: (199, 0) of the skin is (99, 0) of the key-down picture.
    QCOMPARE(qAlpha(down.pixel(99, 0)), transparent == 1 ? 0 : 255);
    QCOMPARE(qAlpha(up.pixel(0, 0)), transparent == 0 ? 0 : 255);
    QCOMPARE(qAlpha(up.pixel(50, 10)), 255);
}

void TestSkin::oddWidthDropsTheLastColumn()
{
    QImage odd = skin(201, 60);
    const QRgb lastColumn = qRgb(255, 0, 255);
    // The whole of column 200 is repainted, including the two right-hand corners that skin() put
    // there. The colour occurs nowhere else, so one such pixel in a label would prove that the
    // column was copied.
    for (int y = 0; y < 60; ++y)
        odd.setPixel(200, y, lastColumn);
    QVERIFY(odd.save(QStringLiteral("odd.png")));
    applySkin(QStringLiteral("odd.png"), QStringLiteral("0"));

    QCOMPARE(m_main->controls().Panel2->size(), QSize(100, 60));
    const QImage up = shown(m_main->controls().iKeyOpen);
    const QImage down = shown(m_main->controls().iKeyClose);
    QCOMPARE(up.size(), QSize(100, 60));
    QCOMPARE(down.size(), QSize(100, 60));
    // The key-down half is columns 100 to 199: the sample sits at 100 + 10, and column 200
    // appears nowhere.
    QCOMPARE(down.pixel(Sample), Corner[0]);
    // The sample colours stand side by side, so a half cut one column late would show Corner[1]
    // here instead of Corner[0].
    QCOMPARE(up.pixel(Sample), Corner[0]);
    for (const QImage &image : {up, down})
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                QVERIFY(image.pixel(x, y) != lastColumn);
}

void TestSkin::noPictureLeavesThePicturesAsTheyWere_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("text file") << "skin.txt";
    QTest::newRow("missing file") << "none.png";
    QTest::newRow("folder") << ".";
    QTest::newRow("empty path") << "";
}

void TestSkin::noPictureLeavesThePicturesAsTheyWere()
{
    QFETCH(QString, path);
    // A good skin is applied first, so the failed load has something to leave alone. The corner
    // stays "2" in both calls; only the path differs.
    applySkin(QStringLiteral("skin201.png"), QStringLiteral("2"));
    const QImage up = shown(m_main->controls().iKeyOpen);
    const QImage down = shown(m_main->controls().iKeyClose);

    applySkin(path, QStringLiteral("2"));
    QVERIFY(!m_main->controls().Panel2->isHidden());
    QCOMPARE(m_main->controls().Panel2->size(), QSize(100, 60));
    // QImage compares by content, so a changed colour or a changed alpha in a single pixel fails
    // the row.
    QCOMPARE(shown(m_main->controls().iKeyOpen), up);
    QCOMPARE(shown(m_main->controls().iKeyClose), down);
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
