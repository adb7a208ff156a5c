// Runs every file of the fuzz corpus through the same checks the fuzz targets run, with the ordinary
// compiler, so that each finding of the fuzzer stays fixed.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <exception>

// Feeds each file in a target's corpus folder to that target's check, one test row per file, and
// turns an exception into a test failure. Folders are found by target name, so the names in
// FuzzChecks and on disk must match. A separate test demands at least one file per target, because
// a missing or empty folder would otherwise just add no replay rows and go unnoticed.
class TestCorpusReplay : public QObject {
    Q_OBJECT

private:
    static QDir corpus() { return QDir(QStringLiteral(KRELVO_SOURCE_DIR "/fuzz/corpus")); }

private slots:
    void everyTargetHasSeeds_data() {
        QTest::addColumn<QString>("target");
        for (const FuzzChecks::Target& target : FuzzChecks::targets())
            QTest::newRow(target.name) << QString::fromLatin1(target.name);
    }

    void everyTargetHasSeeds() {
        QFETCH(QString, target);
        QVERIFY2(!QDir(corpus().filePath(target)).entryList(QDir::Files).isEmpty(),
                 qPrintable("no seed files for " + target));
    }

    void replay_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const auto targets = FuzzChecks::targets();
        // The row stores the target's index, which replay uses to look it up again, so targets()
        // must give the same order on each call.
        for (int t = 0; t < int(targets.size()); ++t) {
            const QDir folder(corpus().filePath(QString::fromLatin1(targets[t].name)));
            // Sorting by name keeps the row order independent of the file system.
            for (const QString& file : folder.entryList(QDir::Files, QDir::Name)) {
                const QByteArray row = QByteArray(targets[t].name) + '/' + file.toUtf8();
                QTest::newRow(row.constData()) << t << folder.filePath(file);
            }
        }
    }

    void replay() {
        QFETCH(int, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        try {
            FuzzChecks::targets()[target].check(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                static_cast<size_t>(bytes.size()));
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestCorpusReplay)
#include "tst_corpusreplay.moc"
