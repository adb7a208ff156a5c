#include "QtTranslation.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The text Qt gives a standard Cancel button now.
QString cancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

void appendBigEndian(QByteArray& bytes, quint32 value) {
    char be[4];
    qToBigEndian(value, be);
    bytes.append(be, 4);
}

// The hash a translation file files a message under (the classic ELF hash of its source text).
quint32 messageHash(const QByteArray& sourceText) {
    quint32 h = 0;
    for (const char c : sourceText) {
        h = (h << 4) + static_cast<uchar>(c);
        const quint32 g = h & 0xf0000000;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h != 0 ? h : 1;
}

// A compiled translation file (.qm) of the given messages, each (context, source text, translation), as Qt's
// translation compiler writes one: the magic number, a table of message hashes and offsets, then the messages.
QByteArray compiledTranslation(const QList<std::tuple<QByteArray, QByteArray, QString>>& messages) {
    const auto field = [](QByteArray& to, char tag, const QByteArray& data) {
        to.append(tag);
        appendBigEndian(to, quint32(data.size()));
        to.append(data);
    };
    QByteArray messageBlock;
    QList<std::pair<quint32, quint32>> hashes;
    for (const auto& [context, source, translation] : messages) {
        hashes.append({messageHash(source), quint32(messageBlock.size())});
        QByteArray utf16(translation.size() * 2, Qt::Uninitialized);
        qToBigEndian<char16_t>(translation.utf16(), translation.size(), utf16.data());
        field(messageBlock, 0x03, utf16);   // translation
        field(messageBlock, 0x06, source);  // source text
        field(messageBlock, 0x07, context); // context
        messageBlock.append(char(0x01));    // end of message
    }
    std::sort(hashes.begin(), hashes.end());
    QByteArray hashBlock;
    for (const auto& [hash, offset] : hashes) {
        appendBigEndian(hashBlock, hash);
        appendBigEndian(hashBlock, offset);
    }
    QByteArray file = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");
    field(file, 0x42, hashBlock);
    field(file, 0x69, messageBlock);
    return file;
}

} // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void missingTranslationLeavesQtsEnglish_data();
    void missingTranslationLeavesQtsEnglish();
    void translationOfTheDesktopsLanguageIsUsed();
    void installedGermanTranslation();

private:
    QLocale m_desktop;
    QString m_english;
};

void TestQtTranslation::initTestCase() {
    m_desktop = QLocale();
    m_english = cancelText();
    QVERIFY(m_english.contains(QStringLiteral("Cancel")));
}

void TestQtTranslation::cleanup() {
    QLocale::setDefault(m_desktop);
}

void TestQtTranslation::missingTranslationLeavesQtsEnglish_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("folder"); // "qt": the folder of Qt's own translations

    QTest::newRow("a language Qt has no translation for") << QLocale(QLocale::Zulu, QLocale::SouthAfrica) << "qt";
    QTest::newRow("an empty translations folder") << QLocale(QLocale::German, QLocale::Germany) << "empty";
    QTest::newRow("no translations folder") << QLocale(QLocale::German, QLocale::Germany) << "missing";
}

// The program starts as before, in Qt's English, where the desktop's language has no translation of Qt.
void TestQtTranslation::missingTranslationLeavesQtsEnglish() {
    QFETCH(QLocale, locale);
    QFETCH(QString, folder);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString path = folder == QLatin1String("qt")      ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                         : folder == QLatin1String("empty") ? empty.path()
                                                            : empty.filePath(QStringLiteral("missing"));
    QLocale::setDefault(locale);

    const QtTranslation translation(QLocale(), path);

    QVERIFY(!translation.isInstalled());
    QCOMPARE(cancelText(), m_english);
}

// A translation of Qt for the desktop's language, here a small one made for the test, is found by the language
// alone and changes Qt's standard buttons while it is installed.
void TestQtTranslation::translationOfTheDesktopsLanguageIsUsed() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("qtbase_de.qm")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The generic platform theme and GNOME's name the button differently.
    file.write(compiledTranslation({{"QPlatformTheme", "Cancel", QStringLiteral("Abbrechen")},
                                    {"QGnomeTheme", "&Cancel", QStringLiteral("&Abbrechen")}}));
    file.close();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    {
        const QtTranslation translation(QLocale(), folder.path());
        QVERIFY(translation.isInstalled());
        QCOMPARE(cancelText().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    }
    QCOMPARE(cancelText(), m_english);
}

// On a system with Qt's translations installed, a German desktop gets German standard buttons, as the program
// starts: the desktop's language and Qt's own translations folder.
void TestQtTranslation::installedGermanTranslation() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const QtTranslation translation;

    QVERIFY(translation.isInstalled());
    QCOMPARE(cancelText().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
}

QTEST_MAIN(TestQtTranslation)
#include "tst_qttranslation.moc"
